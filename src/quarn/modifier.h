#pragma once

// The whole public API of the modifier layer.

#include <quarn/modifier/quarn_common_modifier_model_library.h>
