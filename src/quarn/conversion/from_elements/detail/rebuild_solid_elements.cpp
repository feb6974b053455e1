#include <quarn/conversion/from_elements/detail/rebuild_solid_elements.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/detail/expect_value.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/split_along_solid_facets.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/model/brep.h>
#include <quarn/model/component_mesh_elements.h>
#include <quarn/model/convert_brep_into_solid.h>
#include <quarn/model/mesh_unique_vertices.h>

namespace quarn {
namespace detail {
namespace {
// Two local vertices of one polyhedron joined by an edge of its facets.
struct LocalEdge {
    index_t polyhedron;
    local_index_t v0;
    local_index_t v1;
};

// An element to list, held by the polyhedron it is listed from, with the
// initial element it stands for.
template <typename Reference>
struct Listed {
    MeshElement initial;
    Reference reference;
};

// Lists the elements of a rebuild on its own copy of the merged solid.
//
// Elements are held by a polyhedron (a local vertex, two local vertices, a
// local facet) until the cut is done: a cut solid vertex in a corner, line
// edge or facet thereby takes the copy on the side of the polyhedron the
// element is listed from. The corners and line edges on a cut are then
// listed again with the copies of the other sides, so that each side keeps
// the corners and lines it had.
class SolidElementsLister {
public:
    SolidElementsLister(const BRep& initial, const BRepSolid& merged)
        : initial_(initial), merged_(merged), solid_(merged.solid->clone()),
          builder_(SolidMeshBuilder<3>::create(*solid_)) {}

    RebuildSolidElements list(const std::vector<BlockFacets>& block_facets,
                              const std::vector<uuid>& unconformal_surfaces) {
        const absl::flat_hash_set<uuid> unconformal(
            unconformal_surfaces.begin(), unconformal_surfaces.end());
        list_corners();
        list_line_edges();
        list_surfaces(unconformal);
        for (const auto& [block, facets] : block_facets) {
            for (const auto& facet : facets) {
                extra_facets_.emplace_back(
                    merged_.solid_polyhedra.at(
                        MeshElement{block, facet.polyhedron_id}),
                    facet.facet_id);
            }
        }
        RebuildSolidElements result;
        result.unique_vertices = merged_.unique_vertices;
        if (!cut_facets_.empty()) {
            // The element lists follow every move of a polyhedron vertex:
            // they are built once the cut is over.
            split_ = SplitAlongSolidFacets<3>{*solid_, *builder_}
                         .split_solid_along_facets(cut_facets_);
            result.unique_vertices.resize(solid_->nb_vertices());
            for (const auto& [vertex, copies] : split_.in2out_map()) {
                for (const auto copy : copies) {
                    result.unique_vertices[copy] =
                        result.unique_vertices[vertex];
                }
            }
        }
        solid_->enable_edges();
        solid_->enable_facets();
        resolve(result);
        result.solid = std::move(solid_);
        return result;
    }

private:
    index_t solid_vertex(index_t unique_vertex, const char* component,
                         const uuid& id) const {
        const auto it = merged_.solid_vertices.find(unique_vertex);
        if (it == merged_.solid_vertices.end()) {
            throw std::out_of_range(concat(
                "[BRepTopologyRebuilder] A vertex of ", component, " ", id,
                " lies on no block (unique vertex ", unique_vertex, ")"));
        }
        return it->second;
    }

    void list_corners() {
        for (const auto& corner : initial_.corners()) {
            const auto id = corner.component_id();
            for (index_t v = 0; v < corner.mesh().nb_vertices(); ++v) {
                const auto vertex = solid_vertex(
                    initial_.unique_vertex({id, v}), "Corner", corner.id());
                // A merged solid vertex is used by a block polyhedron.
                corners_.push_back(
                    {{corner.id(), v},
                     solid_->polyhedra_around_vertex(vertex).front()});
            }
        }
    }

    // Tells whether local vertices v0 and v1 follow each other in a facet
    // of `polyhedron` (two vertices of a hexahedron may share it without
    // an edge).
    bool is_polyhedron_edge(index_t polyhedron, local_index_t v0,
                            local_index_t v1) const {
        const auto nb_facets = solid_->nb_polyhedron_facets(polyhedron);
        for (index_t f = 0; f < nb_facets; ++f) {
            const auto locals = solid_->polyhedron_facet_local_vertices(
                {polyhedron, static_cast<local_index_t>(f)});
            for (std::size_t k = 0; k < locals.size(); ++k) {
                const auto a = locals[k];
                const auto b = locals[(k + 1) % locals.size()];
                if ((a == v0 && b == v1) || (a == v1 && b == v0)) {
                    return true;
                }
            }
        }
        return false;
    }

