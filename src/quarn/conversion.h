#pragma once

// The whole public API of the conversion library.

#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/common/quarn_conversion_model_library.h>
