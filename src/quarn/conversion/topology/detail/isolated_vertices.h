#pragma once

#include <quarn/basic/component_id.h>
#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
class VertexSetBuilder;

namespace internal {
// Deletes the vertices of a line or surface mesh that no element uses,
// through `mesh_builder` (a builder of that mesh), and keeps the model and
// `vertex_mapping` in step: registrations follow the renumbering, each
// deleted vertex maps to the first kept vertex of the same mesh on its
// unique vertex (none: it vanishes), and the renumbering is recorded.
// `is_initial` tells whether the component existed when the
// reconstruction started. Returns the number of deleted vertices.
// Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API index_t delete_isolated_component_vertices(
    const Model& model, ModelBuilder<Model>& builder,
    VertexSetBuilder& mesh_builder, const ComponentID& component,
    GenericMapping<MeshVertex>& vertex_mapping, bool is_initial);
} // namespace internal
} // namespace quarn
