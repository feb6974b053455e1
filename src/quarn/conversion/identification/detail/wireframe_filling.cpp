/*
 * Fills the wireframe of a corners and lines identifier from the model, resolving every mesh
 * vertex to its unique vertex and skipping edges whose two ends weld to one unique vertex. Corners
 * become wireframe vertices, line edges become wireframe edges bound to their line and edge index,
 * and surface borders and the inventory's boundary edges add edges bound to no line.
 * should_be_corner then judges a wireframe vertex from its edge count and the surfaces around its
 * two edges, and update_wireframe_edges binds line edges again to wireframe edges that must
 * already exist. The inventory must be stored before the calls that read it, which otherwise
 * throw.
 */
#include <quarn/conversion/identification/detail/corners_lines_identifier_impl.h>

#include <algorithm>
#include <any>

#include <quarn/conversion/common/detail/expect_value.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>

namespace quarn {
namespace internal {
namespace {
// These names tag the errors raised by registered_unique_vertex for each caller.
constexpr char ADD_CORNERS[] =
    "CornersLinesIdentifier::add_corners_to_wireframe";
constexpr char ADD_LINE[] = "CornersLinesIdentifier::add_line_to_wireframe";
constexpr char ADD_SURFACES[] =
    "CornersLinesIdentifier::add_surface_boundaries_to_wireframe";

template <typename Model>
const UniqueEdgesInventory&
stored_inventory(const CornersLinesIdentifierImpl<Model>& identifier) {
    // Throws instead of dereferencing an empty inventory.
    if (!identifier.inventory) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::BROKEN_EXPECTATION,
            "[CornersLinesIdentifier] No unique edges inventory is stored");
    }
    return *identifier.inventory;
}

// Adds to the wireframe the polygon edge of `surface` between mesh
// vertices `ends` on unique vertices `uniques`, unless it has zero length
// or is there already.
template <typename Model>
void add_polygon_edge(CornersLinesIdentifierImpl<Model>& identifier,
                      const Surface<Model::dim>& surface,
                      const std::array<index_t, 2>& ends,
                      const std::array<index_t, 2>& uniques) {
    auto& owner = identifier.owner;
    // Zero length means both ends weld to one unique vertex.
    if (uniques[0] == uniques[1] || owner.wireframe_edge_id(uniques)) {
        return;
    }
    const auto& mesh = surface.mesh();
    owner.find_or_create_edge(uniques,
                              {mesh.point(ends[0]), mesh.point(ends[1])});
}

// Walks only edges on the mesh border, those with a polygon on one side; it runs only when
// components are not regrouped.
template <typename Model>
void add_surface_borders(CornersLinesIdentifierImpl<Model>& identifier) {
    const auto& model = identifier.model;
    for (const auto& surface : model.surfaces()) {
        const auto& mesh = surface.mesh();
        const auto id = surface.component_id();
        for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
            for (index_t e = 0; e < mesh.nb_polygon_edges(polygon); ++e) {
                const PolygonEdge edge{polygon, static_cast<local_index_t>(e)};
                if (!mesh.is_edge_on_border(edge)) {
                    continue;
                }
                const auto ends = mesh.polygon_edge_vertices(edge);
                add_polygon_edge(
                    identifier, surface, ends,
                    {registered_unique_vertex(model, id, ends[0], ADD_SURFACES),
                     registered_unique_vertex(model, id, ends[1],
                                              ADD_SURFACES)});
            }
        }
    }
}

bool same_surroundings(const SurfacesAroundEdge& first,
                       const SurfacesAroundEdge& second) {
    return first.size() == second.size() &&
           std::all_of(first.begin(), first.end(),
                       [&second](const auto& entry) {
                           return std::find(second.begin(), second.end(),
                                            entry) != second.end();
                       });
}
} // namespace

