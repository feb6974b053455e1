#pragma once

// The whole public API of the conversion library: the conversions, the
// topology reconstruction and its exported steps, blocks and mappings
// between models, sharp features and segmentation, topology rebuilding.
// Grouped by folder, lowest first (docs/architecture.md).

// Library, exceptions, the records of conversions and reconstructions,
// element lists from attributes and surface borders.
#include <quarn/conversion/common/curve_from_surface_borders.h>
#include <quarn/conversion/common/elements_conversion.h>
#include <quarn/conversion/common/model_build_topology_parameters.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/common/surface_facets_from_attribute.h>
#include <quarn/conversion/common/unset_uuid.h>

// The exported steps of the reconstruction: corners and lines from a
// wireframe, corner, line and surface identification with their transfer
// helpers.
#include <quarn/conversion/identification/component_mapping_keys.h>
#include <quarn/conversion/identification/corners_lines_builder.h>
#include <quarn/conversion/identification/corners_lines_identifier.h>
#include <quarn/conversion/identification/find_duplicated_components.h>
#include <quarn/conversion/identification/identify_surfaces.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/conversion/identification/model_boundaries_update.h>
#include <quarn/conversion/identification/split_surfaces_on_internal_lines.h>
#include <quarn/conversion/identification/transfer_metadata.h>
#include <quarn/conversion/identification/transfer_relationships.h>
#include <quarn/conversion/identification/unique_edges_inventory.h>

// Blocks, and mappings between two models.
#include <quarn/conversion/blocks/block_boundaries_as_surfaces.h>
#include <quarn/conversion/blocks/block_mapping_identifier.h>
#include <quarn/conversion/blocks/block_relationships.h>
#include <quarn/conversion/blocks/breps_block_mapping.h>
#include <quarn/conversion/blocks/build_blocks.h>
#include <quarn/conversion/blocks/determine_blocks.h>
#include <quarn/conversion/blocks/identify_blocks.h>
#include <quarn/conversion/blocks/model_component_mapping.h>

// The topology reconstruction.
#include <quarn/conversion/topology/model_builder_from_unique_vertices.h>

// Models from separate meshes, and from a surface with region attributes.
#include <quarn/conversion/from_meshes/attribute_conversion.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/conversion/from_meshes/model_builder_from_meshes.h>

// Models from the elements of one mesh, and topology rebuilding.
#include <quarn/conversion/from_elements/blocks_builder_from_solid.h>
#include <quarn/conversion/from_elements/brep_from_brep_element.h>
#include <quarn/conversion/from_elements/brep_from_solid_elements_builder.h>
#include <quarn/conversion/from_elements/brep_topology_rebuilder.h>
#include <quarn/conversion/from_elements/section_from_surface_elements_builder.h>
#include <quarn/conversion/from_elements/solid_elements_conversion.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/conversion/from_elements/wireframe_builder_from_one_mesh.h>

// Sharp features and segmentation.
#include <quarn/conversion/features/segmentation.h>
#include <quarn/conversion/features/sharp_features.h>
