#include <quarn/mesh/repair_polygon_orientations.h>

#include <array>
#include <optional>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;
using quarn::NO_ID;
using quarn::PolygonEdge;

constexpr auto OPERATION = "[repair_polygon_orientations]";

template <index_t dimension>
class OrientationRepair {
public:
    OrientationRepair(quarn::SurfaceMesh<dimension>& mesh,
                      quarn::SurfaceMeshBuilder<dimension>& builder)
        : mesh_(mesh), builder_(builder), reversed_(mesh.nb_polygons(), false),
          visited_(mesh.nb_polygons(), false) {}

    void run() {
        find_reversals();
        const auto had_isolated_edges = has_isolated_edges();
        const auto nb_edges =
            mesh_.are_edges_enabled() ? mesh_.edges().nb_edges() : 0;
        reverse_vertices();
        move_adjacencies();
        update_neighbour_records();
        // A reversal passes through vertex pairs no polygon keeps: the edge
        // list appends them and they end unused. Purging them is exact
        // only when no other edge is unused, since a purge renumbers.
        if (mesh_.are_edges_enabled() && !had_isolated_edges &&
            mesh_.edges().nb_edges() != nb_edges) {
            builder_.delete_polygons(
                std::vector<bool>(mesh_.nb_polygons(), false));
        }
        quarn::Logger::log_debug(OPERATION, " Reversed ", to_reverse_.size(),
                                 " polygons of ", mesh_.nb_polygons());
        throw_if_unorientable();
    }

private:
    // Walks each part breadth-first from its smallest polygon. A neighbour
    // running the shared edge in the same direction must have the other
    // orientation; a part where this contradicts itself keeps all its
    // polygons as they are.
    void find_reversals() {
        std::vector<index_t> part;
        for (index_t seed = 0; seed < mesh_.nb_polygons(); ++seed) {
            if (visited_[seed]) {
                continue;
            }
            part.assign(1, seed);
            const auto nb_facing = facing_reversed_.size();
            visited_[seed] = true;
            bool orientable = true;
            for (std::size_t next = 0; next < part.size(); ++next) {
                const auto polygon = part[next];
                const auto vertices = mesh_.polygon_vertices(polygon);
                const auto size = static_cast<index_t>(vertices.size());
                for (index_t e = 0; e < size; ++e) {
                    const PolygonEdge edge{polygon,
                                           static_cast<local_index_t>(e)};
                    const auto across = mesh_.polygon_adjacent_edge(edge);
                    if (!across) {
                        continue;
                    }
                    const auto adjacent = across->polygon_id;
                    const bool wanted =
                        reversed_[polygon] !=
                        runs_alike(edge,
                                   {vertices[e], vertices[(e + 1) % size]},
                                   *across);
                    if (!visited_[adjacent]) {
                        visited_[adjacent] = true;
                        reversed_[adjacent] = wanted;
                        part.push_back(adjacent);
                    } else if (reversed_[adjacent] != wanted) {
                        orientable = false;
                    }
                    if (wanted && !reversed_[polygon]) {
                        facing_reversed_.push_back({edge, adjacent});
                    }
                }
            }
            if (!orientable) {
                unorientable_parts_.push_back(
                    {seed, static_cast<index_t>(part.size())});
                for (const auto polygon : part) {
                    reversed_[polygon] = false;
                }
                facing_reversed_.resize(nb_facing);
            }
        }
        // By increasing index, for locality when editing.
        for (index_t polygon = 0; polygon < mesh_.nb_polygons(); ++polygon) {
            if (reversed_[polygon]) {
                to_reverse_.push_back(polygon);
            }
        }
    }

