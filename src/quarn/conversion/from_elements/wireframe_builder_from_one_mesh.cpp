/*
 * Builds a model's wireframe and surfaces from one input mesh; a private Impl holds all the state,
 * and each public method forwards to it, passing the owner so Impl can query the
 * CornersLinesBuilder's wireframe and line ids. Callers list corner vertices and line edges first;
 * build_wireframe_step turns them into wireframe vertices and edges, and
 * update_corner_line_mappings records what each listed element became.
 * build_surfaces_without_split then cuts a surface mesh into groups of connected polygons and
 * gives each group its own surface, with points, polygons, unique-vertex registrations and
 * relations found by matching the group's border edges to wireframe edges, so the wireframe must
 * be built before it. build_surfaces adds splits of lone-edge lines through the geometric
 * modifier, and the element mapping keeps growing across calls until it is copied or moved out.
 */
#include <quarn/conversion/from_elements/wireframe_builder_from_one_mesh.h>

#include <utility>

#include <absl/container/flat_hash_set.h>

#include <quarn/basic/linked_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_identifier.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/detail/model_traits.h>
#include <quarn/model/mesh_unique_vertices.h>

namespace {
using quarn::index_t;

// Merges `added` into the sorted list `list`, checking each index against
// `size` first.
void merge_indices(std::vector<index_t>& list, absl::Span<const index_t> added,
                   index_t size, const char* operation, const char* what) {
    // Every index is checked before `list` is touched, so a throw leaves the list as it was.
    for (const auto index : added) {
        if (index >= size) {
            throw quarn::QuarnConversionModelException(
                {}, quarn::ExceptionKind::INVALID_INPUT,
                quarn::concat("[", operation, "] ", what, " index ", index,
                              " out of range, the input mesh has ", size));
        }
    }
    // Marking flags and reading them back in index order gives a sorted list with duplicates
    // dropped, at a cost linear in `size` on every call, even an empty one. For example, list {2,
    // 5} plus added {5, 0} with size 6 becomes {0, 2, 5}. Entries already in `list` passed this
    // check on an earlier call, so `flags[index]` stays in range.
    std::vector<bool> flags(size, false);
    for (const auto index : list) {
        flags[index] = true;
    }
    for (const auto index : added) {
        flags[index] = true;
    }
    list.clear();
    for (index_t index = 0; index < size; ++index) {
        if (flags[index]) {
            list.push_back(index);
        }
    }
}
} // namespace

namespace quarn {
namespace detail {
template <typename Model, typename Mesh>
class WireframeBuilderFromOneMesh<Model, Mesh>::Impl {
    using Owner = WireframeBuilderFromOneMesh<Model, Mesh>;

public:
    Impl(Model& model, const Mesh& mesh)
        : model_(model), builder_(model), mesh_(mesh) {}

    void add_corner_vertices(absl::Span<const index_t> vertices) {
        merge_indices(corners_, vertices, mesh_.nb_vertices(),
                      "WireframeBuilderFromOneMesh::add_corner_vertices",
                      "Corner vertex");
    }

    void add_line_edges(absl::Span<const index_t> edges) {
        merge_indices(lines_, edges, mesh_.edges().nb_edges(),
                      "WireframeBuilderFromOneMesh::add_line_edges",
                      "Line edge");
    }

    const std::vector<index_t>& corners() const { return corners_; }
    const std::vector<index_t>& lines() const { return lines_; }

    // Wireframe edge k is made from the k-th entry of `lines_`; update_corner_line_mappings and
    // determine_relations rely on that numbering when they call line_uuid.
    void build_wireframe(Owner& owner) {
        for (const auto vertex : corners_) {
            owner.find_or_create_corner(vertex, mesh_.point(vertex));
        }
        for (const auto edge : lines_) {
            // Only the edge's two end points go into the wireframe edge.
            const auto& vertices = mesh_.edges().edge_vertices(edge);
            owner.find_or_create_edge(
                vertices, {mesh_.point(vertices[0]), mesh_.point(vertices[1])});
        }
    }

    bool is_corner(const Owner& owner, index_t wireframe_vertex) const {
        // Maps the wireframe vertex back to its input vertex, the form `corners_` is stored in.
        const auto vertex = owner.support_mesh_vertex_id(wireframe_vertex);
        // The binary search relies on merge_indices keeping `corners_` sorted. A vertex that is
        // not listed still counts as a corner when it has one wireframe edge (a free end) or three
        // or more (a branching point).
        return std::binary_search(corners_.begin(), corners_.end(), vertex) ||
               owner.wireframe().edges_around_vertex(wireframe_vertex).size() !=
                   2;
    }

