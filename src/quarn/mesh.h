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
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/element_identifiers.h>
#include <quarn/mesh/graph.h>
#include <quarn/mesh/graph_builder.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/mesh_points.h>
#include <quarn/mesh/openquarn_mesh_library.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/mesh/vertex_set.h>
#include <quarn/mesh/vertex_set_builder.h>
