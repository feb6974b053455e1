#include <quarn/conversion/blocks/determine_blocks.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/geometry/aabb_tree.h>
#include <quarn/geometry/basic_objects.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/mesh/aabb_tree_creation.h>
#include <quarn/mesh/point_inside_closed_surface.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/brep.h>
#include <quarn/model/surface_radial_sort.h>

namespace quarn {
namespace {
// A side of a surface with no block yet.
constexpr index_t NO_BLOCK = NO_ID;

// A face of a surface, by the surface's index in model order.
struct Side {
    index_t surface;
    bool side;
};

// The boundary of one block gathered into one surface with its search
// tree, built on the first inside test against the block.
struct BlockGeometry {
    std::unique_ptr<SurfaceMesh<3>> mesh;
    std::optional<AABBTree<3>> tree;
};

// Returns the box of the vertices the polygons of `mesh` use.
BoundingBox<3> polygons_box(const SurfaceMesh<3>& mesh) {
    const auto points = mesh.points();
    BoundingBox<3> box;
    for (const auto v : mesh.polygon_tables().vertices) {
        box.add_point(points[v]);
    }
    return box;
}

// Returns the sum, over the fan triangles of every polygon, of the signed
// volume of the tetrahedron they make with `apex`.
double surface_volume(const SurfaceMesh<3>& mesh, const Point<3>& apex) {
    const auto tables = mesh.polygon_tables();
    const auto points = mesh.points();
    double volume = 0;
    for (index_t p = 0; p < tables.nb_polygons(); ++p) {
        const auto vertices = tables.polygon_vertices(p);
        const auto& first = points[vertices[0]];
        for (std::size_t k = 2; k < vertices.size(); ++k) {
            volume += tetrahedron_signed_volume(
                {first, points[vertices[k - 1]], points[vertices[k]], apex});
        }
    }
    return volume;
}

class BRepBlocksFinder {
public:
    explicit BRepBlocksFinder(const BRep& brep) : brep_(brep) {
        for (const auto& surface : brep_.surfaces()) {
            surface_index_.emplace(surface.id(),
                                   static_cast<index_t>(surfaces_.size()));
            surfaces_.push_back(&surface);
        }
        sides_.assign(surfaces_.size(), {NO_BLOCK, NO_BLOCK});
        // A free line is never walked around: it has no sheet to sort and
        // may well have no usable edge.
        for (const auto& line : brep_.lines()) {
            if (!is_free(line)) {
                radial_orders_.emplace(line.id(),
                                       surface_radial_sort(brep_, line));
            }
        }
    }

    std::vector<BlockRelationships> determine_blocks() {
        flood_fill();
        remove_inverted_blocks();
        if (retained_.empty()) {
            Logger::log_info(
                "[BRepBlocksFinder::determine_blocks] No Block were "
                "determined");
            return {};
        }
        build_records();
        place_enclosed_shells();
        place_floating_surfaces();
        place_free_lines();
        place_free_corners();
        return std::move(records_);
    }

private:
    const Surface<3>& surface(index_t s) const { return *surfaces_[s]; }

    // Tells whether a line or corner bounds nothing and lies in no surface.
    template <typename Component>
    bool is_free(const Component& component) const {
        return brep_.nb_incidences(component.id()) == 0 &&
               brep_.nb_embedding_surfaces(component) == 0;
    }

    index_t& side_block(const Side& side) {
        return sides_[side.surface][side.side ? 1 : 0];
    }

    void flood_fill() {
        for (index_t s = 0; s < surfaces_.size(); ++s) {
            // A surface without polygons has no face to look at a volume.
            if (surface(s).mesh().nb_polygons() == 0) {
                continue;
            }
            for (const bool side : {false, true}) {
                if (side_block({s, side}) == NO_BLOCK) {
                    const auto block =
                        static_cast<index_t>(block_sides_.size());
                    block_sides_.emplace_back();
                    propagate_block({s, side}, block);
                }
            }
        }
    }

