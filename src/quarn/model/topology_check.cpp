/*
 * Checks the topology of a Section or BRep and returns every violation found as a kind, a
 * component and a message. TopologyChecker::check runs its passes in a fixed order that later
 * passes rely on. First it records the unique vertex of each mesh vertex of every component, with
 * a reference point per unique vertex. Then it checks lines, then surfaces, which in 3D store
 * their border edges. Blocks come last and read those borders, so reordering the passes would make
 * lookups throw or leave closure unchecked. Tally gathers the cases of one kind on one component
 * into a single message, emitted when the Tally is destroyed.
 */
#include <quarn/model/topology_check.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/distance.h>
#include <quarn/geometry/tolerance.h>
#include <quarn/mesh/detail/connected_parts.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_ray_tracing.h>
#include <quarn/model/model_bounding_box.h>
#include <quarn/model/section.h>

namespace quarn {
namespace {
// Two unique vertices, the smaller first: an edge compared across meshes.
using EdgeKey = std::pair<index_t, index_t>;

// Orders the pair so that an edge met as (a, b) in one mesh or polygon and as (b, a) in another
// gives one key: edge_key(7, 3) and edge_key(3, 7) are both {3, 7}.
EdgeKey edge_key(index_t a, index_t b) {
    return a < b ? EdgeKey{a, b} : EdgeKey{b, a};
}

// A border edge of a surface mesh, by unique vertices: how many polygon
// edges of the surface lie on it without adjacent polygon, and where.
template <index_t dimension>
struct BorderEdge {
    // Adjacency-free polygon edges of one surface mapped to this key; check_block sums it over the
    // block's boundary surfaces.
    index_t count;
    // The ends of the first polygon edge met on the key; used only in messages.
    Point<dimension> first;
    Point<dimension> second;
};

template <index_t dimension>
using BorderEdges = absl::flat_hash_map<EdgeKey, BorderEdge<dimension>>;

// Formats an edge for messages, e.g. "between [0 0 0] and [1 0 0]".
template <index_t dimension>
std::string between(const Point<dimension>& a, const Point<dimension>& b) {
    return concat("between [", a.string(), "] and [", b.string(), "]");
}

// The violations of one kind on one component: their count and the first.
class Tally {
public:
    // Holds a reference to `out`, which must outlive the Tally. Because the violation is appended
    // in the destructor, Tallies declared in one scope emit in reverse order of declaration.
    Tally(std::vector<TopologyViolation>& out, TopologyViolationKind kind,
          const ComponentID& component, std::string what)
        : out_(out), kind_(kind), component_(component),
          what_(std::move(what)) {}

    // Counts a case, described by `describe()` when it is the first.
    template <typename Describe>
    void add(const Describe& describe) {
        // Only the first case is described; the lambda spares building strings for the others.
        if (count_++ == 0) {
            first_ = describe();
        }
    }

    // Appends the gathered violation, if any: "[check_topology] <component>
    // <what> (<count> cases, the first <first>)".
    ~Tally() {
        // No case counted means no violation.
        if (count_ == 0) {
            return;
        }
        auto message = concat("[check_topology] ", component_.string(), " ",
                              what_, ": ", first_);
        // With count_ 3 the message ends in ": <first> (and 2 more)".
        if (count_ > 1) {
            message += concat(" (and ", count_ - 1, " more)");
        }
        out_.push_back({kind_, component_, std::move(message)});
    }

    // A copy would run the destructor twice and report the same violation twice.
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;

private:
    std::vector<TopologyViolation>& out_;
    TopologyViolationKind kind_;
    ComponentID component_;
    std::string what_;
    index_t count_{0};
    std::string first_;
};

template <typename Model>
class TopologyChecker {
    // 2 for a Section, 3 for a BRep; picks the block passes through if constexpr.
    static constexpr index_t dim = Model::dim;

public:
    // One reference point and flag per unique vertex of the model; unique vertex indices outside
    // this range count as missing.
    TopologyChecker(const Model& model, double tolerance)
        : model_(model), tolerance_(tolerance),
          reference_(model.nb_unique_vertices()),
          has_reference_(model.nb_unique_vertices(), false) {}

