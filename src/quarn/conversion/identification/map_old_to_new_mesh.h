#pragma once

#include <utility>

#include <absl/types/span.h>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/conversion/identification/component_mapping_keys.h>

namespace quarn {
namespace internal {
// Re-targeting of a reconstruction's mappings, which lead from the initial
// components and mesh elements to the current ones, when an old element is
// copied into a new one.
//
// The links to the old element are kept, so that a second copy of it (a
// vertex shared by two line pieces) receives the same inputs. Whoever then
// removes or renumbers the old component calls erase_mesh_outputs (or
// erases the old component as an output) so that no output names it.

// Maps every input of `old_vertex` to `new_vertex`; when `old_vertex` is
// no output, maps `old_vertex` itself to `new_vertex` if its component is
// one of `initial_components`, and records nothing otherwise. An initial
// vertex without entry that other inputs reach (a vertex welded onto it)
// stands for itself as well: it is mapped to itself (kept until its
// outputs are erased) and to `new_vertex`. Linear in the number of initial
// components: bulk callers use the overload below.
QUARN_CONVERSION_API void
map_old_to_new_mesh_vertices(const MeshVertex& old_vertex,
                             const MeshVertex& new_vertex,
                             GenericMapping<MeshVertex>& mapping,
                             absl::Span<const uuid> initial_components);

// The same, told whether the component of `old_vertex` is initial.
QUARN_CONVERSION_API void map_old_to_new_mesh_vertices(
    const MeshVertex& old_vertex, const MeshVertex& new_vertex,
    GenericMapping<MeshVertex>& mapping, bool old_component_is_initial);

// Does for a mesh element what map_old_to_new_mesh_vertices does for a
// vertex.
QUARN_CONVERSION_API void
map_old_to_new_mesh_elements(const MeshElement& old_element,
                             const MeshElement& new_element,
                             GenericMapping<MeshElement>& mapping,
                             absl::Span<const uuid> initial_components);

// The same, told whether the component of `old_element` is initial.
QUARN_CONVERSION_API void map_old_to_new_mesh_elements(
    const MeshElement& old_element, const MeshElement& new_element,
    GenericMapping<MeshElement>& mapping, bool old_component_is_initial);

// The same for every (old, new) pair in order, with the table lookups of
// the next pairs started ahead: for large batches. The old values all lie
// on the component of `old_keys`, the new ones on other components.
QUARN_CONVERSION_API void map_old_to_new_mesh_vertices(
    absl::Span<const std::pair<MeshVertex, MeshVertex>> pairs,
    GenericMapping<MeshVertex>& mapping,
    const ComponentMappingKeys<MeshVertex>& old_keys,
    bool old_component_is_initial);
QUARN_CONVERSION_API void map_old_to_new_mesh_elements(
    absl::Span<const std::pair<MeshElement, MeshElement>> pairs,
    GenericMapping<MeshElement>& mapping,
    const ComponentMappingKeys<MeshElement>& old_keys,
    bool old_component_is_initial);

// Does for a component what map_old_to_new_mesh_vertices does for a
// vertex, in a component mapping.
QUARN_CONVERSION_API void
map_old_to_new_component(const uuid& old_component, const uuid& new_component,
                         GenericMapping<uuid>& mapping,
                         bool old_component_is_initial);

// Erases the outputs (component, 0) to (component, count - 1) with their
// links; inputs left without output are recorded deleted (map_to_nothing).
QUARN_CONVERSION_API void
erase_mesh_outputs(GenericMapping<MeshVertex>& mapping, const uuid& component,
                   index_t count);
QUARN_CONVERSION_API void
erase_mesh_outputs(GenericMapping<MeshElement>& mapping, const uuid& component,
                   index_t count);
} // namespace internal
} // namespace quarn