    // Tells whether two adjacent polygon edges run in the same direction.
    // Throws when they do not join the same two vertices.
    bool runs_alike(const PolygonEdge& edge, const std::array<index_t, 2>& ends,
                    const PolygonEdge& across) const {
        const auto other = mesh_.polygon_edge_vertices(across);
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

    bool has_isolated_edges() const {
        if (!mesh_.are_edges_enabled()) {
            return false;
        }
        const auto& edges = mesh_.edges();
        for (index_t edge = 0; edge < edges.nb_edges(); ++edge) {
            if (edges.is_edge_isolated(edge)) {
                return true;
            }
        }
        return false;
    }

    // Reverses the vertex order after local vertex 0 by swapping the
    // vertices at k and n - k, and keeps the adjacency met before, which
    // the vertex changes leave on the old local edges.
    void reverse_vertices() {
        old_adjacencies_.reserve(to_reverse_.size() * 3);
        first_adjacency_.reserve(to_reverse_.size() + 1);
        for (const auto polygon : to_reverse_) {
            first_adjacency_.push_back(
                static_cast<index_t>(old_adjacencies_.size()));
            const auto vertices = mesh_.polygon_vertices(polygon);
            const auto size = static_cast<index_t>(vertices.size());
            for (index_t e = 0; e < size; ++e) {
                old_adjacencies_.push_back(
                    mesh_
                        .polygon_adjacent(
                            {polygon, static_cast<local_index_t>(e)})
                        .value_or(NO_ID));
            }
            for (index_t k = 1; k < size - k; ++k) {
                builder_.set_polygon_vertex(
                    {polygon, static_cast<local_index_t>(k)},
                    vertices[size - k]);
                builder_.set_polygon_vertex(
                    {polygon, static_cast<local_index_t>(size - k)},
                    vertices[k]);
            }
        }
        first_adjacency_.push_back(
            static_cast<index_t>(old_adjacencies_.size()));
    }

    // Old local edge e is new local edge n - 1 - e. Every polygon now has
    // its final vertices, so the records of the new adjacencies are found
    // on the right edges.
    void move_adjacencies() {
        for (std::size_t r = 0; r < to_reverse_.size(); ++r) {
            const auto polygon = to_reverse_[r];
            const auto begin = first_adjacency_[r];
            const auto size = first_adjacency_[r + 1] - begin;
            for (index_t e = 0; e < size; ++e) {
                const auto adjacent = old_adjacencies_[begin + e];
                // The middle edge of an odd polygon keeps its place: its
                // record holds unless the neighbour was reversed too.
                if (2 * e + 1 == size &&
                    (adjacent == NO_ID || !reversed_[adjacent])) {
                    continue;
                }
                const PolygonEdge edge{
                    polygon, static_cast<local_index_t>(size - 1 - e)};
                if (adjacent == NO_ID) {
                    builder_.unset_polygon_adjacent(edge);
                } else {
                    builder_.set_polygon_adjacent(edge, adjacent);
                }
            }
        }
    }

    // A polygon kept as it was may record an edge of a reversed neighbour,
    // now numbered otherwise: record it again.
    void update_neighbour_records() {
        for (const auto& facing : facing_reversed_) {
            builder_.set_polygon_adjacent(facing.edge, facing.adjacent);
        }
    }

    void throw_if_unorientable() const {
        if (unorientable_parts_.empty()) {
            return;
        }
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

    // A polygon edge recorded adjacent to `adjacent`.
    struct FacingEdge {
        PolygonEdge edge;
        index_t adjacent;
    };

    quarn::SurfaceMesh<dimension>& mesh_;
    quarn::SurfaceMeshBuilder<dimension>& builder_;
    std::vector<bool> reversed_;
    std::vector<bool> visited_;
    // The polygons to reverse, by increasing index.
    std::vector<index_t> to_reverse_;
    std::vector<Part> unorientable_parts_;
    // The edges of kept polygons recorded adjacent to reversed ones, met
    // during the walk (records on one side only included).
    std::vector<FacingEdge> facing_reversed_;
    // The neighbours (NO_ID on the border) across the old local edges of
    // the polygons of to_reverse_, in that order: polygon r owns entries
    // first_adjacency_[r] to first_adjacency_[r + 1].
    std::vector<index_t> old_adjacencies_;
    std::vector<index_t> first_adjacency_;
};
} // namespace

namespace quarn {
template <index_t dimension>
void repair_polygon_orientations(SurfaceMesh<dimension>& mesh,
                                 SurfaceMeshBuilder<dimension>& builder) {
    OrientationRepair<dimension>{mesh, builder}.run();
}

template QUARN_MESH_API void
repair_polygon_orientations(SurfaceMesh<2>&, SurfaceMeshBuilder<2>&);
template QUARN_MESH_API void
repair_polygon_orientations(SurfaceMesh<3>&, SurfaceMeshBuilder<3>&);
} // namespace quarn
