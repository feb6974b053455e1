/*
 * Builds AABB trees over mesh elements. element_boxes grows one box per element from the points of
 * that element's vertices. Each create_aabb_tree overload passes it the element count and a lambda
 * that returns the vertices of polygon or polyhedron i, then hands the box list to the AABBTree
 * constructor. Box i therefore belongs to element i, so tree queries answer with polygon or
 * polyhedron indices.
 */
#include <quarn/mesh/aabb_tree_creation.h>

#include <vector>

#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/surface_mesh.h>

namespace {
using quarn::BoundingBox;
using quarn::index_t;

// One box per element, from the points of the element's vertices.
template <index_t dimension, typename Mesh, typename ElementVertices>
std::vector<BoundingBox<dimension>>
element_boxes(const Mesh& mesh, index_t nb_elements,
              const ElementVertices& element_vertices) {
    // Only vertices listed by some element enlarge a box, so mesh points that no element uses
    // never reach the tree.
    std::vector<BoundingBox<dimension>> boxes(nb_elements);
    for (index_t element = 0; element < nb_elements; ++element) {
        for (const auto vertex : element_vertices(element)) {
            boxes[element].add_point(mesh.point(vertex));
        }
    }
    return boxes;
}
} // namespace

namespace quarn {
template <index_t dimension>
AABBTree<dimension> create_aabb_tree(const SurfaceMesh<dimension>& mesh) {
    return AABBTree<dimension>{element_boxes<dimension>(
        mesh, mesh.nb_polygons(),
        [&mesh](index_t polygon) { return mesh.polygon_vertices(polygon); })};
}

AABBTree<3> create_aabb_tree(const SolidMesh<3>& mesh) {
    return AABBTree<3>{element_boxes<3>(
        mesh, mesh.nb_polyhedra(), [&mesh](index_t polyhedron) {
            return mesh.polyhedron_vertices(polyhedron);
        })};
}

// Explicit instantiations for plane and space surfaces; the solid overload is a plain function and
// needs none.
template QUARN_MESH_API AABBTree<2> create_aabb_tree(const SurfaceMesh<2>&);
template QUARN_MESH_API AABBTree<3> create_aabb_tree(const SurfaceMesh<3>&);
} // namespace quarn
