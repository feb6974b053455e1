/*
 * For each block of a BRep, builds one surface mesh that holds copies of all its boundary
 * surfaces, plus an AABB tree over it, and stores the pair by block uuid. Queries look up that
 * pair and pass it to is_point_inside_closed_surface. The answer therefore depends only on the
 * block's boundary surfaces, never on the block's own solid mesh. After construction, queries only
 * read these structures.
 */
#include <quarn/model/brep_ray_tracing.h>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/aabb_tree_creation.h>
#include <quarn/mesh/point_inside_closed_surface.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/brep.h>

namespace quarn {
class BRepRayTracing::Impl {
    struct Boundary {
        std::unique_ptr<SurfaceMesh<3>> surface;
        std::unique_ptr<AABBTree<3>> tree;
    };

public:
    explicit Impl(const BRep& brep) {
        for (const auto& block : brep.blocks()) {
            // The boundary surfaces are copied side by side: parity does
            // not need shared vertices.
            Boundary boundary;
            boundary.surface = SurfaceMesh<3>::create();
            auto builder = SurfaceMeshBuilder<3>::create(*boundary.surface);
            for (const auto& surface : brep.boundaries(block)) {
                const auto& mesh = surface.mesh();
                // Vertices are appended in one run, so source vertex v becomes first + v, and
                // polygon corners are shifted by the same offset. E.g. a surface following one
                // with 4 vertices gets first = 4.
                const auto first = builder->create_vertices(mesh.nb_vertices());
                for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
                    builder->set_point(first + v, mesh.point(v));
                }
                for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
                    auto vertices = mesh.polygon_vertices(p);
                    for (auto& vertex : vertices) {
                        vertex += first;
                    }
                    builder->create_polygon(absl::Span<const index_t>{
                        vertices.data(), vertices.size()});
                }
            }
            // A block with no boundary polygon gets no tree; inside() reports that case instead of
            // querying an empty tree.
            if (boundary.surface->nb_polygons() != 0) {
                boundary.tree = std::make_unique<AABBTree<3>>(
                    create_aabb_tree(*boundary.surface));
            }
            // Every block gets an entry, even without a tree, so inside() can tell an unknown
            // block from one without a boundary.
            boundaries_.emplace(block.id(), std::move(boundary));
        }
    }

    Position inside(const Point<3>& point, const Block<3>& block) const {
        const auto it = boundaries_.find(block.id());
        if (it == boundaries_.end() || !it->second.tree) {
            throw OpenQuarnModelException(
                point, ExceptionKind::INVALID_INPUT,
                concat("[BRepRayTracing::is_point_inside_block] Block ",
                       block.id(),
                       it == boundaries_.end()
                           ? " is not a block of the traced model"
                           : " has no boundary polygon"));
        }
        return is_point_inside_closed_surface(point, *it->second.surface,
                                              *it->second.tree);
    }

private:
    absl::flat_hash_map<uuid, Boundary> boundaries_;
};

BRepRayTracing::BRepRayTracing(const BRep& brep)
    : impl_(std::make_unique<Impl>(brep)) {}

BRepRayTracing::~BRepRayTracing() = default;

Position BRepRayTracing::is_point_inside_block(const Point<3>& point,
                                               const Block<3>& block) const {
    return impl_->inside(point, block);
}
} // namespace quarn