    // Visits every face reachable from `seed` by turning around lines to
    // the next face of the same volume.
    void propagate_block(const Side& seed, index_t block) {
        std::vector<Side> stack{seed};
        while (!stack.empty()) {
            const auto current = stack.back();
            stack.pop_back();
            auto& assigned = side_block(current);
            if (assigned != NO_BLOCK) {
                continue;
            }
            assigned = block;
            block_sides_[block].push_back(current);
            const auto& current_surface = surface(current.surface);
            const SidedSurface face{current_surface.id(), current.side};
            const auto visit_line = [&](const Line<3>& line) {
                const auto& sorted = radial_orders_.at(line.id());
                for (const auto position : sorted.find(face)) {
                    const auto& next = sorted.surface(sorted.next(position));
                    const Side next_side{surface_index_.at(next.id), next.side};
                    if (side_block(next_side) == NO_BLOCK) {
                        stack.push_back(next_side);
                    }
                }
            };
            for (const auto& line : brep_.boundaries(current_surface)) {
                visit_line(line);
            }
            for (const auto& line : brep_.internal_lines(current_surface)) {
                visit_line(line);
            }
        }
    }

    // Keeps the volumes of positive signed volume: the others are the
    // outsides of closed shells, or sheets seen from both sides.
    void remove_inverted_blocks() {
        if (block_sides_.empty()) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::BROKEN_EXPECTATION,
                "[BRepBlocksBuilder::remove_inverted_blocks] No inverted "
                "Block found");
        }
        // The two sides of a surface usually lie in blocks whose apex is
        // the same point: each surface keeps its last volume and apex, so
        // that its polygons are read once.
        std::vector<std::optional<std::pair<Point<3>, double>>> last_volume(
            surfaces_.size());
        for (index_t block = 0; block < block_sides_.size(); ++block) {
            const auto& faces = block_sides_[block];
            const auto& apex = surface(faces.front().surface).mesh().point(0);
            double volume = 0;
            for (const auto& face : faces) {
                // A surface seen from both sides adds as much as it takes.
                if (side_block({face.surface, !face.side}) == block) {
                    continue;
                }
                auto& last = last_volume[face.surface];
                if (!last || !(last->first == apex)) {
                    last.emplace(apex, surface_volume(
                                           surface(face.surface).mesh(), apex));
                }
                volume += face.side ? -last->second : last->second;
            }
            if (volume > 0) {
                record_of_block_.push_back(
                    static_cast<index_t>(retained_.size()));
                retained_.push_back(block);
                volumes_.push_back(volume);
            } else {
                record_of_block_.push_back(NO_ID);
            }
        }
    }

    // Lists the faces of each retained block: surfaces with the block on
    // both sides are internal, the others bound it; both in model order.
    // Every retained block has a bounding surface, since a volume made only
    // of surfaces seen from both sides sums to zero.
    void build_records() {
        surface_boxes_.resize(surfaces_.size());
        for (index_t s = 0; s < surfaces_.size(); ++s) {
            surface_boxes_[s] = polygons_box(surface(s).mesh());
        }
        std::vector<BoundingBox<3>> block_boxes;
        for (const auto block : retained_) {
            auto surfaces_of = block_sides_[block];
            std::sort(surfaces_of.begin(), surfaces_of.end(),
                      [](const Side& a, const Side& b) {
                          return a.surface < b.surface;
                      });
            BlockRelationships record;
            BoundingBox<3> box;
            for (std::size_t f = 0; f < surfaces_of.size(); ++f) {
                const auto s = surfaces_of[f].surface;
                const auto& id = surface(s).id();
                if (sides_[s][0] == block && sides_[s][1] == block) {
                    // Listed twice, once per face.
                    if (f == 0 || surfaces_of[f - 1].surface != s) {
                        record.internal_surfaces.push_back(id);
                    }
                } else {
                    record.boundary_surfaces.push_back(id);
                    box.add_box(surface_boxes_[s]);
                }
            }
            records_.push_back(std::move(record));
            block_boxes.push_back(box);
        }
        block_boxes_tree_.emplace(block_boxes);
        block_boxes_ = std::move(block_boxes);
        geometries_.resize(records_.size());
    }

    bool is_retained(index_t block) const {
        return record_of_block_[block] != NO_ID;
    }