    // check_topology builds a fresh checker for each call; violations_ is moved out at the end and
    // unique_vertices_ is only ever emplaced into.
    std::vector<TopologyViolation> check() {
        // Corners come first, so when a corner exists on a unique vertex its point becomes the
        // reference the others are measured against.
        check_unique_vertices(model_.corners());
        check_unique_vertices(model_.lines());
        check_unique_vertices(model_.surfaces());
        // A Section has no blocks; if constexpr keeps the block calls out of its instantiation.
        if constexpr (dim == 3) {
            check_unique_vertices(model_.blocks());
        }
        for (const auto& line : model_.lines()) {
            check_line(line);
        }
        for (const auto& surface : model_.surfaces()) {
            check_surface(surface);
        }
        if constexpr (dim == 3) {
            for (const auto& block : model_.blocks()) {
                check_block(block);
            }
        }
        return std::move(violations_);
    }

private:
    // The unique vertex of each mesh vertex of `id`, NO_ID when none.
    const std::vector<index_t>& unique_vertices_of(const uuid& id) {
        // at() throws for a component not seen by check_unique_vertices, which must have run on
        // every component first.
        return unique_vertices_.at(id);
    }

    index_t unique_vertex_at(const std::vector<index_t>& uvs,
                             index_t vertex) const {
        // Vertices past the end of the table have no unique vertex.
        return vertex < uvs.size() ? uvs[vertex] : NO_ID;
    }

    index_t corner_unique_vertex(const Corner<dim>& corner) const {
        // A corner is located by the unique vertex of its mesh vertex 0.
        return model_.unique_vertex({corner.component_id(), 0});
    }

    // Records the unique vertex of every mesh vertex of the components,
    // and checks that each has one and agrees with the first vertex met on
    // it.
    template <typename Range>
    void check_unique_vertices(const Range& components) {
        for (const auto& component : components) {
            const auto& mesh = component.mesh();
            // Copied, then padded with NO_ID up to the vertex count, so mesh vertices absent from
            // the model's table are reported as missing.
            auto uvs = model_.unique_vertices(component.id());
            uvs.resize(mesh.nb_vertices(), NO_ID);
            const auto id = component.component_id();
            Tally missing{violations_, TopologyViolationKind::unique_vertex, id,
                          "has vertices without unique vertex"};
            Tally apart{violations_, TopologyViolationKind::unique_vertex, id,
                        concat("has vertices farther than ", tolerance_,
                               " from the others of their unique vertex")};
            // Both tallies are destroyed at the end of each component, so each component yields at
            // most one violation per tally.
            for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
                const auto& point = mesh.point(v);
                const auto u = uvs[v];
                // A vertex without unique vertex is not compared and does not become a reference.
                if (u == NO_ID || u >= reference_.size()) {
                    missing.add([&] {
                        return concat("vertex ", v, " at [", point.string(),
                                      "]");
                    });
                    continue;
                }
                // The first vertex met on a unique vertex, in component order, sets its reference
                // point.
                if (!has_reference_[u]) {
                    has_reference_[u] = true;
                    reference_[u] = point;
                    continue;
                }
                // Each vertex is compared with the reference only, not with the other vertices:
                // with tolerance 0.001, a reference at z = 0 and vertices at z = 0.0008 and z =
                // -0.0008 pass even though they are 0.0016 apart.
                if (point_point_distance(point, reference_[u]) > tolerance_) {
                    apart.add([&] {
                        return concat("vertex ", v, " at [", point.string(),
                                      "], unique vertex ", u, " at [",
                                      reference_[u].string(), "]");
                    });
                }
            }
            // Stored even with NO_ID entries; later passes test for them.
            unique_vertices_.emplace(component.id(), std::move(uvs));
        }
    }