template <typename Model>
void add_corners_to_wireframe(CornersLinesIdentifierImpl<Model>& identifier) {
    const auto& model = identifier.model;
    for (const auto& corner : model.corners()) {
        const auto& mesh = corner.mesh();
        // Corners with no vertex or several throw; the point of vertex 0 is attached to the error
        // when there is one.
        if (mesh.nb_vertices() != 1) {
            std::any data;
            if (mesh.nb_vertices() != 0) {
                data = mesh.point(0);
            }
            throw QuarnConversionModelException(
                data, ExceptionKind::INVALID_INPUT,
                "[ModelBuilderFromUniqueVertices::add_corner_to_wireframe] "
                "Manage only one vertex corners");
        }
        const auto id = corner.component_id();
        // The second member of the result is the wireframe vertex, whether found or created.
        const auto vertex =
            identifier.owner
                .find_or_create_vertex(
                    registered_unique_vertex(model, id, 0, ADD_CORNERS),
                    mesh.point(0))
                .second;
        identifier.owner.declare_corner(vertex, corner.id());
    }
}

template <typename Model>
void add_line_to_wireframe(CornersLinesIdentifierImpl<Model>& identifier,
                           const uuid& line_id) {
    const auto& model = identifier.model;
    auto& owner = identifier.owner;
    const auto& line = model.line(line_id);
    const auto& mesh = line.mesh();
    const auto id = line.component_id();
    const auto unique_vertex = [&](index_t vertex) {
        return registered_unique_vertex(model, id, vertex, ADD_LINE);
    };
    for (index_t edge = 0; edge < mesh.nb_edges(); ++edge) {
        const auto& ends = mesh.edge_vertices(edge);
        const std::array<index_t, 2> uniques{unique_vertex(ends[0]),
                                             unique_vertex(ends[1])};
        if (uniques[0] == uniques[1]) {
            // Zero length once welded: no wireframe edge.
            continue;
        }
        const auto wireframe_edge =
            owner
                .find_or_create_edge(uniques,
                                     {mesh.point(ends[0]), mesh.point(ends[1])})
                .second;
        owner.declare_line_edge(wireframe_edge, line_id, edge);
    }
    // The bounding corners must already be wireframe vertices, so add_corners_to_wireframe has to
    // run first: expect_value throws otherwise.
    for (const auto& corner : model.boundaries(line)) {
        const auto u =
            registered_unique_vertex(model, corner.component_id(), 0, ADD_LINE);
        owner.declare_corner(detail::expect_value(owner.wireframe_vertex_id(u),
                                                  ADD_LINE,
                                                  "wireframe vertex of a "
                                                  "corner bounding a line"),
                             corner.id());
    }
    // When components are regrouped, free line ends get no corner here.
    if (identifier.regroup_components) {
        return;
    }
    for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
        // A line vertex on exactly one edge is a line end: it gets a corner unless one is already
        // there.
        if (mesh.edges_around_vertex(vertex).size() == 1) {
            owner.find_or_create_corner(unique_vertex(vertex),
                                        mesh.point(vertex));
        }
    }
}

template <typename Model>
void add_surface_boundaries_to_wireframe(
    CornersLinesIdentifierImpl<Model>& identifier) {
    // Inventory boundary edges are added in both modes; mesh borders only without regrouping.
    if (!identifier.regroup_components) {
        add_surface_borders(identifier);
    }
    const auto& model = identifier.model;
    const auto& inventory = stored_inventory(identifier);
    for (index_t edge = 0; edge < inventory.nb_edges(); ++edge) {
        if (!inventory.is_boundary_edge(edge, model)) {
            continue;
        }
        // The first polygon edge listed stands for the whole unique edge: its surface and mesh
        // vertices give the points and unique vertices.
        const auto first = inventory.polygon_edges(edge).front();
        const auto& surface = model.surface(inventory.surface(first.surface));
        const auto ends =
            surface.mesh().polygon_edge_vertices(first.polygon_edge);
        const auto id = surface.component_id();
        add_polygon_edge(
            identifier, surface, ends,
            {registered_unique_vertex(model, id, ends[0], ADD_SURFACES),
             registered_unique_vertex(model, id, ends[1], ADD_SURFACES)});
    }
}

template <typename Model>
SurfacesAroundEdge
surfaces_around_edge(const CornersLinesIdentifierImpl<Model>& identifier,
                     index_t wireframe_edge) {
    const auto& owner = identifier.owner;
    const auto& ends = owner.wireframe().edge_vertices(wireframe_edge);
    // Wireframe vertices lead back to the unique vertices of the support mesh, which both sources
    // of surroundings are keyed by.
    const std::array<index_t, 2> uniques{owner.support_mesh_vertex_id(ends[0]),
                                         owner.support_mesh_vertex_id(ends[1])};
    // Either recomputed from the surface meshes or read from the stored inventory, which throws
    // when none is stored.
    if (identifier.surroundings_from_meshes) {
        return surfaces_around_unique_edge(identifier.model, uniques);
    }
    return stored_inventory(identifier).surfaces_around(uniques);
}