    void update_corner_line_mappings(const Owner& owner) {
        const auto& wireframe = owner.wireframe();
        for (index_t vertex = 0; vertex < wireframe.nb_vertices(); ++vertex) {
            // Wireframe vertices without a corner are left out of the corner mapping.
            if (const auto corner = owner.corner_uuid(vertex)) {
                mapping_.corners.map(owner.support_mesh_vertex_id(vertex),
                                     {*corner, 0});
            }
        }
        mapping_.lines.reserve(mapping_.lines.size_in() + lines_.size());
        for (index_t k = 0; k < lines_.size(); ++k) {
            // Relies on wireframe edge k and line index k both standing for the k-th listed edge.
            mapping_.lines.map(lines_[k],
                               {owner.line_uuid(k), owner.line_edge_id(k)});
        }
    }

    // `unique_vertex(v)` gives the unique vertex of surface mesh vertex v.
    template <typename UniqueVertex>
    void build_surfaces_without_split(const Owner& owner,
                                      const SurfaceMesh<dim>& surface_mesh,
                                      const UniqueVertex& unique_vertex,
                                      absl::Span<const index_t> indices) {
        // Polygon i is mapped through indices[i], so the two counts must match.
        if (indices.size() != surface_mesh.nb_polygons()) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::BROKEN_EXPECTATION,
                concat("[WireframeBuilderFromOneMesh::build_surfaces] ",
                       indices.size(), " indices given for ",
                       surface_mesh.nb_polygons(), " polygons"));
        }
        SurfaceIdentifier<dim> identifier{surface_mesh};
        identifier.identify_polygons();
        // One vertex table for all the groups: each group resets only the
        // entries it set, so the cost stays linear in the surface mesh
        // however many groups it has.
        new_vertex_.assign(surface_mesh.nb_vertices(), NO_ID);
        // Every polygon of the surface mesh gets one mapping entry.
        mapping_.surfaces.reserve(mapping_.surfaces.size_in() +
                                  surface_mesh.nb_polygons());
        for (const auto& group : identifier.identified_connected_polygons()) {
            const auto& id = builder_.add_surface(surface_mesh.impl_name());
            const auto created =
                create_polygons(id, group, surface_mesh, unique_vertex);
            update_mappings_with_surface_polygons(id, group, created, indices);
            // Adjacencies are computed before create_surface_corner_relations, which tests the new
            // mesh's vertices for lying on the border.
            builder_.surface_mesh_builder(id)->compute_polygon_adjacencies();
            create_surface_corner_relations(id);
            // Border edges are matched against the wireframe, so a group whose border does not
            // follow listed line edges throws there, after its surface and polygons already exist.
            create_surface_line_relationships(
                id, find_surface_line_relations(owner, group, surface_mesh,
                                                unique_vertex));
        }
        // Frees the table between calls; each call reallocates it at the size of its own surface
        // mesh.
        new_vertex_.clear();
        new_vertex_.shrink_to_fit();
    }

    std::vector<SingleEdgeLineSplit<dim>>
    split_single_edge_lines(GeometricModifier<Model>& modifier) {
        std::vector<SingleEdgeLineSplit<dim>> splits;
        for (const auto& line : model_.lines()) {
            const auto& mesh = line.mesh();
            // Only lines with exactly one edge that lie in at least one surface are split.
            if (mesh.nb_edges() != 1 ||
                model_.nb_embedding_surfaces(line) == 0) {
                continue;
            }
            // The end vertices are read before the split, so each recorded pair is the original
            // edge's.
            const auto unique_vertices = edge_unique_vertices(model_, line, 0);
            // A line whose end also belongs to another line is left whole.
            if (has_other_line_cmv_around(unique_vertices[0], line.id()) ||
                has_other_line_cmv_around(unique_vertices[1], line.id())) {
                continue;
            }
            const auto point = mesh.edge_barycenter(0);
            splits.push_back(
                {unique_vertices, point, modifier.split_edge(line, 0, point)});
        }
        return splits;
    }

    ModelMeshesElementMapping<index_t> mappings() const { return mapping_; }

