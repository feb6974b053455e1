/*
 * Rebuilds a surface or block mesh under another implementation and swaps it into the model.
 * Vertices are copied by a shared helper, and elements are recreated in source order so their
 * indices carry over. Adjacency is copied in a later pass, once all elements exist. Vertex,
 * element, edge and facet attributes are copied next, and finally the builder replaces the
 * component's mesh.
 */
#include <quarn/model/convert_component_mesh.h>

#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;

// Copies what every mesh kind shares: identifier, points, vertex
// attributes.
template <typename Mesh, typename Builder>
void copy_vertices(const Mesh& source, Builder& builder) {
    // Keeping the source id means the converted mesh carries the same id as the mesh it replaces.
    builder.set_id(source.id());
    if (const auto name = source.name()) {
        builder.set_name(*name);
    }
    builder.create_vertices(source.nb_vertices());
    for (index_t v = 0; v < source.nb_vertices(); ++v) {
        builder.set_point(v, source.point(v));
    }
}
} // namespace

namespace quarn {
template <typename Model>
void convert_surface_mesh(Model& /*model*/, ModelBuilder<Model>& builder,
                          const Surface<Model::dim>& surface,
                          const MeshImpl& impl) {
    constexpr auto dimension = Model::dim;
    const auto& source = surface.mesh();
    // When the implementation already matches, there is nothing to convert and the mesh is left
    // untouched.
    if (source.impl_name() == impl) {
        return;
    }
    auto target = SurfaceMesh<dimension>::create(impl);
    auto mesh_builder = SurfaceMeshBuilder<dimension>::create(*target);
    copy_vertices(source, *mesh_builder);
    // Polygons are created in source order, so polygon p of the target is polygon p of the source,
    // and polygon attributes and vertex registrations still line up.
    for (index_t p = 0; p < source.nb_polygons(); ++p) {
        const auto vertices = source.polygon_vertices(p);
        mesh_builder->create_polygon(
            absl::Span<const index_t>{vertices.data(), vertices.size()});
    }
    for (index_t p = 0; p < source.nb_polygons(); ++p) {
        for (local_index_t e = 0; e < source.nb_polygon_edges(p); ++e) {
            if (const auto adjacent = source.polygon_adjacent({p, e})) {
                // The edge is addressed in the target by the same polygon and local edge index as
                // in the source.
                mesh_builder->set_polygon_adjacent({p, e}, *adjacent);
            }
        }
    }
    target->vertex_attribute_manager().copy(source.vertex_attribute_manager());
    target->polygon_attribute_manager().copy(
        source.polygon_attribute_manager());
    // Edges are enabled on the target only when the source had them enabled, and their attributes
    // follow.
    if (source.are_edges_enabled()) {
        target->enable_edges();
        target->edges().edge_attribute_manager().copy(
            source.edges().edge_attribute_manager());
    }
    // This line is reached only once every polygon was accepted, so if create_polygon throws, the
    // component keeps its old mesh. The previous mesh returned by update_surface_mesh is dropped.
    builder.update_surface_mesh(surface, std::move(target));
}

void convert_block_mesh(BRep& /*model*/, BRepBuilder& builder,
                        const Block<3>& block, const MeshImpl& impl) {
    const auto& source = block.mesh();
    if (source.impl_name() == impl) {
        return;
    }
    auto target = SolidMesh<3>::create(impl);
    auto mesh_builder = SolidMeshBuilder<3>::create(*target);
    copy_vertices(source, *mesh_builder);
    for (index_t p = 0; p < source.nb_polyhedra(); ++p) {
        const auto vertices = source.polyhedron_vertices(p);
        std::vector<std::vector<local_index_t>> facets;
        for (local_index_t f = 0; f < source.nb_polyhedron_facets(p); ++f) {
            facets.push_back(source.polyhedron_facet_local_vertices({p, f}));
        }
        mesh_builder->create_polyhedron(
            absl::Span<const index_t>{vertices.data(), vertices.size()},
            facets);
    }
    for (index_t p = 0; p < source.nb_polyhedra(); ++p) {
        for (local_index_t f = 0; f < source.nb_polyhedron_facets(p); ++f) {
            if (const auto adjacent = source.polyhedron_adjacent({p, f})) {
                // Look the facet up by its vertices: a tetrahedral target
                // may store the facets in its own order.
                const auto vertices = source.polyhedron_facet_vertices({p, f});
                // Matching is by vertex set, whatever the order, so the first target facet of p
                // with the same vertices receives the neighbour.
                for (local_index_t g = 0; g < target->nb_polyhedron_facets(p);
                     ++g) {
                    auto other = target->polyhedron_facet_vertices({p, g});
                    if (std::is_permutation(vertices.begin(), vertices.end(),
                                            other.begin(), other.end())) {
                        mesh_builder->set_polyhedron_adjacent({p, g},
                                                              *adjacent);
                        break;
                    }
                }
            }
        }
    }
    target->vertex_attribute_manager().copy(source.vertex_attribute_manager());
    target->polyhedron_attribute_manager().copy(
        source.polyhedron_attribute_manager());
    if (source.are_edges_enabled()) {
        target->enable_edges();
        target->edges().edge_attribute_manager().copy(
            source.edges().edge_attribute_manager());
    }
    // The facet list exists only for solids, and it is enabled and filled in the same way as the
    // edge list.
    if (source.are_facets_enabled()) {
        target->enable_facets();
        target->facets().facet_attribute_manager().copy(
            source.facets().facet_attribute_manager());
    }
    builder.update_block_mesh(block, std::move(target));
}

// The template is defined in this file, so it is instantiated here for both models: Section in 2D
// and BRep in 3D.
template QUARN_MODEL_API void convert_surface_mesh(Section&, SectionBuilder&,
                                                   const Surface<2>&,
                                                   const MeshImpl&);
template QUARN_MODEL_API void
convert_surface_mesh(BRep&, BRepBuilder&, const Surface<3>&, const MeshImpl&);
} // namespace quarn
