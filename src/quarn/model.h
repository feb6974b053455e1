#pragma once

// The whole public API of the model layer.

#include <quarn/model/openquarn_model_library.h>
