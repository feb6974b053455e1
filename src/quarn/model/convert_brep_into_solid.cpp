/*
 * Merges every block mesh of a BRep into one solid by mapping block vertices through their unique
 * vertices. A first pass over the blocks checks that each vertex is registered and gathers the
 * unique vertices in use. A second pass copies points, polyhedra and facet adjacency block by
 * block, recording the polyhedron correspondence in both directions.
 */
#include <quarn/model/convert_brep_into_solid.h>

#include <algorithm>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/model/brep.h>

namespace quarn {
BRepSolid convert_brep_into_solid(const BRep& brep) {
    BRepSolid result;
    // This flag stays true for a BRep with no block, which then yields an empty tetrahedral solid.
    bool all_tetrahedral = true;
    std::vector<index_t> used;
    for (const auto& block : brep.blocks()) {
        const auto& mesh = block.mesh();
        all_tetrahedral =
            all_tetrahedral &&
            mesh.type_name() == TetrahedralSolid<3>::type_name_static();
        const auto id = block.component_id();
        for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
            const auto unique_vertex = brep.unique_vertex({id, v});
            if (unique_vertex == NO_ID) {
                throw OpenQuarnModelException(
                    mesh.point(v), ExceptionKind::INVALID_INPUT,
                    concat("[convert_brep_into_solid] Vertex ", v, " of Block ",
                           block.id(), " has no unique vertex"));
            }
            used.push_back(unique_vertex);
        }
    }
    // Sorting and then dropping duplicates numbers the solid vertices by increasing unique vertex.
    // For example, used {3, 1, 3, 0} becomes {0, 1, 3}, so unique vertex 3 maps to solid vertex 2.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());

    result.solid = all_tetrahedral
                       ? SolidMesh<3>::create(MeshFactory::default_impl(
                             TetrahedralSolid<3>::type_name_static()))
                       : SolidMesh<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*result.solid);
    builder->create_vertices(static_cast<index_t>(used.size()));
    result.unique_vertices = used;
    result.solid_vertices.reserve(used.size());
    for (index_t v = 0; v < used.size(); ++v) {
        result.solid_vertices.emplace(used[v], v);
    }
    for (const auto& block : brep.blocks()) {
        const auto& mesh = block.mesh();
        const auto id = block.component_id();
        std::vector<index_t> solid_vertex(mesh.nb_vertices());
        for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
            // A unique vertex shared by several blocks has its point set once per block, and the
            // last block in range order writes last.
            solid_vertex[v] =
                result.solid_vertices.at(brep.unique_vertex({id, v}));
            builder->set_point(solid_vertex[v], mesh.point(v));
        }
        // first is the solid index of this block's polyhedron 0, since the block's polyhedra are
        // appended in the block's own order.
        const auto first = result.solid->nb_polyhedra();
        for (index_t p = 0; p < mesh.nb_polyhedra(); ++p) {
            std::vector<index_t> vertices;
            for (const auto v : mesh.polyhedron_vertices(p)) {
                vertices.push_back(solid_vertex[v]);
            }
            std::vector<std::vector<local_index_t>> facets;
            for (local_index_t f = 0; f < mesh.nb_polyhedron_facets(p); ++f) {
                facets.push_back(mesh.polyhedron_facet_local_vertices({p, f}));
            }
            const auto created = builder->create_polyhedron(vertices, facets);
            result.block_polyhedra.emplace_back(block.id(), p);
            result.solid_polyhedra.emplace(MeshElement{block.id(), p}, created);
        }
        // Adjacency is set in a second loop because a neighbour may be created after p. Only
        // neighbours inside the same block mesh are copied, shifted by first.
        for (index_t p = 0; p < mesh.nb_polyhedra(); ++p) {
            for (local_index_t f = 0; f < mesh.nb_polyhedron_facets(p); ++f) {
                if (const auto adjacent = mesh.polyhedron_adjacent({p, f})) {
                    // Facets keep their local order in the copy.
                    builder->set_polyhedron_adjacent({first + p, f},
                                                     first + *adjacent);
                }
            }
        }
    }
    return result;
}
} // namespace quarn
