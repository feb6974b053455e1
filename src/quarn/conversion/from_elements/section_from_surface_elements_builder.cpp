/*
 * Turns a 2D surface mesh into a Section by running the wireframe steps of its base class, then
 * building surfaces from all polygons through an identity vertex map, so input vertex i stays
 * unique vertex i throughout. When build_surfaces reports splits of lines made of one edge, those
 * splits are replayed on a triangulated copy of the input to keep the polygon and line edge
 * mappings current. The model is then cleaned and its surfaces are split along mesh borders. Impl
 * holds the section, its builder and the input mesh, while the owner supplies the step methods and
 * the mapping it hands over.
 */
#include <quarn/conversion/from_elements/section_from_surface_elements_builder.h>

#include <string>

#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_cat.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/detail/element_mapping_updates.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/triangulated_surface_builder.h>
#include <quarn/mesh/triangulated_surface_conversion.h>
#include <quarn/mesh/untriangulable_polygon.h>
#include <quarn/model/build_model_boundaries.h>
#include <quarn/model/section_builder.h>
#include <quarn/model/split_along_mesh_borders.h>
#include <quarn/modifier/triangulated_surface_modifier.h>

namespace quarn {
namespace detail {
class SectionFromSurfaceElementsBuilder::Impl {
public:
    Impl(Section& section, SurfaceMesh<2>& mesh)
        : section_(section), builder_(section), mesh_(mesh) {}

    Result build(SectionFromSurfaceElementsBuilder& owner) {
        // The border is read before any adjacency is cut, since afterwards the cut line edges
        // would show up as border edges too.
        const auto border = border_edges();
        remove_adjacencies_on_edges(owner.line_edges());
        owner.add_line_edges(border);
        owner.build_wireframe_step();
        owner.build_corners_step();
        owner.build_lines_step();
        owner.update_corner_line_mappings();

        // Every input vertex is its own unique vertex, and vertex_mapping relies on this when it
        // uses input vertex indices as keys.
        WireframeBuilderFromOneMesh::VertexMap identity;
        identity.reserve(mesh_.nb_vertices());
        for (index_t vertex = 0; vertex < mesh_.nb_vertices(); ++vertex) {
            identity.emplace(vertex, vertex);
        }
        std::vector<index_t> polygons(mesh_.nb_polygons());
        for (index_t polygon = 0; polygon < polygons.size(); ++polygon) {
            polygons[polygon] = polygon;
        }
        SectionGeometricModifier modifier{section_, builder_};
        const auto splits =
            owner.build_surfaces(mesh_, identity, polygons, modifier);
        build_model_boundaries(section_, builder_);
        // Without splits no copy is needed: isolated vertices are dropped and the mapping is
        // handed over.
        if (splits.empty()) {
            return {vertex_mapping(builder_.delete_isolated_vertices()),
                    owner.take_mappings()};
        }
        return split_single_edge_lines(owner, splits, modifier);
    }

private:
    std::vector<index_t> border_edges() const {
        std::vector<index_t> edges;
        for (index_t polygon = 0; polygon < mesh_.nb_polygons(); ++polygon) {
            for (const auto& edge : mesh_.polygon_edges_on_border(polygon)) {
                // Each border polygon edge is turned into its edge list index through its two
                // vertices; a miss means the edge list disagrees with the polygons.
                const auto index = mesh_.edges().edge_from_vertices(
                    mesh_.polygon_edge_vertices(edge));
                if (!index) {
                    throw QuarnConversionModelException(
                        {}, ExceptionKind::BROKEN_EXPECTATION,
                        "[border_edges] Should have found an edge from "
                        "surface polygon edge vertices.");
                }
                edges.push_back(*index);
            }
        }
        return edges;
    }