    void check_line(const Line<dim>& line) {
        const auto& mesh = line.mesh();
        const auto id = line.component_id();
        const auto& uvs = unique_vertices_of(line.id());
        Tally shape{violations_, TopologyViolationKind::line_not_one_piece, id,
                    "is not one path between corners nor one loop"};
        // Without edges nothing else can be judged, so the line stops after one case.
        if (mesh.nb_edges() == 0) {
            shape.add([] { return std::string{"it has no edge"}; });
            return;
        }
        // Joins the two vertices of each edge, so the number of parts is the number of connected
        // pieces, isolated vertices included.
        detail::ConnectedParts parts{mesh.nb_vertices()};
        for (index_t e = 0; e < mesh.nb_edges(); ++e) {
            const auto& ends = mesh.edge_vertices(e);
            parts.join(ends[0], ends[1]);
        }
        std::vector<index_t> ends;
        bool sound = true;
        // Degree 1 marks a path end and degree 2 an inner or loop vertex; any other degree, 0
        // included, makes the line unsound.
        for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
            const auto degree =
                static_cast<index_t>(mesh.edges_around_vertex(v).size());
            if (degree == 1) {
                ends.push_back(v);
            } else if (degree != 2) {
                sound = false;
                shape.add([&] {
                    return concat("vertex ", v, " at [", mesh.point(v).string(),
                                  "] is on ", degree, " edges");
                });
            }
        }
        const auto nb_parts = static_cast<index_t>(parts.parts().size());
        // Pieces are reported only when all degrees are fine, so one defect is not described
        // twice.
        if (sound && nb_parts > 1) {
            sound = false;
            shape.add([&] { return concat("it is in ", nb_parts, " pieces"); });
        }
        const auto boundaries = model_.boundaries(line);
        // A sound line with two ends is a path; one with no end is a loop.
        if (sound && ends.size() == 2) {
            check_path_ends(line, uvs, ends, shape);
        } else if (sound && !ends.empty()) {
            shape.add([&] { return concat("it has ", ends.size(), " ends"); });
        }
        // Built lazily, only when some corner has to be located on the line.
        std::optional<absl::flat_hash_set<index_t>> on_line;
        const auto is_on_line = [&](index_t u) {
            if (!on_line) {
                on_line.emplace(uvs.begin(), uvs.end());
            }
            return on_line->contains(u);
        };
        // A loop has no end vertex, so its boundary corners only need to be on one of its
        // vertices.
        if (sound && ends.empty()) {
            // A loop: its boundary corners may sit on any of its vertices.
            for (const auto& corner : boundaries) {
                if (!is_on_line(corner_unique_vertex(corner))) {
                    misplaced(corner, "bounds", line, "on a vertex");
                }
            }
        }
        // Internal corners are checked whatever the line's shape, sound or not.
        for (const auto& corner : model_.internal_corners(line)) {
            if (!is_on_line(corner_unique_vertex(corner))) {
                misplaced(corner, "is internal to", line, "on a vertex");
            }
        }
    }