    ModelMeshesElementMapping<index_t> take_mappings() {
        // Leaves a default-constructed, empty mapping behind, so the next calls start from
        // nothing.
        return std::exchange(mapping_, {});
    }

private:
    // Returns the polygon created from each polygon of the group, in group
    // order.
    template <typename UniqueVertex>
    std::vector<index_t> create_polygons(const uuid& surface,
                                         const std::vector<index_t>& group,
                                         const SurfaceMesh<dim>& surface_mesh,
                                         const UniqueVertex& unique_vertex) {
        std::vector<index_t> created;
        created.reserve(group.size());
        std::vector<index_t> touched;
        // All points and polygons go into the new surface's own mesh, so its vertex ids start from
        // that mesh's current count, not from the surface mesh's ids.
        auto mesh_builder = builder_.surface_mesh_builder(surface);
        const auto component = model_.surface(surface).component_id();
        std::vector<index_t> vertices;
        for (const auto polygon : group) {
            vertices.clear();
            for (const auto vertex : surface_mesh.polygon_vertices(polygon)) {
                // A vertex shared by several polygons of the group is created once: with polygons
                // (0,1,2) and (1,2,3), the second polygon reuses the points made for 1 and 2 and
                // creates one new point for 3.
                auto& new_vertex = new_vertex_[vertex];
                if (new_vertex == NO_ID) {
                    new_vertex =
                        mesh_builder->create_point(surface_mesh.point(vertex));
                    touched.push_back(vertex);
                    // Each new point is registered once, the first time its surface mesh vertex is
                    // met.
                    builder_.set_unique_vertex({component, new_vertex},
                                               unique_vertex(vertex));
                }
                vertices.push_back(new_vertex);
            }
            created.push_back(mesh_builder->create_polygon(vertices));
        }
        // Resets only the entries this group set, so new_vertex_ is all NO_ID again for the next
        // group.
        for (const auto vertex : touched) {
            new_vertex_[vertex] = NO_ID;
        }
        return created;
    }

    void
    update_mappings_with_surface_polygons(const uuid& surface,
                                          const std::vector<index_t>& group,
                                          const std::vector<index_t>& created,
                                          absl::Span<const index_t> indices) {
        for (index_t k = 0; k < group.size(); ++k) {
            // group[k] is the input polygon and created[k] the polygon made from it, the order
            // create_polygons returns.
            mapping_.surfaces.map(indices[group[k]], {surface, created[k]});
        }
    }