    // Returns the retained blocks (record indices, increasing) whose box
    // contains the box of surface `s`.
    std::vector<index_t> blocks_around_surface(index_t s) const {
        const auto& box = surface_boxes_[s];
        auto blocks = block_boxes_tree_->elements_containing(box.min());
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                    [&](index_t r) {
                                        return !block_boxes_[r].contains(box);
                                    }),
                     blocks.end());
        return blocks;
    }

    // Closed shells touching nothing else: both faces belong to volumes of
    // their own, the outer one inverted. Each becomes an inner boundary of
    // the smallest block around it. Placed before the floating sheets and
    // free components, and with the block geometries rebuilt afterwards, so
    // that later tests see the nested shells whatever the surface order.
    void place_enclosed_shells() {
        std::vector<std::pair<index_t, index_t>> placed;
        for (index_t s = 0; s < surfaces_.size(); ++s) {
            const auto& blocks = sides_[s];
            if (blocks[0] == NO_BLOCK || blocks[0] == blocks[1] ||
                (is_retained(blocks[0]) && is_retained(blocks[1]))) {
                continue;
            }
            auto candidates = blocks_around_surface(s);
            candidates.erase(
                std::remove_if(candidates.begin(), candidates.end(),
                               [&](index_t r) {
                                   return retained_[r] == blocks[0] ||
                                          retained_[r] == blocks[1];
                               }),
                candidates.end());
            // The smallest block holding the shell wins, the earlier one on
            // equal volumes: testing by increasing volume stops at it.
            std::stable_sort(candidates.begin(), candidates.end(),
                             [this](index_t a, index_t b) {
                                 return volumes_[a] < volumes_[b];
                             });
            for (const auto r : candidates) {
                if (surface_has_point_in_block(s, r)) {
                    placed.emplace_back(s, r);
                    break;
                }
            }
        }
        for (const auto& [s, r] : placed) {
            records_[r].boundary_surfaces.push_back(surface(s).id());
            geometries_[r] = {};
        }
    }

    // Sheets whose two faces look at one inverted volume: open surfaces
    // touching no block. Each is internal to the first block around it.
    void place_floating_surfaces() {
        for (index_t s = 0; s < surfaces_.size(); ++s) {
            const auto& blocks = sides_[s];
            if (blocks[0] == NO_BLOCK || blocks[0] != blocks[1] ||
                is_retained(blocks[0])) {
                continue;
            }
            for (const auto r : blocks_around_surface(s)) {
                if (surface_has_point_in_block(s, r)) {
                    records_[r].internal_surfaces.push_back(surface(s).id());
                    break;
                }
            }
        }
    }

    void place_free_lines() {
        for (const auto& line : brep_.lines()) {
            if (!is_free(line)) {
                continue;
            }
            const auto& mesh = line.mesh();
            index_t first_edge = 0;
            while (first_edge < mesh.nb_edges() &&
                   mesh.is_edge_degenerated(first_edge)) {
                ++first_edge;
            }
            if (first_edge == mesh.nb_edges()) {
                throw_undecidable_line(line);
            }
            // Blocks whose box misses the first usable sample answer "not
            // inside" without a test.
            for (const auto r : block_boxes_tree_->elements_containing(
                     mesh.edge_barycenter(first_edge))) {
                if (line_has_point_in_block(line, first_edge, r)) {
                    records_[r].internal_lines.push_back(line.id());
                    break;
                }
            }
        }
    }

    void place_free_corners() {
        for (const auto& corner : brep_.corners()) {
            if (!is_free(corner)) {
                continue;
            }
            const auto& mesh = corner.mesh();
            if (mesh.nb_vertices() == 0) {
                throw QuarnConversionModelException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat("[determine_blocks] Free Corner ", corner.id(),
                           " has no vertex"));
            }
            const auto& point = mesh.point(0);
            for (const auto r : block_boxes_tree_->elements_containing(point)) {
                if (is_inside(point, r)) {
                    records_[r].internal_corners.push_back(corner.id());
                    break;
                }
            }
        }
    }

    // Tells whether the first polygon of surface `s` that can be located
    // lies inside the block of record `r`.
    bool surface_has_point_in_block(index_t s, index_t r) {
        const auto& mesh = surface(s).mesh();
        for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
            if (mesh.is_polygon_degenerated(p)) {
                continue;
            }
            if (const auto inside =
                    try_is_inside(mesh.polygon_barycenter(p), r)) {
                return *inside;
            }
        }
        throw QuarnConversionModelException(
            mesh.point(0), ExceptionKind::BROKEN_EXPECTATION,
            concat("[surface_has_point_in_block] Cannot confirm if surface ",
                   surface(s).id(),
                   " has point in block, you should check the surface "
                   "geometry before going further."));
    }

    // Tells whether the first edge of `line` from `first_edge` on that can
    // be located lies inside the block of record `r`.
    bool line_has_point_in_block(const Line<3>& line, index_t first_edge,
                                 index_t r) {
        const auto& mesh = line.mesh();
        for (auto e = first_edge; e < mesh.nb_edges(); ++e) {
            if (mesh.is_edge_degenerated(e)) {
                continue;
            }
            if (const auto inside = try_is_inside(mesh.edge_barycenter(e), r)) {
                return *inside;
            }
        }
        throw_undecidable_line(line);
    }

    [[noreturn]] static void throw_undecidable_line(const Line<3>& line) {
        const auto& mesh = line.mesh();
        std::any data;
        if (mesh.nb_vertices() > 0) {
            data = mesh.point(0);
        }
        throw QuarnConversionModelException(
            std::move(data), ExceptionKind::BROKEN_EXPECTATION,
            concat("[line_has_point_in_block] Cannot confirm if line ",
                   line.id(),
                   " has point in block, you should check the line geometry "
                   "before going further."));
    }

    // Returns whether `point` is inside the block of record `r`, or nothing
    // when the rays cannot decide.
    std::optional<bool> try_is_inside(const Point<3>& point, index_t r) {
        try {
            return is_inside(point, r);
        } catch (const OpenQuarnException&) {
            return std::nullopt;
        }
    }

    bool is_inside(const Point<3>& point, index_t r) {
        const auto& geometry = block_geometry(r);
        return is_point_inside_closed_surface(
                   point, *geometry.mesh, *geometry.tree) == Position::inside;
    }

    // Returns the boundary of record `r` as one surface: a copy of each
    // boundary surface's vertices and polygons, appended in list order.
    const BlockGeometry& block_geometry(index_t r) {
        auto& geometry = geometries_[r];
        if (geometry.mesh) {
            return geometry;
        }
        geometry.mesh = SurfaceMesh<3>::create();
        auto builder = SurfaceMeshBuilder<3>::create(*geometry.mesh);
        for (const auto& id : records_[r].boundary_surfaces) {
            const auto& mesh = surface(surface_index_.at(id)).mesh();
            const auto offset = geometry.mesh->nb_vertices();
            for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
                builder->create_point(mesh.point(v));
            }
            std::vector<index_t> vertices;
            for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
                vertices.clear();
                for (const auto v : mesh.polygon_vertices(p)) {
                    vertices.push_back(offset + v);
                }
                builder->create_polygon(vertices);
            }
        }
        geometry.tree.emplace(create_aabb_tree(*geometry.mesh));
        return geometry;
    }

    const BRep& brep_;
    // Surfaces in model order, and the index of each.
    std::vector<const Surface<3>*> surfaces_;
    absl::flat_hash_map<uuid, index_t> surface_index_;
    // Per surface, the volume of its false and true faces (NO_BLOCK when
    // none).
    std::vector<std::array<index_t, 2>> sides_;
    absl::flat_hash_map<uuid, SortedSurfaces> radial_orders_;
    // Per volume found, its faces in the order they were reached.
    std::vector<std::vector<Side>> block_sides_;
    // The volumes kept as blocks, and their signed volumes.
    std::vector<index_t> retained_;
    std::vector<double> volumes_;
    // Per volume found, its index in retained_ (NO_ID when inverted).
    std::vector<index_t> record_of_block_;
    // Per surface, the box of its polygons.
    std::vector<BoundingBox<3>> surface_boxes_;
    // Aligned with retained_: the definitions, their boxes and boundaries.
    std::vector<BlockRelationships> records_;
    std::vector<BoundingBox<3>> block_boxes_;
    std::optional<AABBTree<3>> block_boxes_tree_;
    std::vector<BlockGeometry> geometries_;
};
} // namespace

std::vector<BlockRelationships> determine_blocks(const BRep& brep) {
    return BRepBlocksFinder{brep}.determine_blocks();
}
} // namespace quarn
