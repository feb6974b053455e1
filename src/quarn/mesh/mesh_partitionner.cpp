#include <quarn/mesh/mesh_partitionner.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include <metis.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/solid_mesh.h>

namespace {
using quarn::concat;
using quarn::ExceptionKind;
using quarn::index_t;
using quarn::local_index_t;
using quarn::OpenQuarnMeshException;

constexpr auto OPERATION = "[mesh_partitionner] ";
// Fixed so that a solid always gets the same parts.
constexpr idx_t SEED = 3;
// Below this many parts recursive bisection cuts better than k-way.
constexpr index_t FEW_PARTS = 8;

// The polyhedron graph in METIS's compressed rows: neighbours of vertex v
// are adjacency[offsets[v]] to adjacency[offsets[v + 1]].
struct DualGraph {
    std::vector<idx_t> offsets;
    std::vector<idx_t> adjacency;
};

// Joins two polyhedra when either one records the other across a facet:
// METIS needs a symmetric graph without repeated edges, which one-sided
// adjacency and polyhedra sharing several facets would break.
DualGraph build_dual_graph(const quarn::SolidMesh<3>& solid) {
    const auto nb_polyhedra = solid.nb_polyhedra();
    std::vector<std::pair<idx_t, idx_t>> edges;
    edges.reserve(static_cast<std::size_t>(nb_polyhedra) * 4);
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        const auto nb_facets = solid.nb_polyhedron_facets(polyhedron);
        for (index_t facet = 0; facet < nb_facets; ++facet) {
            const auto adjacent = solid.polyhedron_adjacent(
                {polyhedron, static_cast<local_index_t>(facet)});
            if (!adjacent || *adjacent == polyhedron) {
                continue;
            }
            const auto a = static_cast<idx_t>(polyhedron);
            const auto b = static_cast<idx_t>(*adjacent);
            edges.emplace_back(a, b);
            edges.emplace_back(b, a);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    DualGraph graph;
    graph.offsets.assign(nb_polyhedra + 1, 0);
    for (const auto& edge : edges) {
        ++graph.offsets[edge.first + 1];
    }
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        graph.offsets[polyhedron + 1] += graph.offsets[polyhedron];
    }
    graph.adjacency.reserve(edges.size());
    for (const auto& edge : edges) {
        graph.adjacency.push_back(edge.second);
    }
    return graph;
}

// Tells whether every polyhedron is reached from the first one through the
// graph (a solid without polyhedra is connected).
bool is_connected(const DualGraph& graph, index_t nb_polyhedra) {
    if (nb_polyhedra == 0) {
        return true;
    }
    std::vector<bool> reached(nb_polyhedra, false);
    std::vector<idx_t> stack{0};
    reached[0] = true;
    index_t nb_reached = 1;
    while (!stack.empty()) {
        const auto polyhedron = stack.back();
        stack.pop_back();
        for (auto k = graph.offsets[polyhedron];
             k < graph.offsets[polyhedron + 1]; ++k) {
            const auto neighbour = graph.adjacency[k];
            if (!reached[neighbour]) {
                reached[neighbour] = true;
                ++nb_reached;
                stack.push_back(neighbour);
            }
        }
    }
    return nb_reached == nb_polyhedra;
}

const char* metis_error_name(int code) {
    switch (code) {
    case METIS_ERROR_INPUT:
        return "input error";
    case METIS_ERROR_MEMORY:
        return "out of memory";
    default:
        return "error";
    }
}

void check_metis(int code, const char* call, index_t nb_polyhedra,
                 index_t nb_parts) {
    if (code != METIS_OK) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::BROKEN_EXPECTATION,
            concat(OPERATION, call, " failed with code ", code, " (",
                   metis_error_name(code), ") for ", nb_polyhedra,
                   " polyhedra into ", nb_parts, " parts"));
    }
}

