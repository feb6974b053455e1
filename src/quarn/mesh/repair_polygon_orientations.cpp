/*
 * Orients the polygons of each connected part of a surface mesh consistently, walking the stored
 * polygon adjacencies breadth-first. OrientationRepair first decides which polygons to reverse
 * without touching the mesh. Only then does it reverse them through the builder, log a count,
 * throw if some part was unorientable, and otherwise mark the mesh consistent. A mismatched
 * adjacency record throws during the decision phase, so such input leaves the mesh unchanged.
 */
#include <quarn/mesh/repair_polygon_orientations.h>

#include <array>
#include <optional>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;
using quarn::NO_ID;
using quarn::PolygonEdge;

// Prefixes every log and exception message; callers match messages against this start.
constexpr auto OPERATION = "[repair_polygon_orientations]";

template <index_t dimension>
class OrientationRepair {
public:
    // Each object serves one run: the per-polygon flags are sized at construction and never reset.
    OrientationRepair(quarn::SurfaceMesh<dimension>& mesh,
                      quarn::SurfaceMeshBuilder<dimension>& builder)
        : mesh_(mesh), builder_(builder), reversed_(mesh.nb_polygons(), false),
          visited_(mesh.nb_polygons(), false) {}

    // Reversals come before the unorientable check, so orientable parts are repaired even when it
    // throws; the consistency mark is set only when it does not.
    void run() {
        find_reversals();
        for (const auto polygon : to_reverse_) {
            builder_.reverse_polygon(polygon);
        }
        quarn::Logger::log_debug(OPERATION, " Reversed ", to_reverse_.size(),
                                 " polygons of ", mesh_.nb_polygons());
        throw_if_unorientable();
        builder_.mark_consistent_polygon_orientations();
    }

private:
    // Walks each part breadth-first from its smallest polygon. A neighbour
    // running the shared edge in the same direction must have the other
    // orientation; a part where this contradicts itself keeps all its
    // polygons as they are.
    void find_reversals() {
        const auto tables = mesh_.polygon_tables();
        std::vector<index_t> part;
        // Seeds are tried by increasing index, and any smaller polygon would already have visited
        // the whole part, so each seed is its part's smallest polygon.
        for (index_t seed = 0; seed < mesh_.nb_polygons(); ++seed) {
            if (visited_[seed]) {
                continue;
            }
            part.assign(1, seed);
            visited_[seed] = true;
            bool orientable = true;
            // part doubles as the breadth-first queue: next walks it while it grows, and at the
            // end it holds the whole part.
            for (std::size_t next = 0; next < part.size(); ++next) {
                const auto polygon = part[next];
                const auto size = tables.nb_polygon_vertices(polygon);
                const auto first = tables.offsets[polygon];
                for (index_t e = 0; e < size; ++e) {
                    const auto adjacent = tables.adjacent_polygons[first + e];
                    if (adjacent == NO_ID) {
                        continue;
                    }
                    const PolygonEdge edge{polygon,
                                           static_cast<local_index_t>(e)};
                    const PolygonEdge across{adjacent,
                                             tables.adjacent_edges[first + e]};
                    // The neighbour must be reversed exactly when one of two things holds: this
                    // polygon is reversed, or both edges run alike. For example, if a kept polygon
                    // and its neighbour both run 0-2, wanted is false != true, which is true.
                    const bool wanted =
                        reversed_[polygon] !=
                        runs_alike(
                            edge, tables.edge_vertices(polygon, edge.edge_id),
                            across,
                            tables.edge_vertices(adjacent, across.edge_id));
                    // The first visit fixes the neighbour's flag; later visits only compare
                    // against it, and the walk goes on after a contradiction so the whole part is
                    // still collected.
                    if (!visited_[adjacent]) {
                        visited_[adjacent] = true;
                        reversed_[adjacent] = wanted;
                        part.push_back(adjacent);
                    } else if (reversed_[adjacent] != wanted) {
                        orientable = false;
                    }
                }
            }
            // Clearing the flags leaves the part as it was; its seed and size are kept for the
            // message.
            if (!orientable) {
                unorientable_parts_.push_back(
                    {seed, static_cast<index_t>(part.size())});
                for (const auto polygon : part) {
                    reversed_[polygon] = false;
                }
            }
        }
        // By increasing index, for locality when editing.
        for (index_t polygon = 0; polygon < mesh_.nb_polygons(); ++polygon) {
            if (reversed_[polygon]) {
                to_reverse_.push_back(polygon);
            }
        }
    }

    // Tells whether two adjacent polygon edges, of ends `ends` and `other`,
    // run in the same direction. Throws when they do not join the same two
    // vertices.
    bool runs_alike(const PolygonEdge& edge, const std::array<index_t, 2>& ends,
                    const PolygonEdge& across,
                    const std::array<index_t, 2>& other) const {
        // Same order means alike, swapped order means opposite, and anything else is a stale
        // record.
        if (ends == other) {
            return true;
        }
        if (ends[0] == other[1] && ends[1] == other[0]) {
            return false;
        }
        throw quarn::OpenQuarnMeshException(
            {}, quarn::ExceptionKind::INVALID_INPUT,
            quarn::concat(OPERATION, " Edge ", static_cast<int>(edge.edge_id),
                          " of polygon ", edge.polygon_id, " (vertices ",
                          ends[0], " ", ends[1],
                          ") is recorded adjacent to "
                          "edge ",
                          static_cast<int>(across.edge_id), " of polygon ",
                          across.polygon_id, " (vertices ", other[0], " ",
                          other[1], ")"));
    }

    void throw_if_unorientable() const {
        if (unorientable_parts_.empty()) {
            return;
        }
        // Seeds are found in increasing order, so this is the unorientable part with the smallest
        // polygon.
        const auto& first = unorientable_parts_.front();
        throw quarn::OpenQuarnMeshException(
            {}, quarn::ExceptionKind::INVALID_INPUT,
            quarn::concat(OPERATION, " The connected part of polygon ",
                          first.seed, " (", first.size,
                          " polygons) is not orientable and is left as it "
                          "was; unorientable parts: ",
                          unorientable_parts_.size()));
    }

    // An unorientable part: its smallest polygon and its size.
    struct Part {
        index_t seed;
        index_t size;
    };

    quarn::SurfaceMesh<dimension>& mesh_;
    quarn::SurfaceMeshBuilder<dimension>& builder_;
    // reversed_ marks polygons to reverse; visited_ marks polygons already assigned to a part.
    std::vector<bool> reversed_;
    std::vector<bool> visited_;
    // The polygons to reverse, by increasing index.
    std::vector<index_t> to_reverse_;
    std::vector<Part> unorientable_parts_;
};
} // namespace

namespace quarn {
template <index_t dimension>
void repair_polygon_orientations(SurfaceMesh<dimension>& mesh,
                                 SurfaceMeshBuilder<dimension>& builder) {
    // A consistent mesh keeps every polygon: nothing to walk.
    if (mesh.consistent_polygon_orientations_known()) {
        return;
    }
    // A temporary object runs once and is discarded.
    OrientationRepair<dimension>{mesh, builder}.run();
}

template QUARN_MESH_API void
repair_polygon_orientations(SurfaceMesh<2>&, SurfaceMeshBuilder<2>&);
template QUARN_MESH_API void
repair_polygon_orientations(SurfaceMesh<3>&, SurfaceMeshBuilder<3>&);
} // namespace quarn