    // Cuts the adjacency across every polygon edge lying on a line edge,
    // found from the line edges themselves (a pass over all the polygon
    // edges would look every one of them up in the edge table).
    void remove_adjacencies_on_edges(const std::vector<index_t>& line_edges) {
        auto builder = SurfaceMeshBuilder<2>::create(mesh_);
        const auto& edges = mesh_.edges();
        for (const auto edge : line_edges) {
            const auto& vertices = edges.edge_vertices(edge);
            for (const auto& polygon_edge :
                 mesh_.polygons_from_edge_vertices(vertices[0], vertices[1])) {
                // Once the first polygon edge of a pair has unset both sides, its partner finds no
                // neighbour and is skipped, so each adjacency is cut once.
                if (const auto adjacent =
                        mesh_.polygon_adjacent_edge(polygon_edge)) {
                    builder->unset_polygon_adjacent(polygon_edge);
                    builder->unset_polygon_adjacent(*adjacent);
                }
            }
        }
    }

    // Maps every input vertex to its final unique vertex; unique vertices
    // stand for input vertices one to one, so input vertex j keeps key j
    // even when an earlier vertex was dropped.
    GenericMapping<index_t>
    vertex_mapping(const std::vector<index_t>& old2new) const {
        GenericMapping<index_t> mapping;
        for (index_t vertex = 0; vertex < mesh_.nb_vertices(); ++vertex) {
            // Dropped vertices are left unmapped: old2new = 0, NO_ID, 1 maps input 0 to 0 and
            // input 2 to 1.
            if (old2new[vertex] != NO_ID) {
                mapping.map(vertex, old2new[vertex]);
            }
        }
        return mapping;
    }

    Result
    split_single_edge_lines(SectionFromSurfaceElementsBuilder& owner,
                            const std::vector<SingleEdgeLineSplit<2>>& splits,
                            SectionGeometricModifier& modifier) {
        // The splits are replayed on a triangulated copy, which throws when any input polygon
        // cannot be cut into triangles.
        auto copy = triangulated_copy();
        auto copy_builder = TriangulatedSurfaceBuilder<2>::create(*copy);
        TriangulatedSurfaceModifier<2> copy_modifier{*copy, *copy_builder};
        auto mappings = owner.take_mappings();
        // Both orders of each pair are recorded, so a later split given as (u1, u0) after (u0, u1)
        // is skipped too.
        absl::flat_hash_set<std::pair<index_t, index_t>> handled;
        for (const auto& split : splits) {
            const auto [u0, u1] = split.unique_vertices;
            if (!handled.emplace(u0, u1).second) {
                continue;
            }
            handled.emplace(u1, u0);
            const auto polygon_edge = copy->polygon_edge_from_vertices(u0, u1);
            if (!polygon_edge) {
                throw QuarnConversionModelException(
                    copy->point(u0), ExceptionKind::BROKEN_EXPECTATION,
                    "[split_single_edge_lines] Should have found a polygon "
                    "edge from split edge unique vertices.");
            }
            // The polygon edge found above is in the copy's edge list.
            const auto copy_edge = *copy->edges().edge_from_vertices({u0, u1});
            // The edge index is taken before the split, because the split replaces edge u0-u1 in
            // the copy.
            copy_modifier.split_edge(*polygon_edge, split.point);
            carry_split(split, copy_edge, mappings);
        }
        // The loop looks up replaced polygons in the mapping, so cleaning waits until every split
        // has been carried. The model's clean tables then renumber the mapping's surface and line
        // entries.
        copy_modifier.clean();
        const auto old2new = builder_.delete_isolated_vertices();
        const auto cleaned = modifier.clean();
        apply_clean_tables(mappings.surfaces, cleaned.elements.surfaces);
        apply_clean_tables(mappings.lines, cleaned.elements.lines);
        SplitAlongSurfaceMeshBorders<Section>{section_, builder_}
            .split_all_surfaces();
        return {vertex_mapping(old2new), std::move(mappings)};
    }