// Part of each polyhedron, as METIS cuts the dual graph.
std::vector<idx_t> metis_parts(const quarn::SolidMesh<3>& solid,
                               index_t nb_parts) {
    const auto nb_polyhedra = solid.nb_polyhedra();
    auto graph = build_dual_graph(solid);
    // METIS reads the adjacency array even when it is empty.
    if (graph.adjacency.empty()) {
        graph.adjacency.push_back(0);
    }
    std::array<idx_t, METIS_NOPTIONS> options;
    check_metis(METIS_SetDefaultOptions(options.data()),
                "METIS_SetDefaultOptions", nb_polyhedra, nb_parts);
    options[METIS_OPTION_SEED] = SEED;
    options[METIS_OPTION_NUMBERING] = 0;
    // Left to itself, k-way METIS scatters small parts into pieces that
    // meet along edges, at vertices or not at all. It keeps each part in
    // one piece when asked, but refuses the demand (an input error) on a
    // disconnected graph. Recursive bisection ignores the option.
    options[METIS_OPTION_CONTIG] = is_connected(graph, nb_polyhedra) ? 1 : 0;
    auto nb_vertices = static_cast<idx_t>(nb_polyhedra);
    idx_t nb_constraints = 1;
    auto parts_wanted = static_cast<idx_t>(nb_parts);
    idx_t edge_cut = 0;
    std::vector<idx_t> parts(nb_polyhedra, 0);
    const auto partition =
        nb_parts < FEW_PARTS ? METIS_PartGraphRecursive : METIS_PartGraphKway;
    check_metis(partition(&nb_vertices, &nb_constraints, graph.offsets.data(),
                          graph.adjacency.data(), nullptr, nullptr, nullptr,
                          &parts_wanted, nullptr, nullptr, options.data(),
                          &edge_cut, parts.data()),
                nb_parts < FEW_PARTS ? "METIS_PartGraphRecursive"
                                     : "METIS_PartGraphKway",
                nb_polyhedra, nb_parts);
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        if (parts[polyhedron] < 0 ||
            parts[polyhedron] >= static_cast<idx_t>(nb_parts)) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::BROKEN_EXPECTATION,
                concat(OPERATION, "METIS put polyhedron ", polyhedron,
                       " in part ", parts[polyhedron], " of ", nb_parts));
        }
    }
    return parts;
}

// METIS may leave a part empty (tiny or disconnected graphs): each empty
// part takes the highest polyhedron of the largest part, which keeps the
// sizes balanced and the result deterministic.
void fill_empty_parts(std::vector<std::vector<index_t>>& lists) {
    for (std::size_t empty = 0; empty < lists.size(); ++empty) {
        if (!lists[empty].empty()) {
            continue;
        }
        const auto largest = std::max_element(
            lists.begin(), lists.end(),
            [](const auto& a, const auto& b) { return a.size() < b.size(); });
        quarn::Logger::log_debug(OPERATION, "Part ", empty,
                                 " came out empty; it takes polyhedron ",
                                 largest->back());
        lists[empty].push_back(largest->back());
        largest->pop_back();
    }
}
} // namespace

namespace quarn {
std::vector<std::vector<index_t>>
mesh_partitionner(const SolidMesh<3>& solid,
                  const PartitionnerParameters& parameters) {
    const auto nb_parts = parameters.nb_parts;
    const auto nb_polyhedra = solid.nb_polyhedra();
    if (nb_parts == 0) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(OPERATION,
                   "The number of parts must be at least 1, got 0 "
                   "for ",
                   nb_polyhedra, " polyhedra"));
    }
    constexpr auto METIS_LIMIT =
        static_cast<index_t>(std::numeric_limits<idx_t>::max());
    if (nb_parts > METIS_LIMIT || nb_polyhedra >= METIS_LIMIT) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(OPERATION,
                   "Too many parts or polyhedra for 32-bit "
                   "indices: ",
                   nb_parts, " parts, ", nb_polyhedra, " polyhedra"));
    }
    std::vector<std::vector<index_t>> lists(nb_parts);
    if (nb_polyhedra <= nb_parts || nb_parts == 1) {
        for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
            lists[nb_parts == 1 ? 0 : polyhedron].push_back(polyhedron);
        }
        return lists;
    }
    const auto parts = metis_parts(solid, nb_parts);
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        lists[parts[polyhedron]].push_back(polyhedron);
    }
    fill_empty_parts(lists);
    return lists;
}
} // namespace quarn
