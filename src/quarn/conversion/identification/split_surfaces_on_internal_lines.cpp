/*
 * Cuts every surface mesh along its borders and records each vertex copy in the surface vertex
 * mapping. Both overloads run one helper. It first lets SplitAlongSurfaceMeshBorders split all
 * surfaces and return pairs of an existing mesh vertex and its copy, then passes each pair to
 * map_surface_vertex_copy. The overloads differ only in which surfaces count as initial: without a
 * list, all of them do. Explicit instantiations cover Section and BRep.
 */
#include <quarn/conversion/identification/split_surfaces_on_internal_lines.h>

#include <optional>

#include <absl/container/flat_hash_set.h>

#include <quarn/conversion/identification/detail/surface_vertex_copies.h>
#include <quarn/model/split_along_mesh_borders.h>

namespace quarn {
namespace internal {
namespace {
// Cuts the surfaces and extends the mapping; without `initial`, every
// surface counts as initial.
template <typename Model>
void split_and_map(const Model& model, ModelBuilder<Model>& builder,
                   GenericMapping<MeshVertex>& mapping,
                   const std::optional<absl::flat_hash_set<uuid>>& initial) {
    // The whole split finishes before any mapping entry is written, so the mapping sees each
    // existing vertex with its final copy.
    const auto pairs =
        detail::SplitAlongSurfaceMeshBorders<Model>{model, builder}
            .split_all_surfaces();
    for (const auto& [existing, created] : pairs) {
        // Whether a vertex counts as initial depends on the surface of the existing vertex, not of
        // its copy.
        const auto& surface = existing.component_id.id();
        // The flag is true when no list was given, or when the existing vertex's surface is in the
        // list.
        map_surface_vertex_copy(mapping, {surface, existing.vertex},
                                {created.component_id.id(), created.vertex},
                                !initial || initial->contains(surface));
    }
}
} // namespace

template <typename Model>
void split_surfaces_on_internal_lines(
    const Model& model, ModelBuilder<Model>& builder,
    GenericMapping<MeshVertex>& surface_vertex_mapping) {
    // nullopt stands for "every surface is initial".
    split_and_map(model, builder, surface_vertex_mapping, std::nullopt);
}

template <typename Model>
void split_surfaces_on_internal_lines(
    const Model& model, ModelBuilder<Model>& builder,
    GenericMapping<MeshVertex>& surface_vertex_mapping,
    absl::Span<const uuid> initial_surfaces) {
    // The span goes into a hash set so each pair costs one lookup. Repeated ids collapse.
    split_and_map(model, builder, surface_vertex_mapping,
                  absl::flat_hash_set<uuid>(initial_surfaces.begin(),
                                            initial_surfaces.end()));
}

template QUARN_CONVERSION_API void
split_surfaces_on_internal_lines(const Section&, SectionBuilder&,
                                 GenericMapping<MeshVertex>&);
template QUARN_CONVERSION_API void
split_surfaces_on_internal_lines(const BRep&, BRepBuilder&,
                                 GenericMapping<MeshVertex>&);
template QUARN_CONVERSION_API void
split_surfaces_on_internal_lines(const Section&, SectionBuilder&,
                                 GenericMapping<MeshVertex>&,
                                 absl::Span<const uuid>);
template QUARN_CONVERSION_API void
split_surfaces_on_internal_lines(const BRep&, BRepBuilder&,
                                 GenericMapping<MeshVertex>&,
                                 absl::Span<const uuid>);
} // namespace internal
} // namespace quarn