    void list_line_edges() {
        for (const auto& line : initial_.lines()) {
            const auto& mesh = line.mesh();
            for (index_t e = 0; e < mesh.nb_edges(); ++e) {
                const auto ends = edge_unique_vertices(initial_, line, e);
                const auto s0 = solid_vertex(ends[0], "Line", line.id());
                const auto s1 = solid_vertex(ends[1], "Line", line.id());
                std::optional<LocalEdge> found;
                for (const auto& around : solid_->polyhedra_around_vertex(s0)) {
                    const auto p = around.polyhedron_id;
                    const auto other = solid_->vertex_in_polyhedron(p, s1);
                    if (other &&
                        is_polyhedron_edge(p, around.vertex_id, *other)) {
                        found = LocalEdge{p, around.vertex_id, *other};
                        break;
                    }
                }
                if (!found) {
                    throw QuarnConversionModelException(
                        mesh.point(mesh.edge_vertices(e)[0]),
                        ExceptionKind::INVALID_INPUT,
                        concat("[BRepTopologyRebuilder::Impl::line_edges] "
                               "Should have found an edge in the solid "
                               "corresponding to the line edge. (Line ",
                               line.id(), ", edge ", e, ")"));
                }
                lines_.push_back({{line.id(), e}, *found});
            }
        }
    }

    // Surfaces between two blocks or inside one: the solid has no
    // adjacency across them (each block mesh was copied alone, and a block
    // mesh is cut along its internal surfaces), which the cut and the
    // block building need to tell the sides apart.
    absl::flat_hash_set<uuid> two_sided_surfaces() const {
        absl::flat_hash_set<uuid> two_sided;
        for (const auto& block : initial_.blocks()) {
            for (const auto& surface : initial_.internal_surfaces(block)) {
                two_sided.insert(surface.id());
            }
        }
        for (const auto& surface : initial_.surfaces()) {
            if (initial_.nb_incidences(surface.id()) > 1) {
                two_sided.insert(surface.id());
            }
        }
        return two_sided;
    }

    void list_surfaces(const absl::flat_hash_set<uuid>& unconformal) {
        const auto two_sided = two_sided_surfaces();
        for (const auto& surface : initial_.surfaces()) {
            const bool cut = unconformal.contains(surface.id());
            const auto nb_polygons = surface.mesh().nb_polygons();
            for (index_t p = 0; p < nb_polygons; ++p) {
                const MeshElement polygon{surface.id(), p};
                if (!two_sided.contains(surface.id())) {
                    const auto facet = solid_facet(surface, p);
                    facets_.push_back({polygon, facet});
                    if (cut) {
                        cut_facets_.push_back(facet);
                    }
                    continue;
                }
                const auto sides = reattach_sides(surface, p);
                facets_.push_back({polygon, sides[0]});
                if (cut) {
                    // Each side becomes a surface of its own.
                    facets_.push_back({polygon, sides[1]});
                    cut_facets_.push_back(sides[0]);
                }
            }
        }
    }

    PolyhedronFacet solid_facet(const Surface<3>& surface, index_t polygon) {
        absl::InlinedVector<index_t, 4> vertices;
        for (const auto unique_vertex :
             polygon_unique_vertices(initial_, surface, polygon)) {
            vertices.push_back(
                solid_vertex(unique_vertex, "Surface", surface.id()));
        }
        const auto facet = solid_->polyhedron_facet_from_vertices(vertices);
        if (!facet) {
            const auto& mesh = surface.mesh();
            throw QuarnConversionModelException(
                mesh.point(mesh.polygon_vertex({polygon, 0})),
                ExceptionKind::INVALID_INPUT,
                concat("[BRepTopologyRebuilder::Impl::solid_facet_from_brep_"
                       "component_mesh_vertices] Should have found a facet "
                       "in the solid corresponding to the given vertices. "
                       "(Surface ",
                       surface.id(), ", polygon ", polygon, ")"));
        }
        return *facet;
    }

