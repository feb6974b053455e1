#pragma once

// The whole public API of the model layer.

#include <quarn/model/block.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/component.h>
#include <quarn/model/component_collections.h>
#include <quarn/model/component_kind.h>
#include <quarn/model/component_mesh_elements.h>
#include <quarn/model/component_model.h>
#include <quarn/model/component_model_builder.h>
#include <quarn/model/component_range.h>
#include <quarn/model/corner.h>
#include <quarn/model/line.h>
#include <quarn/model/mesh_unique_vertices.h>
#include <quarn/model/model_bounding_box.h>
#include <quarn/model/model_boundary.h>
#include <quarn/model/openquarn_model_library.h>
#include <quarn/model/relationships.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/surface.h>
#include <quarn/model/vertex_identifier.h>
#include <quarn/model/build_model_boundaries.h>
#include <quarn/model/convert_brep_into_solid.h>
#include <quarn/model/convert_component_mesh.h>
#include <quarn/model/split_along_mesh_borders.h>
#include <quarn/model/surface_radial_sort.h>
#include <quarn/model/topology_check.h>
#include <quarn/model/transfer_brep_metadata.h>
#include <quarn/model/brep_ray_tracing.h>
#include <quarn/model/native_files.h>