    // A path: its two ends, and only they, carry its boundary corners. A
    // path whose two ends share a unique vertex is a loop opened at a
    // corner, which bounds it or is internal to it.
    void check_path_ends(const Line<dim>& line, const std::vector<index_t>& uvs,
                         const std::vector<index_t>& ends, Tally& shape) {
        const auto& mesh = line.mesh();
        // The unique vertices of the two end vertices; a closed path gives first equal to last.
        const auto first = uvs[ends[0]];
        const auto last = uvs[ends[1]];
        absl::flat_hash_set<index_t> corners;
        for (const auto& corner : model_.boundaries(line)) {
            const auto u = corner_unique_vertex(corner);
            corners.insert(u);
            // A boundary corner on neither end unique vertex is misplaced, even if it lies
            // elsewhere on the path.
            if (u != first && u != last) {
                misplaced(corner, "bounds", line, "at an end");
            }
        }
        // A path closed at a corner may carry that corner as an internal one, so internal corners
        // also count as carrying the ends.
        if (first == last) {
            for (const auto& corner : model_.internal_corners(line)) {
                corners.insert(corner_unique_vertex(corner));
            }
        }
        // Each end must carry some corner: a path from unique vertex 4 to 9 whose only boundary
        // corner is at 4 gets one case, for the end at 9.
        for (const auto end : ends) {
            if (!corners.contains(uvs[end])) {
                shape.add([&] {
                    return concat("its end vertex ", end, " at [",
                                  mesh.point(end).string(),
                                  "] carries no corner of it");
                });
            }
        }
    }

    // Reports a corner related to `component` by `relation` ("bounds", "is
    // internal to") but not `place` ("at an end", "on a vertex") of it.
    template <typename Component>
    void misplaced(const Corner<dim>& corner, const char* relation,
                   const Component& component, const char* place) {
        // The corner's position in the message is its mesh vertex 0 when it has one.
        const auto& mesh = corner.mesh();
        violations_.push_back(
            {TopologyViolationKind::misplaced_corner, corner.component_id(),
             concat("[check_topology] ", corner.component_id().string(), " ",
                    relation, " ", component.component_id().string(),
                    " but is not ", place, " of it",
                    mesh.nb_vertices() > 0
                        ? concat(" (at [", mesh.point(0).string(), "])")
                        : std::string{" (it has no vertex)"})});
    }