    // Makes the two block polyhedra under `polygon` adjacent in the solid
    // and returns their facets.
    std::array<PolyhedronFacet, 2> reattach_sides(const Surface<3>& surface,
                                                  index_t polygon) {
        absl::InlinedVector<PolyhedronFacet, 2> sides;
        index_t nb_found = 0;
        for (const auto& [block, facets] :
             block_component_mesh_polygons(initial_, surface, polygon)) {
            nb_found += static_cast<index_t>(facets.size());
            for (const auto& facet : facets) {
                sides.emplace_back(merged_.solid_polyhedra.at(
                                       MeshElement{block, facet.polyhedron_id}),
                                   facet.facet_id);
            }
        }
        if (nb_found != 2) {
            const auto& mesh = surface.mesh();
            throw QuarnConversionModelException(
                mesh.point(mesh.polygon_vertex({polygon, 0})),
                ExceptionKind::INVALID_INPUT,
                concat("[solid_facets_to_explicit] Should have found 2 facets "
                       "to reattach in solid, not ",
                       nb_found));
        }
        builder_->set_polyhedron_adjacent(sides[0], sides[1].polyhedron_id);
        builder_->set_polyhedron_adjacent(sides[1], sides[0].polyhedron_id);
        return {sides[0], sides[1]};
    }

    // Returns the vertices standing for the same merged vertex as
    // `vertex`: the vertex the cut copied and all its copies.
    absl::InlinedVector<index_t, 2> copies_of(index_t vertex) const {
        auto original = vertex;
        if (split_.has_mapping_output(vertex)) {
            original = split_.out2in(vertex).front();
        }
        absl::InlinedVector<index_t, 2> family{original};
        if (split_.has_mapping_input(original)) {
            const auto& copies = split_.in2out(original);
            family.insert(family.end(), copies.begin(), copies.end());
        }
        return family;
    }

    void resolve(RebuildSolidElements& result) const {
        const auto list = [](std::vector<index_t>& elements,
                             GenericMapping<MeshElement, index_t>& mapping,
                             const MeshElement& initial, index_t element) {
            elements.push_back(element);
            mapping.map(initial, element);
        };
        for (const auto& corner : corners_) {
            for (const auto copy :
                 copies_of(solid_->polyhedron_vertex(corner.reference))) {
                list(result.corners, result.corner_vertices, corner.initial,
                     copy);
            }
        }
        const auto& edges = solid_->edges();
        for (const auto& line : lines_) {
            const auto& edge = line.reference;
            const auto a =
                solid_->polyhedron_vertex({edge.polyhedron, edge.v0});
            const auto b =
                solid_->polyhedron_vertex({edge.polyhedron, edge.v1});
            list(result.lines, result.line_edges, line.initial,
                 expect_value(edges.edge_from_vertices({a, b}),
                              "BRepTopologyRebuilder::list_line_edges",
                              "solid edge on a line edge"));
            for (const auto x : copies_of(a)) {
                for (const auto y : copies_of(b)) {
                    if (x == a && y == b) {
                        continue;
                    }
                    if (const auto copy = edges.edge_from_vertices({x, y})) {
                        list(result.lines, result.line_edges, line.initial,
                             *copy);
                    }
                }
            }
        }
        const auto& facets = solid_->facets();
        const auto facet_index = [this, &facets](const PolyhedronFacet& facet) {
            return expect_value(facets.facet_from_vertices(
                                    solid_->polyhedron_facet_vertices(facet)),
                                "BRepTopologyRebuilder::list_surface_facets",
                                "solid facet on a surface polygon");
        };
        for (const auto& facet : facets_) {
            list(result.surfaces, result.surface_polygons, facet.initial,
                 facet_index(facet.reference));
        }
        for (const auto& facet : extra_facets_) {
            result.surfaces.push_back(facet_index(facet));
        }
    }

    const BRep& initial_;
    const BRepSolid& merged_;
    std::unique_ptr<SolidMesh<3>> solid_;
    std::unique_ptr<SolidMeshBuilder<3>> builder_;
    std::vector<Listed<PolyhedronVertex>> corners_;
    std::vector<Listed<LocalEdge>> lines_;
    std::vector<Listed<PolyhedronFacet>> facets_;
    std::vector<PolyhedronFacet> extra_facets_;
    // One side of every polygon of the surfaces to cut along.
    std::vector<PolyhedronFacet> cut_facets_;
    // Each cut vertex to its copies.
    GenericMapping<index_t> split_;
};
} // namespace

RebuildSolidElements
list_rebuild_solid_elements(const BRep& initial, const BRepSolid& merged,
                            const std::vector<BlockFacets>& block_facets,
                            const std::vector<uuid>& unconformal_surfaces) {
    return SolidElementsLister{initial, merged}.list(block_facets,
                                                     unconformal_surfaces);
}
} // namespace detail
} // namespace quarn