template <typename Model>
bool should_be_corner(const CornersLinesIdentifierImpl<Model>& identifier,
                      index_t wireframe_vertex) {
    const auto& owner = identifier.owner;
    const auto& around =
        owner.wireframe().edges_around_vertex(wireframe_vertex);
    // A vertex with other than two edge ends, or whose two ends belong to one edge that closes on
    // itself, is always a corner.
    if (around.size() != 2 || around[0].edge_id == around[1].edge_id) {
        return true;
    }
    const auto first = surfaces_around_edge(identifier, around[0].edge_id);
    const auto second = surfaces_around_edge(identifier, around[1].edge_id);
    // Surfaces S1 and S2 around one edge but only S1 around the other make a corner; the same set
    // in any order does not.
    if (!first.empty() || !second.empty()) {
        return !same_surroundings(first, second);
    }
    // A free line touching a surface there.
    return identifier.model.has_component_mesh_vertices(
        owner.support_mesh_vertex_id(wireframe_vertex),
        Surface<Model::dim>::component_type_static());
}

template <typename Model>
void update_wireframe_edges(CornersLinesIdentifierImpl<Model>& identifier,
                            const uuid& line_id) {
    const auto& model = identifier.model;
    auto& owner = identifier.owner;
    const auto& line = model.line(line_id);
    const auto& mesh = line.mesh();
    const auto id = line.component_id();
    for (index_t edge = 0; edge < mesh.nb_edges(); ++edge) {
        const auto& ends = mesh.edge_vertices(edge);
        const std::array<index_t, 2> uniques{
            registered_unique_vertex(model, id, ends[0],
                                     "CornersLinesIdentifier::update_"
                                     "wireframe_edges"),
            registered_unique_vertex(model, id, ends[1],
                                     "CornersLinesIdentifier::update_"
                                     "wireframe_edges")};
        if (uniques[0] == uniques[1]) {
            continue;
        }
        // The edge must exist from the earlier filling; a missing one throws with the barycenter
        // of the line edge.
        const auto wireframe_edge = owner.wireframe_edge_id(uniques);
        if (!wireframe_edge) {
            throw QuarnConversionModelException(
                mesh.edge_barycenter(edge), ExceptionKind::BROKEN_EXPECTATION,
                "[ModelBuilderFromUniqueVertices::update_wireframe_edges] "
                "Wireframe edge index should be found");
        }
        owner.declare_line_edge(*wireframe_edge, line_id, edge);
    }
}

template <typename Model>
const UniqueEdgesInventory& stored_unique_edges_inventory(
    const CornersLinesIdentifierImpl<Model>& identifier) {
    // Same check as the internal accessor: throws when no inventory is stored.
    return stored_inventory(identifier);
}

// Instantiates all seven functions for one model type.
#define QUARN_INSTANTIATE_WIREFRAME_FILLING(Model)                             \
    template void add_corners_to_wireframe(                                    \
        CornersLinesIdentifierImpl<Model>&);                                   \
    template void add_line_to_wireframe(CornersLinesIdentifierImpl<Model>&,    \
                                        const uuid&);                          \
    template void add_surface_boundaries_to_wireframe(                         \
        CornersLinesIdentifierImpl<Model>&);                                   \
    template SurfacesAroundEdge surfaces_around_edge(                          \
        const CornersLinesIdentifierImpl<Model>&, index_t);                    \
    template bool should_be_corner(const CornersLinesIdentifierImpl<Model>&,   \
                                   index_t);                                   \
    template void update_wireframe_edges(CornersLinesIdentifierImpl<Model>&,   \
                                         const uuid&);                         \
    template const UniqueEdgesInventory& stored_unique_edges_inventory(        \
        const CornersLinesIdentifierImpl<Model>&)

// Section and BRep are the two model types instantiated here.
QUARN_INSTANTIATE_WIREFRAME_FILLING(Section);
QUARN_INSTANTIATE_WIREFRAME_FILLING(BRep);
} // namespace internal
} // namespace quarn
