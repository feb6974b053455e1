/*
 * Maps the vertices of one element of a line, surface or block mesh to the model's unique
 * vertices. Each function reads the element's vertex indices from the component mesh, pairs each
 * index with the component's id, and asks the model for the unique vertex of that pair, keeping
 * the mesh's vertex order. The edge and polygon versions are templates instantiated for 2D and 3D
 * models. The polyhedron versions take only a BRep and a 3D block.
 */
#include <quarn/model/mesh_unique_vertices.h>

#include <quarn/model/brep.h>
#include <quarn/model/component_model.h>

namespace quarn {
template <index_t dimension>
std::array<index_t, 2>
edge_unique_vertices(const ComponentModel<dimension>& model,
                     const Line<dimension>& line, index_t edge) {
    // An edge has exactly two vertices, so the result is a fixed array holding two lookups.
    const auto& vertices = line.mesh().edge_vertices(edge);
    const auto id = line.component_id();
    return {model.unique_vertex({id, vertices[0]}),
            model.unique_vertex({id, vertices[1]})};
}

template <index_t dimension>
std::array<index_t, 2>
edge_unique_vertices(const ComponentModel<dimension>& model,
                     const Surface<dimension>& surface,
                     const PolygonEdge& edge) {
    const auto vertices = surface.mesh().polygon_edge_vertices(edge);
    const auto id = surface.component_id();
    return {model.unique_vertex({id, vertices[0]}),
            model.unique_vertex({id, vertices[1]})};
}

template <index_t dimension>
std::vector<index_t>
polygon_unique_vertices(const ComponentModel<dimension>& model,
                        const Surface<dimension>& surface, index_t polygon) {
    const auto id = surface.component_id();
    std::vector<index_t> result;
    // There is one lookup per polygon vertex, so a triangle gives three entries, and a vertex
    // listed twice in the polygon gives its unique vertex twice.
    for (const auto vertex : surface.mesh().polygon_vertices(polygon)) {
        result.push_back(model.unique_vertex({id, vertex}));
    }
    return result;
}

std::vector<index_t> polyhedron_unique_vertices(const BRep& model,
                                                const Block<3>& block,
                                                index_t polyhedron) {
    const auto id = block.component_id();
    std::vector<index_t> result;
    // A tetrahedron gives four entries here, one per polyhedron vertex in the mesh's order.
    for (const auto vertex : block.mesh().polyhedron_vertices(polyhedron)) {
        result.push_back(model.unique_vertex({id, vertex}));
    }
    return result;
}

std::vector<index_t>
polyhedron_facet_unique_vertices(const BRep& model, const Block<3>& block,
                                 const PolyhedronFacet& facet) {
    const auto id = block.component_id();
    std::vector<index_t> result;
    // Only the facet's vertices are looked up, so a triangular facet of a tetrahedron gives three
    // entries, not four.
    for (const auto vertex : block.mesh().polyhedron_facet_vertices(facet)) {
        result.push_back(model.unique_vertex({id, vertex}));
    }
    return result;
}

// Only dimensions 2 and 3 are instantiated; any other dimension has no definition to link against.
template QUARN_MODEL_API std::array<index_t, 2>
edge_unique_vertices(const ComponentModel<2>&, const Line<2>&, index_t);
template QUARN_MODEL_API std::array<index_t, 2>
edge_unique_vertices(const ComponentModel<3>&, const Line<3>&, index_t);
template QUARN_MODEL_API std::array<index_t, 2>
edge_unique_vertices(const ComponentModel<2>&, const Surface<2>&,
                     const PolygonEdge&);
template QUARN_MODEL_API std::array<index_t, 2>
edge_unique_vertices(const ComponentModel<3>&, const Surface<3>&,
                     const PolygonEdge&);
template QUARN_MODEL_API std::vector<index_t>
polygon_unique_vertices(const ComponentModel<2>&, const Surface<2>&, index_t);
template QUARN_MODEL_API std::vector<index_t>
polygon_unique_vertices(const ComponentModel<3>&, const Surface<3>&, index_t);
} // namespace quarn
