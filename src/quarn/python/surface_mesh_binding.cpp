/*
 * Binds the 2D and 3D surface meshes, their polygonal and triangulated subclasses, and one builder
 * class per dimension that serves both kinds, also exported under the two kind-specific builder
 * names. Whole-mesh queries return numpy arrays: polygon lists as (vertices, offsets), triangles
 * as (n, 3) rows, adjacencies in polygon-edge order. create_polygons accepts either a rectangular
 * array or a flat array with offsets and validates every index and polygon size before its first
 * create call. Edge queries go through the surface's edge list, which must be enabled first.
 */
#include <quarn/python/mesh_binding_helpers.h>

#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/python/platform_bindings.h>

namespace quarn {
namespace python {
namespace {
// The editor type used by every builder binding in this file.
template <index_t dimension>
using SurfaceEditor =
    MeshEditor<SurfaceMesh<dimension>, SurfaceMeshBuilder<dimension>>;

// Returns (vertices, offsets): polygon p has the vertices
// vertices[offsets[p]:offsets[p + 1]].
template <index_t dimension>
py::tuple polygons_array(const SurfaceMesh<dimension>& mesh) {
    // One callback gives each polygon's vertex count, the other its vertices, and together they
    // build the flat array and its n + 1 offsets.
    return vertex_lists(
        mesh.nb_polygons(),
        [&mesh](index_t polygon) { return mesh.nb_polygon_vertices(polygon); },
        [&mesh](index_t polygon) { return mesh.polygon_vertices(polygon); });
}

// Returns the (n, 3) array of the triangles; ValueError when a polygon is
// not a triangle.
template <index_t dimension>
py::array_t<index_t> triangles_array(const SurfaceMesh<dimension>& mesh) {
    // Three vertices per row; a polygon of another size raises ValueError naming it with these
    // singular and plural words.
    return fixed_size_array(
        mesh.nb_polygons(), 3, "polygon", "polygons",
        [&mesh](index_t polygon) { return mesh.polygon_vertices(polygon); });
}

// Returns, for every polygon edge in the order of polygons(), the adjacent
// polygon or NO_ID on the border.
template <index_t dimension>
py::array_t<index_t>
polygon_adjacents_array(const SurfaceMesh<dimension>& mesh) {
    // One slot per polygon edge; polygons of 3 and 4 edges give offsets [0, 3, 7]. Only the values
    // are returned, the offsets stay local.
    const auto offsets =
        list_offsets(mesh.nb_polygons(), [&mesh](index_t polygon) {
            return mesh.nb_polygon_edges(polygon);
        });
    // Each callback writes polygon p's slice; a border edge has no adjacent and is written as
    // NO_ID.
    return list_values(offsets, [&mesh](index_t polygon, index_t* target) {
        const auto nb_edges = mesh.nb_polygon_edges(polygon);
        for (index_t edge = 0; edge < nb_edges; ++edge) {
            target[edge] = mesh.polygon_adjacent(
                                   {polygon, static_cast<local_index_t>(edge)})
                               .value_or(NO_ID);
        }
    });
}

// Returns the edge-list index of every vertex pair of an (n, 2) array;
// ValueError naming the row when no polygon edge joins a pair.
template <index_t dimension>
py::array_t<index_t> edges_from_vertices(const SurfaceMesh<dimension>& mesh,
                                         py::handle source) {
    // Read through the edge list, which must be enabled.
    const auto& edges = mesh.edges();
    const auto pairs = read_indices(source, 2, "pairs");
    // Range check first, so the lookup only sees existing vertices.
    check_index_range(pairs, mesh.nb_vertices(), "pairs", "vertices");
    // Flat result, one edge index per input pair.
    auto result = new_index_array(pairs.nb_rows(), 0);
    auto* target = result.mutable_data();
    for (std::size_t row = 0; row < pairs.nb_rows(); ++row) {
        const auto* vertices = pairs.row(row);
        const auto edge = edges.edge_from_vertices({vertices[0], vertices[1]});
        // The first unmatched pair throws with its row and both vertices; the mesh is only read,
        // so nothing changes.
        if (!edge) {
            throw py::value_error("pairs[" + std::to_string(row) +
                                  "]: no polygon edge joins vertices " +
                                  std::to_string(vertices[0]) + " and " +
                                  std::to_string(vertices[1]));
        }
        target[row] = *edge;
    }
    return result;
}

// Creates the polygons of `source` (rows of an (n, k) array, or a flat
// array cut by `offsets`, n + 1 increasing positions from 0) after
// checking every index and polygon size; returns the first new polygon.
template <index_t dimension>
index_t create_polygons(const SurfaceEditor<dimension>& editor,
                        py::handle source, py::handle offsets_source) {
    auto& mesh = editor.mesh();
    // Decides whether only 3-vertex polygons are accepted: true exactly when the mesh is a
    // triangulated surface.
    const bool triangles_only =
        dynamic_cast<const TriangulatedSurface<dimension>*>(&mesh) != nullptr;
    // Count before creation, returned as the first new polygon.
    const auto first = mesh.nb_polygons();
    // No offsets means the rectangular form; the flat form starts after this branch.
    if (offsets_source.is_none()) {
        // A source that cannot become an array, or a 1-D one, falls back to width 3, and
        // read_indices then judges its shape.
        const auto as_array = py::array::ensure(source);
        const auto width =
            as_array && as_array.ndim() == 2 ? as_array.shape(1) : 3;
        // Refused before anything is read: an (n, 4) array for a triangulated surface, or a width
        // below 3 or above 255 for any surface.
        if (width < 3 || width > 255 || (triangles_only && width != 3)) {
            throw py::value_error("polygons of " + std::to_string(width) +
                                  " vertices cannot " + "be created in a " +
                                  mesh.type_name().get());
        }
        // Range check of every row precedes the first create_polygon, so a bad row leaves the mesh
        // unchanged.
        const auto polygons = read_indices(source, width, "polygons");
        check_index_range(polygons, mesh.nb_vertices(), "polygons", "vertices");
        for (std::size_t polygon = 0; polygon < polygons.nb_rows(); ++polygon) {
            // Each row becomes a span of `width` indices.
            editor.builder().create_polygon(
                {polygons.row(polygon), static_cast<std::size_t>(width)});
        }
        return first;
    }
    // Width 0 reads both arrays as flat sequences.
    const auto vertices = read_indices(source, 0, "vertices");
    const auto offsets = read_indices(offsets_source, 0, "offsets");
    // Every vertex index is checked against the mesh before the offsets are even validated.
    check_index_range(vertices, mesh.nb_vertices(), "vertices", "vertices");
    const auto* starts = offsets.data();
    // The offsets must be non-empty, begin at 0 and end at the vertex count; e.g. 7 vertices with
    // offsets [0, 3, 7] make a triangle then a quadrilateral.
    if (offsets.size() == 0 || starts[0] != 0 ||
        starts[offsets.size() - 1] != vertices.size()) {
        throw py::value_error("offsets must start at 0 and end at the number "
                              "of vertices given (" +
                              std::to_string(vertices.size()) + ")");
    }
    // Validates all sizes before creating anything. A decreasing pair gives size 0 here so it
    // fails the test, and the message shows the signed difference, e.g. offsets [0, 5, 3] report
    // polygon 1 with -2 vertices.
    for (std::size_t polygon = 0; polygon + 1 < offsets.size(); ++polygon) {
        const auto size = starts[polygon + 1] >= starts[polygon]
                              ? starts[polygon + 1] - starts[polygon]
                              : 0;
        if (size < 3 || size > 255 || (triangles_only && size != 3)) {
            throw py::value_error(
                "polygon " + std::to_string(polygon) + " would have " +
                std::to_string(static_cast<long long>(starts[polygon + 1]) -
                               starts[polygon]) +
                " vertices, which a " + mesh.type_name().get() +
                " does not take");
        }
    }
    // Runs only once every size passed, so each subtraction here is non-negative. Offsets [0] with
    // no vertex create nothing and return the current count.
    for (std::size_t polygon = 0; polygon + 1 < offsets.size(); ++polygon) {
        editor.builder().create_polygon(
            {vertices.data() + starts[polygon],
             std::size_t{starts[polygon + 1] - starts[polygon]}});
    }
    return first;
}

template <index_t dimension>
void bind_surface_mesh(py::module_& module) {
    using Mesh = SurfaceMesh<dimension>;
    const auto suffix = std::to_string(dimension) + "D";
    py::class_<Mesh, VertexSet, std::unique_ptr<Mesh>> mesh(
        module, ("SurfaceMesh" + suffix).c_str(),
        "Polygons on vertices with points.");
    // The docstring says the base create returns a polygonal surface.
    mesh.def_static("create", py::overload_cast<>(&Mesh::create),
                    "Returns a new empty polygonal surface.")
        .def("clone", &Mesh::clone)
        .def("nb_polygons", &Mesh::nb_polygons)
        .def("nb_polygon_vertices", &Mesh::nb_polygon_vertices,
             py::arg("polygon"))
        .def(
            "polygon_vertices",
            [](const Mesh& surface, index_t polygon) {
                // Copies the vertex span into a vector, returned to Python as a list.
                const auto vertices = surface.polygon_vertices(polygon);
                return std::vector<index_t>(vertices.begin(), vertices.end());
            },
            py::arg("polygon"))
        .def(
            "polygon_adjacent",
            [](const Mesh& surface, index_t polygon, local_index_t edge) {
                // An optional index, None in Python when the edge is on the border.
                return surface.polygon_adjacent({polygon, edge});
            },
            py::arg("polygon"), py::arg("edge"),
            "Returns the polygon across a polygon edge, None on the border.")
        .def("polygons", &polygons_array<dimension>,
             "Returns (vertices, offsets), two uint32 arrays: polygon p has "
             "the vertices vertices[offsets[p]:offsets[p + 1]].")
        .def("triangles", &triangles_array<dimension>,
             "Returns the (n, 3) uint32 array of the triangles; ValueError "
             "when a polygon is not a triangle.")
        .def("polygon_adjacents", &polygon_adjacents_array<dimension>,
             "Returns, for every polygon edge in the order of polygons()[0], "
             "the polygon across it or NO_ID on the border.")
        .def("polygon_area", &Mesh::polygon_area, py::arg("polygon"))
        .def("polygon_barycenter", &Mesh::polygon_barycenter,
             py::arg("polygon"))
        .def("is_vertex_on_border", &Mesh::is_vertex_on_border,
             py::arg("vertex"))
        .def("polygon_attribute_manager", &Mesh::polygon_attribute_manager,
             py::return_value_policy::reference_internal)
        .def("are_edges_enabled", &Mesh::are_edges_enabled)
        .def("enable_edges", &Mesh::enable_edges,
             "Builds the edge list (one edge per vertex pair joined by a "
             "polygon edge, numbered by first appearance); it then follows "
             "every change.")
        .def("nb_edges",
             [](const Mesh& surface) { return surface.edges().nb_edges(); })
        .def(
            "edges",
            [](const Mesh& surface) {
                return edge_pairs_array(surface.edges(),
                                        surface.edges().nb_edges());
            },
            "Returns the edge list as an (n, 2) uint32 array; the list must "
            "be enabled.")
        .def(
            "edge_from_vertices",
            [](const Mesh& surface, index_t v0, index_t v1) {
                return surface.edges().edge_from_vertices({v0, v1});
            },
            py::arg("v0"), py::arg("v1"),
            "Returns the edge joining two vertices, None when none does.")
        .def("edges_from_vertices", &edges_from_vertices<dimension>,
             py::arg("pairs"),
             "Returns the edge of every row of an (n, 2) array of vertex "
             "pairs, as a uint32 array.")
        .def(
            "edge_attribute_manager",
            [](const Mesh& surface) -> AttributeManager& {
                return surface.edges().edge_attribute_manager();
            },
            py::return_value_policy::reference_internal)
        .def("__repr__", [](const Mesh& surface) {
            return mesh_repr(surface,
                             concat(", ", surface.nb_polygons(), " polygons"));
        });
    def_point_methods<dimension>(mesh);
    // Normals are bound only for 3D surfaces.
    if constexpr (dimension == 3) {
        mesh.def(
            "polygon_normal",
            [](const Mesh& surface, index_t polygon) -> py::object {
                // An empty optional returns None; otherwise the three components become a tuple.
                if (const auto normal = surface.polygon_normal(polygon)) {
                    return py::make_tuple(normal->value(0), normal->value(1),
                                          normal->value(2));
                }
                return py::none();
            },
            py::arg("polygon"));
    }

    using Polygonal = PolygonalSurface<dimension>;
    // Subclasses add only their own create and clone; queries come from SurfaceMesh.
    py::class_<Polygonal, Mesh, std::unique_ptr<Polygonal>>(
        module, ("PolygonalSurface" + suffix).c_str(),
        "A surface mesh whose polygons have 3 to 255 vertices.")
        .def_static("create", py::overload_cast<>(&Polygonal::create))
        .def("clone", &Polygonal::clone);
    using Triangulated = TriangulatedSurface<dimension>;
    py::class_<Triangulated, Mesh, std::unique_ptr<Triangulated>>(
        module, ("TriangulatedSurface" + suffix).c_str(),
        "A surface mesh of triangles only.")
        .def_static("create", py::overload_cast<>(&Triangulated::create))
        .def("clone", &Triangulated::clone);

    using Editor = SurfaceEditor<dimension>;
    // The name is kept in a variable so its c_str stays valid during bind_editor.
    const auto builder_name = "SurfaceMeshBuilder" + suffix;
    auto editor = bind_editor<Editor, Mesh>(
        module, builder_name.c_str(),
        "Edits a surface mesh of either kind; a triangulated surface refuses "
        "other polygons than triangles.");
    // Point edits go onto the same editor class that receives the polygon edits below.
    def_point_builder_methods<dimension>(editor);
    editor
        .def(
            "create_polygon",
            [](const Editor& surface, const std::vector<index_t>& vertices) {
                return surface.builder().create_polygon(vertices);
            },
            py::arg("vertices"))
        .def("create_polygons", &create_polygons<dimension>,
             py::arg("polygons"), py::arg("offsets") = py::none(),
             "Creates polygons from an (n, k) array of vertex indices, or "
             "from a flat array cut by offsets (n + 1 positions from 0), and "
             "returns the index of the first; every index and size is "
             "checked before anything is created.")
        .def(
            "create_triangles",
            [](const Editor& surface, py::handle triangles) {
                // Requires an (n, 3) array; an empty sequence creates nothing and returns the
                // current count.
                const auto rows = read_indices(triangles, 3, "triangles");
                // All rows are range-checked before the first create_polygon.
                check_index_range(rows, surface.mesh().nb_vertices(),
                                  "triangles", "vertices");
                const auto first = surface.mesh().nb_polygons();
                for (std::size_t row = 0; row < rows.nb_rows(); ++row) {
                    surface.builder().create_polygon({rows.row(row), 3});
                }
                return first;
            },
            py::arg("triangles"),
            "Creates one triangle per row of an (n, 3) array and returns the "
            "index of the first; every index is checked first.")
        .def(
            "set_polygon_vertex",
            [](const Editor& surface, index_t polygon, local_index_t local,
               index_t vertex) {
                // A polygon vertex is addressed by the pair (polygon, local position).
                surface.builder().set_polygon_vertex({polygon, local}, vertex);
            },
            py::arg("polygon"), py::arg("local_vertex"), py::arg("vertex"))
        .def(
            "set_polygon_adjacent",
            [](const Editor& surface, index_t polygon, local_index_t edge,
               index_t adjacent) {
                // A polygon edge is addressed by the pair (polygon, local edge).
                surface.builder().set_polygon_adjacent({polygon, edge},
                                                       adjacent);
            },
            py::arg("polygon"), py::arg("edge"), py::arg("adjacent"))
        .def(
            "unset_polygon_adjacent",
            [](const Editor& surface, index_t polygon, local_index_t edge) {
                surface.builder().unset_polygon_adjacent({polygon, edge});
            },
            py::arg("polygon"), py::arg("edge"))
        .def(
            "compute_polygon_adjacencies",
            [](const Editor& surface) {
                surface.builder().compute_polygon_adjacencies();
            },
            "Recomputes every adjacency from the vertices.")
        .def(
            "reverse_polygon",
            [](const Editor& surface, index_t polygon) {
                surface.builder().reverse_polygon(polygon);
            },
            py::arg("polygon"))
        .def(
            "delete_polygons",
            [](const Editor& surface, py::handle flags) {
                // read_flags demands one flag per current polygon; the builder's old-to-new
                // mapping is copied to a uint32 array.
                return index_array(surface.builder().delete_polygons(read_flags(
                    flags, surface.mesh().nb_polygons(), "to_delete")));
            },
            py::arg("to_delete"),
            "Deletes the flagged polygons; returns, for every old polygon, "
            "its new index or NO_ID.");
    // Both names refer to the same Python class as SurfaceMeshBuilder of this dimension.
    module.attr(("PolygonalSurfaceBuilder" + suffix).c_str()) = editor;
    module.attr(("TriangulatedSurfaceBuilder" + suffix).c_str()) = editor;
}
} // namespace

void bind_surface_meshes(py::module_& module) {
    // Each dimension registers its own class set; the 2D and 3D names differ only by suffix.
    bind_surface_mesh<2>(module);
    bind_surface_mesh<3>(module);
}
} // namespace python
} // namespace quarn