    // Returns the triangulated copy of the input mesh that the splits are
    // carried over to; bad polygons in the input keep it from existing.
    std::unique_ptr<TriangulatedSurface<2>> triangulated_copy() const {
        auto copy = convert_surface_mesh_into_triangulated_surface(mesh_);
        if (copy) {
            return std::move(*copy);
        }
        const auto polygon = untriangulable_polygon(mesh_);
        // The conversion failed, yet no polygon is reported as untriangulable: this is an
        // inconsistency, not bad input.
        if (!polygon) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::BROKEN_EXPECTATION,
                "[split_single_edge_lines] No triangulated copy of the "
                "input mesh could be made, yet every polygon can be cut");
        }
        std::string vertices;
        for (const auto vertex : mesh_.polygon_vertices(*polygon)) {
            // Vertices are joined with single spaces: a polygon over 4, 9, 12 gives "4 9 12".
            absl::StrAppend(&vertices, vertices.empty() ? "" : " ", vertex);
        }
        throw QuarnConversionModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[split_single_edge_lines] Polygon ", *polygon,
                   " (vertices ", vertices,
                   ") cannot be cut into triangles: it repeats a vertex, has "
                   "no area or crosses itself. Splitting a line made of one "
                   "edge needs every polygon cut into triangles"));
    }

    void carry_split(const SingleEdgeLineSplit<2>& split, index_t copy_edge,
                     ModelMeshesElementMapping<index_t>& mappings) const {
        for (const auto& [surface, surface_splits] : split.split.surfaces) {
            for (const auto& surface_split : surface_splits) {
                for (const auto& [created, replaced] : surface_split.polygons) {
                    // Each created polygon inherits the first input polygon mapped to the polygon
                    // it replaces, so an input polygon ends up mapped to every piece cut from it.
                    const auto input =
                        mappings.surfaces.out2in({surface, replaced}).at(0);
                    mappings.surfaces.map(input, {surface, created});
                }
            }
        }
        // Surface mappings are carried for every split, but line mappings only when the copy edge
        // is a mapped input edge.
        if (!mappings.lines.has_mapping_input(copy_edge)) {
            return;
        }
        for (const auto& [line, line_splits] : split.split.lines) {
            const auto& mesh = section_.line(line).mesh();
            for (const auto& line_split : line_splits) {
                // The split adds a vertex inside the line edge, so the line edges around that new
                // vertex are where the input edge now lies, and each of them gets the input edge.
                for (const auto& end :
                     mesh.edges_around_vertex(line_split.new_vertex)) {
                    mappings.lines.map(copy_edge, {line, end.edge_id});
                }
            }
        }
    }

    Section& section_;
    SectionBuilder builder_;
    SurfaceMesh<2>& mesh_;
};

namespace {
// Turns on the edge list before the base class reads it.
const SurfaceMesh<2>& with_edges(SurfaceMesh<2>& mesh) {
    if (!mesh.are_edges_enabled()) {
        mesh.enable_edges();
    }
    return mesh;
}
} // namespace

SectionFromSurfaceElementsBuilder::SectionFromSurfaceElementsBuilder(
    Section& section, SurfaceMesh<2>& mesh, absl::Span<const index_t> corners,
    absl::Span<const index_t> lines)
    : WireframeBuilderFromOneMesh<Section, SurfaceMesh<2>>(section,
                                                           with_edges(mesh)),
      impl_(std::make_unique<Impl>(section, mesh)) {
    add_corner_vertices(corners);
    add_line_edges(lines);
}

SectionFromSurfaceElementsBuilder::~SectionFromSurfaceElementsBuilder() =
    default;

SectionFromSurfaceElementsBuilder::Result
SectionFromSurfaceElementsBuilder::build_section_with_surface_mesh() {
    return impl_->build(*this);
}
} // namespace detail

ElementsConversion<Section>
convert_surface_elements_into_section(SurfaceMesh<2>& surface,
                                      absl::Span<const index_t> corner_vertices,
                                      absl::Span<const index_t> line_edges) {
    ElementsConversion<Section> result;
    // The builder writes straight into result.model; only the mappings are moved over afterwards.
    detail::SectionFromSurfaceElementsBuilder builder{
        result.model, surface, corner_vertices, line_edges};
    auto built = builder.build_section_with_surface_mesh();
    result.mesh_elements = std::move(built.mesh_elements);
    result.unique_vertices = std::move(built.unique_vertices);
    return result;
}
} // namespace quarn
