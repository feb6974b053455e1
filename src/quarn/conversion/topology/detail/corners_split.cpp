/*
 * Splits every corner whose point set holds several vertices into one-vertex corners, and removes
 * corners that have no vertex. Candidates are gathered in a first pass over the model's corners,
 * since splitting and removal both change that set. For each vertex, CornerSplitter creates a new
 * corner and copies onto it the split corner's name, active flag, point, unique vertex
 * registration, vertex attributes and relations. It records in `mappings` the component, and its
 * corner element and vertex at that index, as replaced by the new corner and its index 0. The
 * split corner is removed only after all its pieces exist, because the copying reads its mesh and
 * relations.
 */
#include <quarn/conversion/topology/detail/corners_split.h>

#include <vector>

#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/conversion/topology/detail/component_mappings.h>
#include <quarn/conversion/topology/detail/mesh_mappings.h>
#include <quarn/mesh/point_set_builder.h>

namespace quarn {
namespace internal {
namespace {
template <typename Model>
class CornerSplitter {
public:
    using Mappings = typename TypedModelMappings<Model>::type;

    CornerSplitter(const Model& model, ModelBuilder<Model>& builder,
                   Mappings& mappings, const InitialComponents& initial)
        : model_(model), builder_(builder), mappings_(mappings),
          initial_(initial) {}

    // A corner with k vertices yields k new corners in vertex order, so output i is the piece made
    // from vertex i.
    void split(const uuid& id) {
        const auto& corner = model_.corner(id);
        const auto& mesh = corner.mesh();
        const auto is_initial = initial_.contains(id);
        for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
            const auto new_id = builder_.add_corner();
            const auto& new_corner = model_.corner(new_id);
            if (const auto& name = corner.name()) {
                builder_.set_corner_name(new_id, *name);
            }
            builder_.set_corner_active(new_id, corner.is_active());
            // Each piece is appended to the split corner's component outputs; operator[] creates
            // the Corner entry if it is absent.
            mappings_.components[ComponentType{"Corner"}].map(id, new_id);
            const MeshElement new_element{new_id, 0};
            // A corner's element index and vertex index coincide, so both keys use `vertex` and
            // both map to index 0 of the piece.
            record_replacement<MeshElement>(mappings_.mesh_elements.corners,
                                            {id, vertex}, {&new_element, 1},
                                            is_initial);
            const MeshVertex new_vertex{new_id, 0};
            record_replacement<MeshVertex>(mappings_.mesh_vertices.corners,
                                           {id, vertex}, {&new_vertex, 1},
                                           is_initial);
            builder_.corner_mesh_builder(new_id)->create_point(
                mesh.point(vertex));
            // Read while the split corner is still registered. A vertex with no unique vertex
            // leaves the piece unregistered.
            const auto unique_vertex =
                model_.unique_vertex({corner.component_id(), vertex});
            if (unique_vertex != NO_ID) {
                builder_.set_unique_vertex({new_corner.component_id(), 0},
                                           unique_vertex);
            }
            // One link, not a table of the corner's size: a point set of k
            // vertices costs O(k), not O(k^2).
            GenericMapping<index_t> to_new;
            to_new.map(vertex, 0);
            // The one-link mapping imports only this vertex's attribute values, onto index 0 of
            // the piece.
            new_corner.mesh().vertex_attribute_manager().import(
                mesh.vertex_attribute_manager(), to_new);
            copy_relations(corner, new_corner);
        }
        // Removal waits until every piece has read the corner's mesh, registrations and relations.
        builder_.remove_corner(corner);
    }

private:
    void copy_relations(const Corner<Model::dim>& corner,
                        const Corner<Model::dim>& new_corner) {
        const auto new_component = new_corner.component_id();
        // Embeddings become internal relations of the piece, so it lies inside every component the
        // split corner did.
        for (const auto& embedding : model_.embeddings(corner.id())) {
            builder_.add_internal_relation(new_component, embedding);
        }
        for (const auto& line : model_.incidences(corner)) {
            // Each line the corner bounds is added back as a boundary relation of the piece.
            builder_.add_corner_line_boundary_relationship(new_corner, line);
        }
        for (const auto& collection : model_.collections(corner.id())) {
            builder_.add_item_in_collection(new_component, collection);
        }
    }

    const Model& model_;
    ModelBuilder<Model>& builder_;
    Mappings& mappings_;
    const InitialComponents& initial_;
};
} // namespace

template <typename Model>
void check_and_split_corners(const Model& model, ModelBuilder<Model>& builder,
                             typename TypedModelMappings<Model>::type& mappings,
                             const InitialComponents& initial) {
    // Gathered first, because splitting and removing change model.corners() while it would be
    // walked.
    std::vector<uuid> to_split;
    std::vector<uuid> empty;
    for (const auto& corner : model.corners()) {
        const auto nb_vertices = corner.mesh().nb_vertices();
        // A one-vertex corner already has the kept shape and is not touched.
        if (nb_vertices > 1) {
            to_split.push_back(corner.id());
        } else if (nb_vertices == 0) {
            empty.push_back(corner.id());
        }
    }
    CornerSplitter<Model> splitter{model, builder, mappings, initial};
    for (const auto& id : to_split) {
        splitter.split(id);
    }
    // Nothing to place: such a corner stands for no point of the model.
    for (const auto& id : empty) {
        // Runs after the splits; each new piece has exactly one vertex, so none of them is in
        // `empty`.
        remove_empty_component(model, builder, mappings.removed_components,
                               ComponentType{"Corner"}, id,
                               "check_and_split_corners", "has no vertex");
    }
}

template QUARN_CONVERSION_API void
check_and_split_corners(const Section&, SectionBuilder&, SectionMappings&,
                        const InitialComponents&);
template QUARN_CONVERSION_API void
check_and_split_corners(const BRep&, BRepBuilder&, BRepMappings&,
                        const InitialComponents&);
} // namespace internal
} // namespace quarn
