/*
 * Answers which line a unique edge carries, and relates lines to surfaces through the
 * corners-lines wireframe. polygon_edges_on_lines lists the polygon edges whose two unique
 * vertices are joined by a line. Two steps consume that list: add_line_surface_relationships
 * classifies each line as boundary or internal from how many polygons hold its edge, and
 * unset_adjacency_on_lines cuts the mesh adjacency across lines.
 * transfer_line_surface_relationships classifies the lines of replaced surfaces again, against the
 * mesh of their replacement. Everything is instantiated for Section and BRep at the end.
 */
#include <quarn/conversion/identification/detail/surface_identification.h>

#include <algorithm>

#include <absl/container/inlined_vector.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/common/unset_uuid.h>
#include <quarn/model/component_mesh_elements.h>
#include <quarn/model/mesh_unique_vertices.h>
#include <quarn/model/native_files.h>

namespace quarn {
namespace internal {
namespace {
// A short list of line identifiers without repetition.
using LineList = absl::InlinedVector<uuid, 10>;

// A linear search is used because the lists stay short; insertion order is kept.
void add_once(LineList& list, const uuid& line) {
    if (std::find(list.begin(), list.end(), line) == list.end()) {
        list.push_back(line);
    }
}

// Returns the number of polygons of `surface` holding both unique vertices
// of `edge`, each counted once per mesh vertex of `surface` it holds on
// edge[1].
template <typename Model>
index_t nb_polygons_on_edge(const Model& model,
                            const Surface<Model::dim>& surface,
                            const std::vector<index_t>& uniques,
                            const std::array<index_t, 2>& edge) {
    // Visits every mesh vertex of the surface on unique vertex edge[0], and every polygon around
    // it once. In each polygon it counts the distinct mesh vertices on unique vertex edge[1]. At a
    // seam where each side carries its own copies of both ends, the two sides give a count of 2. A
    // single polygon gives 1.
    const auto& mesh = surface.mesh();
    absl::InlinedVector<index_t, 8> seen;
    index_t count = 0;
    for (const auto vertex :
         model.component_mesh_vertices(edge[0], surface.id())) {
        for (const auto& around : mesh.polygons_around_vertex(vertex)) {
            const auto polygon = around.polygon_id;
            // A polygon around two different copies of edge[0] is counted only the first time.
            if (std::find(seen.begin(), seen.end(), polygon) != seen.end()) {
                continue;
            }
            seen.push_back(polygon);
            // A polygon holding the same mesh vertex twice on edge[1] counts it once.
            absl::InlinedVector<index_t, 4> on_second;
            for (const auto other : mesh.polygon_vertices(polygon)) {
                if (uniques[other] == edge[1] &&
                    std::find(on_second.begin(), on_second.end(), other) ==
                        on_second.end()) {
                    on_second.push_back(other);
                }
            }
            count += static_cast<index_t>(on_second.size());
        }
    }
    return count;
}

// Saves the model for inspection before the evidence exception. A failed
// save is only logged: the exception is what the caller must see.
template <typename Model>
void save_debug_model(const Model& model) {
    // The file name is "error." followed by the model's native extension.
    const auto file = concat("error.", Model::native_extension());
    try {
        // Dimension 3 saves as a BRep, any other as a Section. Only the taken branch is compiled
        // for each model.
        if constexpr (Model::dim == 3) {
            save_brep(model, file);
        } else {
            save_section(model, file);
        }
    } catch (const std::exception& error) {
        Logger::log_warn("[ModelBuilderFromUniqueVertices::add_line_surface_"
                         "relationships] Could not save the model to ",
                         file, ": ", error.what());
    }
}

// Throws when a line has both kinds of evidence; the first such line in
// the model's order is reported.
template <typename Model>
void check_evidence(const Model& model, const LineList& boundary,
                    const LineList& internal) {
    // True when the line appears in both lists.
    const auto both = [&boundary, &internal](const uuid& line) {
        return std::find(boundary.begin(), boundary.end(), line) !=
                   boundary.end() &&
               std::find(internal.begin(), internal.end(), line) !=
                   internal.end();
    };
    // Scanning the boundary list alone is enough, since a line in both lists must be in it.
    if (std::none_of(boundary.begin(), boundary.end(), both)) {
        return;
    }
    // Only on failure: walking every line is then affordable.
    for (const auto& line : model.lines()) {
        if (!both(line.id())) {
            continue;
        }
        save_debug_model(model);
        const auto& mesh = line.mesh();
        // The first point of the line's mesh locates the error; an empty line gives no location.
        throw QuarnConversionModelException(
            mesh.nb_vertices() > 0 ? std::any{mesh.point(0)} : std::any{},
            ExceptionKind::BROKEN_EXPECTATION,
            concat("[ModelBuilderFromUniqueVertices::add_line_surface_"
                   "relationships] Line with id ",
                   line.id().string(),
                   " has evidence of being both internal and boundary of a "
                   "surface."));
    }
}
} // namespace

// Returns nothing for a missing end (NO_ID), for a degenerate edge with equal ends, for an edge
// absent from the wireframe, or for a wireframe edge whose line is the unset identifier.
template <typename Model>
std::optional<uuid> SurfaceIdentificationState<Model>::line_on(
    const std::array<index_t, 2>& edge) const {
    if (edge[0] == NO_ID || edge[1] == NO_ID || edge[0] == edge[1]) {
        return std::nullopt;
    }
    const auto wireframe_edge = corners_lines.wireframe_edge_id(edge);
    if (!wireframe_edge) {
        return std::nullopt;
    }
    const auto& line = corners_lines.line_uuid(*wireframe_edge);
    if (line == detail::unset_uuid()) {
        return std::nullopt;
    }
    return line;
}

template <typename Model>
std::vector<index_t>
surface_unique_vertices(const Model& model,
                        const Surface<Model::dim>& surface) {
    // The model may list fewer entries than the mesh has vertices. Resizing pads the rest with
    // NO_ID and truncates any excess. For example, 3 entries on a 5-vertex mesh give NO_ID for
    // vertices 3 and 4.
    auto uniques = model.unique_vertices(surface.id());
    uniques.resize(surface.mesh().nb_vertices(), NO_ID);
    return uniques;
}

template <typename Model>
LinePolygonEdges
polygon_edges_on_lines(const SurfaceIdentificationState<Model>& state,
                       const Surface<Model::dim>& surface) {
    const auto tables = surface.mesh().polygon_tables();
    const auto uniques = surface_unique_vertices(state.model, surface);
    // Whether each vertex lies on the wireframe: most polygon edges have an
    // end off it and need no lookup.
    std::vector<char> on_wireframe(uniques.size());
    // NO_ID vertices are never on the wireframe, so their edges skip the lookup below.
    for (index_t vertex = 0; vertex < uniques.size(); ++vertex) {
        const auto unique = uniques[vertex];
        on_wireframe[vertex] =
            unique != NO_ID && state.corners_lines.on_wireframe(unique);
    }
    LinePolygonEdges on_lines;
    // Edges come out by polygon, then by local edge, which is the order LinePolygonEdges promises.
    for (index_t polygon = 0; polygon < tables.nb_polygons(); ++polygon) {
        const auto size = tables.nb_polygon_vertices(polygon);
        for (index_t e = 0; e < size; ++e) {
            const auto edge = static_cast<local_index_t>(e);
            const auto ends = tables.edge_vertices(polygon, edge);
            // A wireframe edge needs both ends on the wireframe, so this cheap test skips most
            // edges before the lookup.
            if (!on_wireframe[ends[0]] || !on_wireframe[ends[1]]) {
                continue;
            }
            // The lookup still rejects edges whose ends are both on the wireframe but are not
            // joined by a line.
            if (const auto line =
                    state.line_on({uniques[ends[0]], uniques[ends[1]]})) {
                on_lines.push_back({{polygon, edge}, *line});
            }
        }
    }
    return on_lines;
}

template <typename Model>
void add_line_surface_relationships(SurfaceIdentificationState<Model>& state,
                                    const Surface<Model::dim>& surface,
                                    const LinePolygonEdges& on_lines) {
    // Interior edges mean internal lines. On a border edge, the polygons holding the unique edge
    // decide: 1 means boundary, 2 or more mean a seam and so internal, 0 throws. The evidence
    // check runs before the builder is touched, so a throw leaves the relationships unchanged.
    const auto& model = state.model;
    const auto& mesh = surface.mesh();
    // Filled on the first border edge only, so surfaces with no line on their border skip the
    // computation.
    std::vector<index_t> uniques;
    LineList boundary;
    LineList internal;
    for (const auto& [polygon_edge, line] : on_lines) {
        if (!mesh.is_edge_on_border(polygon_edge)) {
            add_once(internal, line);
            continue;
        }
        // A border edge may still have the surface on both sides when
        // the mesh is not joined there (a seam).
        if (uniques.empty()) {
            uniques = surface_unique_vertices(model, surface);
        }
        const auto ends = mesh.polygon_edge_vertices(polygon_edge);
        const auto count = nb_polygons_on_edge(
            model, surface, uniques, {uniques[ends[0]], uniques[ends[1]]});
        // The border edge's own polygon should hold both ends, so a count of 0 contradicts the
        // mesh.
        if (count == 0) {
            throw QuarnConversionModelException(
                mesh.edge_barycenter(polygon_edge),
                ExceptionKind::BROKEN_EXPECTATION,
                "[ModelBuilderFromUniqueVertices::add_line_surface_"
                "relationships] Number of incident polygon edges should "
                "not be equal to 0");
        }
        add_once(count == 1 ? boundary : internal, line);
    }
    check_evidence(model, boundary, internal);
    for (const auto& line : internal) {
        // Relationships already recorded are skipped, so that calling again adds nothing twice.
        if (!model.is_internal(line, surface.id())) {
            state.builder.add_line_surface_internal_relationship(
                model.line(line), surface);
        }
    }
    for (const auto& line : boundary) {
        if (!model.is_boundary(line, surface.id())) {
            state.builder.add_line_surface_boundary_relationship(
                model.line(line), surface);
        }
    }
}

template <typename Model>
void transfer_line_surface_relationships(
    SurfaceIdentificationState<Model>& state,
    const Surface<Model::dim>& new_surface,
    absl::Span<const uuid> old_surfaces) {
    // First gathers the union of the boundary and internal lines of all old surfaces, each once,
    // in first-seen order. Each line is then located on the new mesh through the unique vertices
    // of its edge 0.
    const auto& model = state.model;
    std::vector<uuid> lines;
    absl::flat_hash_set<uuid> listed;
    // Takes any range of lines; the set drops lines already met through another old surface.
    const auto collect = [&lines, &listed](const auto& range) {
        for (const auto& line : range) {
            if (listed.insert(line.id()).second) {
                lines.push_back(line.id());
            }
        }
    };
    for (const auto& old : old_surfaces) {
        const auto& surface = model.surface(old);
        collect(model.boundaries(surface));
        collect(model.internal_lines(surface));
    }
    const auto& mesh = new_surface.mesh();
    for (const auto& id : lines) {
        const auto& line = model.line(id);
        // A line with no edge gives an empty list, which throws below with no location.
        const auto edges =
            line.mesh().nb_edges() == 0
                ? std::vector<PolygonEdge>{}
                : detail::surface_component_mesh_edges(
                      model, edge_unique_vertices(model, line, 0), new_surface);
        if (edges.empty()) {
            throw QuarnConversionModelException(
                line.mesh().nb_edges() == 0
                    ? std::any{}
                    : std::any{line.mesh().edge_barycenter(0)},
                ExceptionKind::BROKEN_EXPECTATION,
                "[ModelBuilderFromUniqueVertices::transfer_line_surface_"
                "relationships] One or more polygon edges should be on the "
                "line");
        }
        // A line along exactly one polygon edge, on the border, is a boundary. Two edges (both
        // sides of a line inside the mesh) or an interior edge make it internal.
        if (edges.size() == 1 && mesh.is_edge_on_border(edges.front())) {
            if (!model.is_boundary(id, new_surface.id())) {
                state.builder.add_line_surface_boundary_relationship(
                    line, new_surface);
            }
        } else if (!model.is_internal(id, new_surface.id())) {
            state.builder.add_line_surface_internal_relationship(line,
                                                                 new_surface);
        }
    }
}

// Convenience overload that first lists the surface's polygon edges on lines.
template <typename Model>
void unset_adjacency_on_lines(SurfaceIdentificationState<Model>& state,
                              const Surface<Model::dim>& surface) {
    unset_adjacency_on_lines(state, surface,
                             polygon_edges_on_lines(state, surface));
}

template <typename Model>
void unset_adjacency_on_lines(SurfaceIdentificationState<Model>& state,
                              const Surface<Model::dim>& surface,
                              const LinePolygonEdges& on_lines) {
    const auto& mesh = surface.mesh();
    // Created only on the first interior edge. Border edges have no adjacency to unset, so a
    // surface with only border edges is never edited.
    std::unique_ptr<SurfaceMeshBuilder<Model::dim>> mesh_builder;
    for (const auto& on_line : on_lines) {
        const auto& polygon_edge = on_line.polygon_edge;
        if (mesh.is_edge_on_border(polygon_edge)) {
            continue;
        }
        if (!mesh_builder) {
            mesh_builder = state.builder.surface_mesh_builder(surface.id());
        }
        // The neighbouring edge is read before unsetting, since afterwards the adjacency is gone.
        const auto across = mesh.polygon_adjacent_edge(polygon_edge);
        mesh_builder->unset_polygon_adjacent(polygon_edge);
        if (across) {
            // Both sides are unset, so that neither polygon still points at the other.
            mesh_builder->unset_polygon_adjacent(*across);
        }
    }
}

// Instantiates the state and every template of this file for one model type.
#define QUARN_INSTANTIATE(Model)                                               \
    template struct SurfaceIdentificationState<Model>;                         \
    template std::vector<index_t> surface_unique_vertices(                     \
        const Model&, const Surface<Model::dim>&);                             \
    template LinePolygonEdges polygon_edges_on_lines(                          \
        const SurfaceIdentificationState<Model>&, const Surface<Model::dim>&); \
    template void add_line_surface_relationships(                              \
        SurfaceIdentificationState<Model>&, const Surface<Model::dim>&,        \
        const LinePolygonEdges&);                                              \
    template void transfer_line_surface_relationships(                         \
        SurfaceIdentificationState<Model>&, const Surface<Model::dim>&,        \
        absl::Span<const uuid>);                                               \
    template void unset_adjacency_on_lines(SurfaceIdentificationState<Model>&, \
                                           const Surface<Model::dim>&);        \
    template void unset_adjacency_on_lines(SurfaceIdentificationState<Model>&, \
                                           const Surface<Model::dim>&,         \
                                           const LinePolygonEdges&);
QUARN_INSTANTIATE(Section)
QUARN_INSTANTIATE(BRep)
#undef QUARN_INSTANTIATE
} // namespace internal
} // namespace quarn