    void create_surface_corner_relations(const uuid& surface) {
        const auto& component = model_.surface(surface);
        const auto& mesh = component.mesh();
        for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
            // Only interior vertices are checked, so a corner reached only at the surface's border
            // gets no relation here.
            if (mesh.is_vertex_on_border(vertex)) {
                continue;
            }
            const auto unique_vertex =
                model_.unique_vertex({component.component_id(), vertex});
            // Any corner sharing the vertex's unique vertex is tied to the surface as internal.
            for (const auto& cmv :
                 model_.component_mesh_vertices(unique_vertex)) {
                if (cmv.component_id.type() ==
                    Corner<dim>::component_type_static()) {
                    builder_.add_corner_surface_internal_relationship(
                        model_.corner(cmv.component_id.id()), component);
                }
            }
        }
    }

    struct SurfaceLineRelations {
        LinkedHashSet<uuid> boundaries;
        LinkedHashSet<uuid> internals;
    };

    template <typename UniqueVertex>
    SurfaceLineRelations
    find_surface_line_relations(const Owner& owner,
                                const std::vector<index_t>& group,
                                const SurfaceMesh<dim>& surface_mesh,
                                const UniqueVertex& unique_vertex) const {
        // Counts, for each wireframe edge, how many border polygon edges of the group lie along
        // it.
        absl::flat_hash_map<index_t, index_t> counters;
        for (const auto polygon : group) {
            for (local_index_t e = 0;
                 e < surface_mesh.nb_polygon_edges(polygon); ++e) {
                const PolygonEdge edge{polygon, e};
                // Edges with a neighbour inside the surface mesh are skipped; only border edges
                // can lie along a line.
                if (!surface_mesh.is_edge_on_border(edge)) {
                    continue;
                }
                const auto vertices = surface_mesh.polygon_edge_vertices(edge);
                // Unique vertex i is input vertex i, so the pair of unique vertices names the
                // input edge the wireframe edge was made from.
                const auto wireframe_edge = owner.wireframe_edge_id(
                    {unique_vertex(vertices[0]), unique_vertex(vertices[1])});
                if (!wireframe_edge) {
                    throw QuarnConversionModelException(
                        surface_mesh.edge_barycenter(edge),
                        ExceptionKind::BROKEN_EXPECTATION,
                        "[WireframeBuilderFromOneMesh::Impl::find_surface_"
                        "line_relations] Should have found an edge in the "
                        "wireframe corresponding to a border edge of the "
                        "identified surface polygons.");
                }
                // A missing key starts at zero, so the first border edge on a wireframe edge gives
                // it a count of one.
                ++counters[*wireframe_edge];
            }
        }
        return determine_relations(owner, counters);
    }

    static SurfaceLineRelations
    determine_relations(const Owner& owner,
                        const absl::flat_hash_map<index_t, index_t>& counters) {
        // Sorted by wireframe edge so the relations come in a stable order.
        std::vector<std::pair<index_t, index_t>> sorted(counters.begin(),
                                                        counters.end());
        std::sort(sorted.begin(), sorted.end());
        SurfaceLineRelations relations;
        for (const auto& [edge, count] : sorted) {
            // One border edge along a wireframe edge means the surface lies on one side of it, so
            // the line bounds the surface; two or more mean the surface lies on both sides, for
            // example when the surface mesh was cut open along the line, which makes the line
            // internal.
            if (count == 1) {
                // Several wireframe edges can share a line, and the sets keep each line once; a
                // line can land in both sets when its edges have different counts.
                relations.boundaries.insert(owner.line_uuid(edge));
            } else {
                relations.internals.insert(owner.line_uuid(edge));
            }
        }
        return relations;
    }

    void
    create_surface_line_relationships(const uuid& surface,
                                      const SurfaceLineRelations& relations) {
        const auto& component = model_.surface(surface);
        for (const auto& line : relations.boundaries) {
            builder_.add_line_surface_boundary_relationship(model_.line(line),
                                                            component);
        }
        for (const auto& line : relations.internals) {
            builder_.add_line_surface_internal_relationship(model_.line(line),
                                                            component);
        }
    }

    bool has_other_line_cmv_around(index_t unique_vertex,
                                   const uuid& line) const {
        // The line's own vertex entries are ignored; any other line on the vertex makes this true.
        for (const auto& cmv : model_.component_mesh_vertices(unique_vertex)) {
            if (cmv.component_id.type() == Line<dim>::component_type_static() &&
                cmv.component_id.id() != line) {
                return true;
            }
        }
        return false;
    }

    // Referenced, not owned: the model and mesh passed to the constructor must outlive the
    // builder.
    Model& model_;
    ModelBuilder<Model> builder_;
    const Mesh& mesh_;
    // Sorted input vertex ids, without repetition, as merge_indices leaves them.
    std::vector<index_t> corners_;
    // Sorted ids into the input mesh's edge list, without repetition; position k gives wireframe
    // edge k.
    std::vector<index_t> lines_;
    ModelMeshesElementMapping<index_t> mapping_;
    // Surface mesh vertex to new surface vertex while a group is built.
    std::vector<index_t> new_vertex_;
};

template <typename Model, typename Mesh>
WireframeBuilderFromOneMesh<Model, Mesh>::WireframeBuilderFromOneMesh(
    Model& model, const Mesh& mesh)
    : CornersLinesBuilder<Model>(model),
      impl_(std::make_unique<Impl>(model, mesh)) {
    // Creates the unique vertices as the builder is made, so they already exist when corners and
    // surface points are registered against them.
    ModelBuilder<Model>{model}.create_unique_vertices(mesh.nb_vertices());
}

template <typename Model, typename Mesh>
WireframeBuilderFromOneMesh<Model, Mesh>::~WireframeBuilderFromOneMesh() =
    default;

template <typename Model, typename Mesh>
void WireframeBuilderFromOneMesh<Model, Mesh>::add_corner_vertices(
    absl::Span<const index_t> vertices) {
    impl_->add_corner_vertices(vertices);
}

template <typename Model, typename Mesh>
void WireframeBuilderFromOneMesh<Model, Mesh>::add_line_edges(
    absl::Span<const index_t> edges) {
    impl_->add_line_edges(edges);
}

