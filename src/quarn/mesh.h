#pragma once

// The whole public API of the mesh layer.

#include <quarn/mesh/attribute_base.h>
#include <quarn/mesh/attribute_constant.h>
#include <quarn/mesh/attribute_linear_interpolation.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/attribute_properties.h>
#include <quarn/mesh/attribute_read_only.h>
#include <quarn/mesh/attribute_sparse.h>
#include <quarn/mesh/attribute_variable.h>