    void check_surface(const Surface<dim>& surface) {
        const auto& mesh = surface.mesh();
        const auto id = surface.component_id();
        const auto& uvs = unique_vertices_of(surface.id());
        {
            Tally pieces{violations_,
                         TopologyViolationKind::surface_not_one_piece, id,
                         "is not one piece"};
            if (mesh.nb_polygons() == 0) {
                pieces.add([] { return std::string{"it has no polygon"}; });
            }
            // Each adjacent pair is joined once, from the polygon with the smaller index.
            detail::ConnectedParts parts{mesh.nb_polygons()};
            for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
                for (local_index_t e = 0; e < mesh.nb_polygon_edges(p); ++e) {
                    const auto adjacent = mesh.polygon_adjacent({p, e});
                    if (adjacent && *adjacent > p) {
                        parts.join(p, *adjacent);
                    }
                }
            }
            const auto nb_parts = static_cast<index_t>(parts.parts().size());
            if (nb_parts > 1) {
                pieces.add([&] {
                    return concat("its polygons are in ", nb_parts,
                                  " pieces through adjacency");
                });
            }
        }
        // Computed in every case; only its use depends on the surface being complete.
        auto border = border_edges(mesh, uvs);
        // A vertex without unique vertex, reported already, leaves the
        // border unknown around it: its lines and blocks are not judged.
        const auto complete =
            std::find(uvs.begin(), uvs.end(), NO_ID) == uvs.end();
        // check_internal_lines, reached through check_surface_lines, indexes uvs without checking
        // for NO_ID, so it must only run on complete surfaces.
        if (complete) {
            check_surface_lines(surface, border);
        }
        std::optional<absl::flat_hash_set<index_t>> on_surface;
        for (const auto& corner : model_.internal_corners(surface)) {
            if (!on_surface) {
                on_surface.emplace(uvs.begin(), uvs.end());
            }
            if (!on_surface->contains(corner_unique_vertex(corner))) {
                misplaced(corner, "is internal to", surface, "on a vertex");
            }
        }
        // Only blocks read borders, so only BReps store them; a missing entry tells check_block
        // that the border is unknown.
        if constexpr (dim == 3) {
            if (complete) {
                borders_.emplace(surface.id(), std::move(border));
            }
        }
    }

    BorderEdges<dim> border_edges(const SurfaceMesh<dim>& mesh,
                                  const std::vector<index_t>& uvs) const {
        BorderEdges<dim> border;
        for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
            for (local_index_t e = 0; e < mesh.nb_polygon_edges(p); ++e) {
                // An edge with an adjacent polygon is inside the surface, not on its border.
                if (mesh.polygon_adjacent({p, e})) {
                    continue;
                }
                const auto vertices = mesh.polygon_edge_vertices({p, e});
                const auto a = unique_vertex_at(uvs, vertices[0]);
                const auto b = unique_vertex_at(uvs, vertices[1]);
                if (a == NO_ID || b == NO_ID) {
                    // Reported with the unique vertices.
                    continue;
                }
                // Keyed by unique vertices, so border edges of non-adjacent polygons on the same
                // place add up: two triangles meeting on an edge through separate mesh vertices
                // give that key count 2.
                const auto [it, inserted] = border.try_emplace(
                    edge_key(a, b), BorderEdge<dim>{0, mesh.point(vertices[0]),
                                                    mesh.point(vertices[1])});
                ++it->second.count;
            }
        }
        return border;
    }

    // Every edge of a line bounding the surface is on its border, every
    // edge of a line internal to it is one of its edges, and every border
    // edge lies on one of these lines.
    void check_surface_lines(const Surface<dim>& surface,
                             const BorderEdges<dim>& border) {
        // Gathers the border keys found on the surface's lines; border keys left out at the end
        // are uncovered.
        const auto id = surface.component_id();
        absl::flat_hash_set<EdgeKey> covered;
        for (const auto& line : model_.boundaries(surface)) {
            // One Tally per bounding line, so each line with edges off the border yields its own
            // violation.
            Tally off{violations_, TopologyViolationKind::line_edge_off_surface,
                      line.component_id(),
                      concat("bounds ", id.string(),
                             " but has edges off its border")};
            for_each_line_edge(line, [&](const EdgeKey& key, index_t e) {
                if (border.contains(key)) {
                    covered.insert(key);
                } else {
                    off.add([&] { return edge_text(line, e); });
                }
            });
        }
        // Internal lines run before the coverage test, because their edges may also lie on the
        // border and cover it.
        check_internal_lines(surface, covered);
        Tally uncovered{violations_,
                        TopologyViolationKind::uncovered_surface_border, id,
                        "has border edges on none of its lines"};
        for (const auto& [key, edge] : border) {
            if (!covered.contains(key)) {
                // Structured bindings cannot be captured directly by a lambda in C++17, so `edge`
                // is captured through an init-capture.
                uncovered.add([&edge = edge] {
                    return concat("the edge ",
                                  between(edge.first, edge.second));
                });
            }
        }
    }

    // Every edge of a line internal to the surface is an edge of its mesh,
    // on its border or not; the edges found cover the border.
    void check_internal_lines(const Surface<dim>& surface,
                              absl::flat_hash_set<EdgeKey>& covered) {
        // Line edge key to the line and edge that first gave it.
        absl::flat_hash_map<EdgeKey, std::pair<const Line<dim>*, index_t>>
            wanted;
        for (const auto& line : model_.internal_lines(surface)) {
            for_each_line_edge(line, [&](const EdgeKey& key, index_t e) {
                // try_emplace keeps the first line and edge giving a key; later duplicates are not
                // reported separately.
                wanted.try_emplace(key, &line, e);
            });
        }
        if (wanted.empty()) {
            return;
        }
        const auto& mesh = surface.mesh();
        const auto& uvs = unique_vertices_of(surface.id());
        for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
            for (local_index_t e = 0; e < mesh.nb_polygon_edges(p); ++e) {
                const auto vertices = mesh.polygon_edge_vertices({p, e});
                // uvs has one entry per mesh vertex and holds no NO_ID here, because this runs on
                // complete surfaces only.
                const auto key = edge_key(uvs[vertices[0]], uvs[vertices[1]]);
                // A key erased is found on the surface; it counts as covered whether it lies on
                // the border or not.
                if (wanted.erase(key) > 0) {
                    covered.insert(key);
                }
            }
        }
        // Each key still wanted is reported as its own violation, not gathered in a Tally.
        for (const auto& [key, where] : wanted) {
            const auto& [line, e] = where;
            violations_.push_back(
                {TopologyViolationKind::line_edge_off_surface,
                 line->component_id(),
                 concat("[check_topology] ", line->component_id().string(),
                        " is internal to ", surface.component_id().string(),
                        " but its ", edge_text(*line, e),
                        " is no edge of it")});
        }
    }

    // Calls action(edge key, edge) for each edge of `line` whose ends have
    // unique vertices.
    template <typename Action>
    void for_each_line_edge(const Line<dim>& line, const Action& action) {
        const auto& mesh = line.mesh();
        const auto& uvs = unique_vertices_of(line.id());
        // Edges with an end lacking a unique vertex are skipped; those vertices were already
        // reported by check_unique_vertices.
        for (index_t e = 0; e < mesh.nb_edges(); ++e) {
            const auto& ends = mesh.edge_vertices(e);
            const auto a = unique_vertex_at(uvs, ends[0]);
            const auto b = unique_vertex_at(uvs, ends[1]);
            if (a != NO_ID && b != NO_ID) {
                action(edge_key(a, b), e);
            }
        }
    }

    static std::string edge_text(const Line<dim>& line, index_t e) {
        const auto& mesh = line.mesh();
        const auto& ends = mesh.edge_vertices(e);
        return concat("edge ", e, " ",
                      between(mesh.point(ends[0]), mesh.point(ends[1])));
    }

    template <typename Block>
    void check_block(const Block& block) {
        const auto id = block.component_id();
        Tally open{violations_, TopologyViolationKind::block_not_closed, id,
                   "is not closed by its boundary surfaces"};
        const auto surfaces = model_.boundaries(block);
        // Zero boundary surfaces is reported; the closure loop below then finds nothing further.
        if (surfaces.size() == 0) {
            open.add([] { return std::string{"it has no boundary surface"}; });
        }
        // Uses of each edge summed over the boundary surfaces; a closed boundary uses each edge an
        // even number of times. Two surfaces each with a free edge on key {3, 7} give 2, while a
        // surface with a border edge touching no other gives 1 and is reported.
        BorderEdges<dim> uses;
        for (const auto& surface : surfaces) {
            const auto border = borders_.find(surface.id());
            // One surface with an unknown border makes closure unjudgeable, so the sums are
            // dropped and no edge is reported.
            if (border == borders_.end()) {
                // A surface whose border is unknown.
                uses.clear();
                break;
            }
            for (const auto& [key, edge] : border->second) {
                const auto [it, inserted] = uses.try_emplace(
                    key, BorderEdge<dim>{0, edge.first, edge.second});
                it->second.count += edge.count;
            }
        }
        for (const auto& [key, edge] : uses) {
            if (edge.count % 2 != 0) {
                open.add([&edge = edge] {
                    return concat("the edge ", between(edge.first, edge.second),
                                  " is used ", edge.count, " times");
                });
            }
        }
        // Internal corners are judged at their first point, lines at the barycenter of edge 0 and
        // surfaces at the barycenter of polygon 0; components with empty meshes are skipped.
        check_embedded(block, model_.internal_corners(block),
                       [](const Corner<3>& corner) -> std::optional<Point<3>> {
                           const auto& mesh = corner.mesh();
                           if (mesh.nb_vertices() == 0) {
                               return std::nullopt;
                           }
                           return mesh.point(0);
                       });
        check_embedded(block, model_.internal_lines(block),
                       [](const Line<3>& line) -> std::optional<Point<3>> {
                           const auto& mesh = line.mesh();
                           if (mesh.nb_edges() == 0) {
                               return std::nullopt;
                           }
                           return mesh.edge_barycenter(0);
                       });
        check_embedded(
            block, model_.internal_surfaces(block),
            [](const Surface<3>& surface) -> std::optional<Point<3>> {
                const auto& mesh = surface.mesh();
                if (mesh.nb_polygons() == 0) {
                    return std::nullopt;
                }
                return mesh.polygon_barycenter(0);
            });
    }

    // Each component internal to `block` lies inside or on it, judged at
    // the point `where` gives (none for an empty mesh).
    template <typename Block, typename Range, typename Where>
    void check_embedded(const Block& block, const Range& components,
                        const Where& where) {
        for (const auto& component : components) {
            const auto point = where(component);
            if (!point) {
                continue;
            }
            try {
                // Built on first use and reused for every later block and component.
                if (!tracer_) {
                    tracer_ = std::make_unique<BRepRayTracing>(model_);
                }
                // Inside and on the block are both accepted; only outside is reported.
                if (tracer_->is_point_inside_block(*point, block) !=
                    Position::outside) {
                    continue;
                }
            } catch (const OpenQuarnException&) {
                // Rays that cannot decide are not reported.
                continue;
            }
            violations_.push_back(
                {TopologyViolationKind::embedded_outside_block,
                 component.component_id(),
                 concat("[check_topology] ", component.component_id().string(),
                        " is internal to ", block.component_id().string(),
                        " but lies outside it, at [", point->string(), "]")});
        }
    }

    const Model& model_;
    const double tolerance_;
    std::vector<TopologyViolation> violations_;
    // Position of the first vertex met on each unique vertex, meaningful only where has_reference_
    // is set.
    std::vector<Point<dim>> reference_;
    std::vector<bool> has_reference_;
    // Per component uuid, the unique vertex of each mesh vertex, padded with NO_ID; filled by
    // check_unique_vertices.
    absl::flat_hash_map<uuid, std::vector<index_t>> unique_vertices_;
    // Per surface uuid, its border edges; holds only complete surfaces, and only in 3D.
    absl::flat_hash_map<uuid, BorderEdges<dim>> borders_;
    std::unique_ptr<BRepRayTracing> tracer_;
};
} // namespace