template <typename Model, typename Mesh>
const std::vector<index_t>&
WireframeBuilderFromOneMesh<Model, Mesh>::corner_vertices() const {
    return impl_->corners();
}

template <typename Model, typename Mesh>
const std::vector<index_t>&
WireframeBuilderFromOneMesh<Model, Mesh>::line_edges() const {
    return impl_->lines();
}

template <typename Model, typename Mesh>
void WireframeBuilderFromOneMesh<Model, Mesh>::update_corner_line_mappings() {
    impl_->update_corner_line_mappings(*this);
}

namespace {
// Lookups of the unique vertex of a surface mesh vertex; a missing vertex
// raises std::out_of_range.
struct MapLookup {
    // Holds a reference, valid only for the call that creates the lookup.
    const absl::flat_hash_map<index_t, index_t>& map;
    index_t operator()(index_t vertex) const { return map.at(vertex); }
};

struct TableLookup {
    absl::Span<const index_t> table;
    // absl::Span::at throws std::out_of_range for a vertex past the end of the table.
    index_t operator()(index_t vertex) const { return table.at(vertex); }
};
} // namespace

template <typename Model, typename Mesh>
void WireframeBuilderFromOneMesh<Model, Mesh>::build_surfaces_without_split(
    const SurfaceMesh<dim>& surface_mesh, const VertexMap& vertex_map,
    absl::Span<const index_t> indices) {
    impl_->build_surfaces_without_split(*this, surface_mesh,
                                        MapLookup{vertex_map}, indices);
}

template <typename Model, typename Mesh>
void WireframeBuilderFromOneMesh<Model, Mesh>::build_surfaces_without_split(
    const SurfaceMesh<dim>& surface_mesh,
    absl::Span<const index_t> unique_vertices,
    absl::Span<const index_t> indices) {
    impl_->build_surfaces_without_split(*this, surface_mesh,
                                        TableLookup{unique_vertices}, indices);
}

template <typename Model, typename Mesh>
std::vector<SingleEdgeLineSplit<WireframeBuilderFromOneMesh<Model, Mesh>::dim>>
WireframeBuilderFromOneMesh<Model, Mesh>::build_surfaces(
    const SurfaceMesh<dim>& surface_mesh, const VertexMap& vertex_map,
    absl::Span<const index_t> indices, GeometricModifier<Model>& modifier) {
    impl_->build_surfaces_without_split(*this, surface_mesh,
                                        MapLookup{vertex_map}, indices);
    // Every line of the model is examined for splitting, not only those this call created.
    return impl_->split_single_edge_lines(modifier);
}

template <typename Model, typename Mesh>
std::vector<SingleEdgeLineSplit<WireframeBuilderFromOneMesh<Model, Mesh>::dim>>
WireframeBuilderFromOneMesh<Model, Mesh>::build_surfaces(
    const SurfaceMesh<dim>& surface_mesh,
    absl::Span<const index_t> unique_vertices,
    absl::Span<const index_t> indices, GeometricModifier<Model>& modifier) {
    impl_->build_surfaces_without_split(*this, surface_mesh,
                                        TableLookup{unique_vertices}, indices);
    return impl_->split_single_edge_lines(modifier);
}

template <typename Model, typename Mesh>
ModelMeshesElementMapping<index_t>
WireframeBuilderFromOneMesh<Model, Mesh>::mappings() const {
    return impl_->mappings();
}

template <typename Model, typename Mesh>
ModelMeshesElementMapping<index_t>
WireframeBuilderFromOneMesh<Model, Mesh>::take_mappings() {
    return impl_->take_mappings();
}

template <typename Model, typename Mesh>
void WireframeBuilderFromOneMesh<Model, Mesh>::build_wireframe_step() {
    impl_->build_wireframe(*this);
}

template <typename Model, typename Mesh>
bool WireframeBuilderFromOneMesh<Model, Mesh>::is_corner(
    index_t wireframe_vertex) const {
    return impl_->is_corner(*this, wireframe_vertex);
}

// The template's code lives in this file, so these are the only instantiations available to other
// files.
template class WireframeBuilderFromOneMesh<Section, SurfaceMesh<2>>;
template class WireframeBuilderFromOneMesh<BRep, SolidMesh<3>>;
} // namespace detail
} // namespace quarn
