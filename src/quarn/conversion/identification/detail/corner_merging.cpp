/*
 * Replaces every group of corners that share one unique vertex by one new corner.
 * find_corners_on_same_unique_vertex buckets the corners by the unique vertex of their point. For
 * each group, merge_corners adds a corner, and create_corner_mesh gives it a point, the unique
 * vertex, the old mesh mappings and attributes, and its wireframe declaration. Metadata is
 * transferred next, and replace_components then moves the relationships and removes the old
 * corners. Groups are computed once before any merge, so corners added or removed along the way
 * are not regrouped.
 */
#include <quarn/conversion/identification/detail/corners_lines_identifier_impl.h>

#include <quarn/conversion/common/detail/expect_value.h>
#include <quarn/conversion/identification/detail/component_replacement.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/conversion/identification/transfer_metadata.h>

namespace quarn {
namespace internal {
namespace {
// Passed to the error helpers so that their exceptions name this step.
constexpr char MERGE_CORNERS[] = "CornersLinesIdentifier::merge_corners";

// Groups of at least two corners on one unique vertex, in the order the
// unique vertices are first met walking the corners.
template <typename Model>
std::vector<std::vector<uuid>>
find_corners_on_same_unique_vertex(const Model& model) {
    // Insertion order is kept, so the groups follow the corner walk rather than hashing. For
    // example, corners A, B and C on unique vertices 7, 3 and 7 give {7: [A, C], 3: [B]}, and the
    // result is [[A, C]].
    LinkedHashMap<index_t, std::vector<uuid>> corners_of;
    // Only vertex 0 is read: a corner has one point. registered_unique_vertex throws when that
    // point has no unique vertex.
    for (const auto& corner : model.corners()) {
        corners_of[registered_unique_vertex(model, corner.component_id(), 0,
                                            MERGE_CORNERS)]
            .push_back(corner.id());
    }
    std::vector<std::vector<uuid>> groups;
    for (auto& [unique_vertex, corners] : corners_of) {
        // A bucket of one corner has nothing to merge with and is dropped.
        if (corners.size() > 1) {
            groups.push_back(std::move(corners));
        }
    }
    return groups;
}

// Gives the new corner one point at the first old corner's place, on its
// unique vertex, the old corners' vertex mappings and attributes, and its
// wireframe vertex.
template <typename Model>
void create_corner_mesh(CornersLinesIdentifierImpl<Model>& identifier,
                        const UuidSet& initial_corners, const uuid& new_corner,
                        const std::vector<uuid>& old_corners) {
    const auto& model = identifier.model;
    auto& builder = identifier.builder;
    auto& mappings = identifier.mappings;
    // All old corners lie on one unique vertex, so the first stands for the group's position and
    // unique vertex.
    const auto& first = model.corner(old_corners.front());
    const auto unique_vertex =
        registered_unique_vertex(model, first.component_id(), 0, MERGE_CORNERS);
    builder.corner_mesh_builder(new_corner)
        ->create_point(first.mesh().point(0));
    const auto& corner = model.corner(new_corner);
    // The new corner joins the unique vertex while the old corners are still on it; they leave
    // only when replace_components removes them.
    builder.set_unique_vertex({corner.component_id(), 0}, unique_vertex);
    // Each old corner maps its vertex 0 and element 0 onto the new corner's, flagged initial by
    // `initial_corners`, and its vertex attributes are imported onto vertex 0.
    for (const auto& old : old_corners) {
        const bool initial = initial_corners.contains(old);
        map_old_to_new_mesh_vertices({old, 0}, {new_corner, 0},
                                     mappings.mesh_vertices.corners, initial);
        map_old_to_new_mesh_elements({old, 0}, {new_corner, 0},
                                     mappings.mesh_elements.corners, initial);
        corner.mesh().vertex_attribute_manager().import(
            model.corner(old).mesh().vertex_attribute_manager(),
            std::vector<index_t>{0});
    }
    auto& owner = identifier.owner;
    // expect_value throws, naming MERGE_CORNERS, when the unique vertex has no wireframe vertex.
    owner.declare_corner(
        detail::expect_value(owner.wireframe_vertex_id(unique_vertex),
                             MERGE_CORNERS,
                             "wireframe vertex of a merged corner"),
        new_corner);
}

template <typename Model>
void merge_corners(CornersLinesIdentifierImpl<Model>& identifier,
                   const UuidSet& initial_corners,
                   const std::vector<uuid>& old_corners) {
    const auto& model = identifier.model;
    auto& builder = identifier.builder;
    // The new corner must exist before its mesh, metadata and relationships can be set from the
    // old corners.
    const auto new_corner = builder.add_corner();
    create_corner_mesh(identifier, initial_corners, new_corner, old_corners);
    // This has to come before replace_components, which removes the old corners it reads.
    transfer_corner_metadata(model, builder, new_corner, old_corners);
    // Relationships::move hands the old corners' relationships to `new_corner` before each old
    // corner is removed.
    replace_components<ComponentKind::corner>(
        model, builder, identifier.mappings, initial_corners, old_corners,
        new_corner, Relationships::move);
}
} // namespace

template <typename Model>
void merge_corners_on_same_unique_vertex(
    CornersLinesIdentifierImpl<Model>& identifier,
    const UuidSet& initial_corners) {
    // The groups are read from the model once, before the first merge changes it.
    for (const auto& group :
         find_corners_on_same_unique_vertex(identifier.model)) {
        merge_corners(identifier, initial_corners, group);
    }
}

template void
merge_corners_on_same_unique_vertex(CornersLinesIdentifierImpl<Section>&,
                                    const UuidSet&);
template void
merge_corners_on_same_unique_vertex(CornersLinesIdentifierImpl<BRep>&,
                                    const UuidSet&);
} // namespace internal
} // namespace quarn