template <typename Model>
std::vector<TopologyViolation>
check_topology(const Model& model, const TopologyCheckOptions& options) {
    // A positive option is used as given; zero or a negative value falls back to a tolerance
    // derived from the model's bounding box.
    const auto tolerance = options.tolerance > 0.
                               ? options.tolerance
                               : default_tolerance(model_bounding_box(model));
    return TopologyChecker<Model>{model, tolerance}.check();
}

// Returns the enumerator's own name; any value outside the listed cases gives "unknown".
const char* to_string(TopologyViolationKind kind) {
    switch (kind) {
    case TopologyViolationKind::unique_vertex:
        return "unique_vertex";
    case TopologyViolationKind::line_not_one_piece:
        return "line_not_one_piece";
    case TopologyViolationKind::misplaced_corner:
        return "misplaced_corner";
    case TopologyViolationKind::line_edge_off_surface:
        return "line_edge_off_surface";
    case TopologyViolationKind::uncovered_surface_border:
        return "uncovered_surface_border";
    case TopologyViolationKind::surface_not_one_piece:
        return "surface_not_one_piece";
    case TopologyViolationKind::block_not_closed:
        return "block_not_closed";
    case TopologyViolationKind::embedded_outside_block:
        return "embedded_outside_block";
    }
    return "unknown";
}

// Only Section and BRep are instantiated, so check_topology links for these two model types only.
template QUARN_MODEL_API std::vector<TopologyViolation>
check_topology(const Section&, const TopologyCheckOptions&);
template QUARN_MODEL_API std::vector<TopologyViolation>
check_topology(const BRep&, const TopologyCheckOptions&);
} // namespace quarn
