/*
 * Binds the 3D solid mesh, its tetrahedral and polyhedral subclasses, and one builder class shared
 * by both kinds, whose alternative builder names are aliases of the same class object. Queries
 * over every polyhedron or facet return numpy arrays, either (n, 4) rows or (values, offsets)
 * pairs. Edge and facet queries go through the solid's edge and facet lists, which the docstrings
 * say must be enabled first. The batch functions read and check whole arrays (indices in range, no
 * repeated vertex, each vertex set found) before creating or returning anything.
 */
#include <quarn/python/mesh_binding_helpers.h>

#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>
#include <quarn/python/platform_bindings.h>

namespace quarn {
namespace python {
namespace {
using Solid = SolidMesh<3>;
using SolidEditor = MeshEditor<Solid, SolidMeshBuilder<3>>;

// Four vertices per row; the singular and plural names go into the error raised when a polyhedron
// has another count.
py::array_t<index_t> tetrahedra_array(const Solid& solid) {
    return fixed_size_array(solid.nb_polyhedra(), 4, "polyhedron", "polyhedra",
                            [&solid](index_t polyhedron) {
                                return solid.polyhedron_vertices(polyhedron);
                            });
}

// Returns the facet-list index of every row of an (n, k) array of vertex
// sets; ValueError naming the row when no facet has that vertex set.
py::array_t<index_t> facets_from_vertices(const Solid& solid,
                                          py::handle source) {
    const auto& facets = solid.facets();
    // py::array::ensure yields a false handle when the source cannot become an array, and a 1-D or
    // empty input has no second axis; both cases fall back to width 3.
    const auto as_array = py::array::ensure(source);
    // The row width comes from the array itself, so one call may look up facets of any size k,
    // e.g. a (2, 4) array looks up two quadrilateral facets.
    const auto width = as_array && as_array.ndim() == 2 ? as_array.shape(1) : 3;
    const auto rows = read_indices(source, width, "facets");
    // Range check first, so the facet lookup below only sees existing vertices.
    check_index_range(rows, solid.nb_vertices(), "facets", "vertices");
    // Width 0 asks for a flat result: one facet index per input row.
    auto result = new_index_array(rows.nb_rows(), 0);
    auto* target = result.mutable_data();
    for (std::size_t row = 0; row < rows.nb_rows(); ++row) {
        // Builds a span of `width` indices from the row pointer.
        const auto facet = facets.facet_from_vertices(
            {rows.row(row), static_cast<std::size_t>(width)});
        // A missing facet throws at its row; nothing is modified, since the function only reads
        // the mesh.
        if (!facet) {
            throw py::value_error("facets[" + std::to_string(row) +
                                  "]: no polyhedron facet has these vertices");
        }
        target[row] = *facet;
    }
    return result;
}

// Creates one tetrahedron per row of an (n, 4) array, after checking that
// every index exists and no row repeats a vertex; returns the first new
// polyhedron. A polyhedral solid gets them as polyhedra with the facets of
// the tetrahedral convention.
index_t create_tetrahedra(const SolidEditor& editor, py::handle source) {
    // Width 4 requires an (n, 4) array.
    const auto rows = read_indices(source, 4, "tetrahedra");
    check_index_range(rows, editor.mesh().nb_vertices(), "tetrahedra",
                      "vertices");
    // First pass over every row before any creation: the six vertex pairs are compared, so a row
    // [5, 7, 5, 9] throws "tetrahedra[row] repeats vertex 5" and the mesh stays as it was.
    for (std::size_t row = 0; row < rows.nb_rows(); ++row) {
        const auto* vertices = rows.row(row);
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                if (vertices[a] == vertices[b]) {
                    throw py::value_error("tetrahedra[" + std::to_string(row) +
                                          "] repeats vertex " +
                                          std::to_string(vertices[a]));
                }
            }
        }
    }
    // Count before creation, returned to the caller as the first new polyhedron.
    const auto first = editor.mesh().nb_polyhedra();
    // Null when the builder is not a tetrahedral builder; that decides between create_tetrahedron
    // and a generic polyhedron below.
    auto* tetrahedral =
        dynamic_cast<TetrahedralSolidBuilder<3>*>(&editor.builder());
    // Local positions into each row's four vertices: facet k lists the three vertices other than
    // vertex k, e.g. facet 0 is {1, 2, 3}.
    const std::vector<std::vector<local_index_t>> facets{
        {1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
    for (std::size_t row = 0; row < rows.nb_rows(); ++row) {
        const auto* vertices = rows.row(row);
        if (tetrahedral != nullptr) {
            tetrahedral->create_tetrahedron(
                {vertices[0], vertices[1], vertices[2], vertices[3]});
        } else {
            // The generic path passes the four row indices together with the fixed facet table
            // above.
            editor.builder().create_polyhedron({vertices, 4}, facets);
        }
    }
    return first;
}
} // namespace

// SolidMesh3D is registered before its two subclasses, and VertexSet must already exist as its
// base.
void bind_solid_meshes(py::module_& module) {
    py::class_<Solid, VertexSet, std::unique_ptr<Solid>> solid(
        module, "SolidMesh3D", "Polyhedra of space.");
    solid
        .def_static("create", py::overload_cast<>(&Solid::create),
                    "Returns a new empty polyhedral solid.")
        .def("clone", &Solid::clone)
        .def("nb_polyhedra", &Solid::nb_polyhedra)
        .def("nb_polyhedron_vertices", &Solid::nb_polyhedron_vertices,
             py::arg("polyhedron"))
        .def(
            "polyhedron_vertices",
            [](const Solid& mesh, index_t polyhedron) {
                // Copies the vertex span into a vector, which pybind11 turns into a Python list.
                const auto vertices = mesh.polyhedron_vertices(polyhedron);
                return std::vector<index_t>(vertices.begin(), vertices.end());
            },
            py::arg("polyhedron"))
        .def("nb_polyhedron_facets", &Solid::nb_polyhedron_facets,
             py::arg("polyhedron"))
        .def(
            "polyhedron_facet_vertices",
            [](const Solid& mesh, index_t polyhedron, local_index_t facet) {
                // A facet is addressed by the pair (polyhedron, local facet).
                const auto vertices =
                    mesh.polyhedron_facet_vertices({polyhedron, facet});
                return std::vector<index_t>(vertices.begin(), vertices.end());
            },
            py::arg("polyhedron"), py::arg("facet"))
        .def(
            "polyhedron_adjacent",
            [](const Solid& mesh, index_t polyhedron, local_index_t facet) {
                return mesh.polyhedron_adjacent({polyhedron, facet});
            },
            py::arg("polyhedron"), py::arg("facet"),
            "Returns the polyhedron across a facet, None on the border.")
        .def(
            "polyhedra",
            [](const Solid& mesh) {
                // Counts and vertex lists come from two callbacks, one call of each per
                // polyhedron.
                return vertex_lists(
                    mesh.nb_polyhedra(),
                    [&mesh](index_t p) {
                        return mesh.nb_polyhedron_vertices(p);
                    },
                    [&mesh](index_t p) { return mesh.polyhedron_vertices(p); });
            },
            "Returns (vertices, offsets): polyhedron p has the vertices "
            "vertices[offsets[p]:offsets[p + 1]].")
        .def("tetrahedra", &tetrahedra_array,
             "Returns the (n, 4) uint32 array of the tetrahedra; ValueError "
             "when a polyhedron is not a tetrahedron.")
        .def(
            "polyhedron_adjacents",
            [](const Solid& mesh) {
                // One slot per facet of each polyhedron; polyhedra of 4 and 5 facets give offsets
                // [0, 4, 9].
                auto offsets =
                    list_offsets(mesh.nb_polyhedra(), [&mesh](index_t p) {
                        return mesh.nb_polyhedron_facets(p);
                    });
                auto adjacents =
                    list_values(offsets, [&mesh](index_t p, index_t* target) {
                        const auto nb_facets = mesh.nb_polyhedron_facets(p);
                        for (index_t facet = 0; facet < nb_facets; ++facet) {
                            target[facet] =
                                mesh.polyhedron_adjacent(
                                        {p, static_cast<local_index_t>(facet)})
                                    .value_or(NO_ID);
                        }
                    });
                // The tuple order is (adjacents, offsets), as the docstring states.
                return py::make_tuple(std::move(adjacents), std::move(offsets));
            },
            "Returns (adjacents, offsets): the polyhedron across each facet "
            "of polyhedron p (NO_ID on the border) is "
            "adjacents[offsets[p]:offsets[p + 1]].")
        .def("polyhedron_volume", &Solid::polyhedron_volume,
             py::arg("polyhedron"))
        .def("polyhedron_barycenter", &Solid::polyhedron_barycenter,
             py::arg("polyhedron"))
        .def("polyhedron_attribute_manager",
             &Solid::polyhedron_attribute_manager,
             py::return_value_policy::reference_internal)
        .def("are_edges_enabled", &Solid::are_edges_enabled)
        .def("enable_edges", &Solid::enable_edges,
             "Builds the edge list, which then follows every change.")
        .def("nb_edges",
             [](const Solid& mesh) { return mesh.edges().nb_edges(); })
        .def(
            "edges",
            [](const Solid& mesh) {
                return edge_pairs_array(mesh.edges(), mesh.edges().nb_edges());
            },
            "Returns the edge list as an (n, 2) uint32 array; the list must "
            "be enabled.")
        .def(
            "edge_attribute_manager",
            [](const Solid& mesh) -> AttributeManager& {
                // The lambda returns a reference; reference_internal keeps the solid alive as long
                // as the returned manager is used from Python.
                return mesh.edges().edge_attribute_manager();
            },
            py::return_value_policy::reference_internal)
        .def("are_facets_enabled", &Solid::are_facets_enabled)
        .def("enable_facets", &Solid::enable_facets,
             "Builds the facet list, which then follows every change.")
        .def("nb_facets",
             [](const Solid& mesh) { return mesh.facets().nb_facets(); })
        .def(
            "facets",
            [](const Solid& mesh) {
                const auto& facets = mesh.facets();
                return vertex_lists(
                    facets.nb_facets(),
                    [&facets](index_t facet) {
                        // The facet container's size is narrowed to index_t to serve as a count.
                        return static_cast<index_t>(
                            facets.facet_vertices(facet).size());
                    },
                    [&facets](index_t facet) -> const auto& {
                        return facets.facet_vertices(facet);
                    });
            },
            "Returns (vertices, offsets) of the facet list; the list must be "
            "enabled.")
        .def(
            "facet_from_vertices",
            [](const Solid& mesh, const std::vector<index_t>& vertices) {
                // Returns an optional facet index, which becomes None in Python when absent.
                return mesh.facets().facet_from_vertices(vertices);
            },
            py::arg("vertices"),
            "Returns the facet with this vertex set, None when none has it.")
        .def("facets_from_vertices", &facets_from_vertices, py::arg("facets"),
             "Returns the facet of every row of an (n, k) array of vertex "
             "sets, as a uint32 array.")
        .def(
            "facet_attribute_manager",
            [](const Solid& mesh) -> AttributeManager& {
                return mesh.facets().facet_attribute_manager();
            },
            py::return_value_policy::reference_internal)
        .def("__repr__", [](const Solid& mesh) {
            return mesh_repr(mesh,
                             concat(", ", mesh.nb_polyhedra(), " polyhedra"));
        });
    // Point accessors for three coordinates are added to the base solid class, so both subclasses
    // inherit them.
    def_point_methods<3>(solid);

    // The subclasses add only their own create and clone; every query comes from SolidMesh3D.
    py::class_<TetrahedralSolid<3>, Solid,
               std::unique_ptr<TetrahedralSolid<3>>>(
        module, "TetrahedralSolid3D", "A solid of tetrahedra.")
        .def_static("create", py::overload_cast<>(&TetrahedralSolid<3>::create))
        .def("clone", &TetrahedralSolid<3>::clone);
    py::class_<PolyhedralSolid<3>, Solid, std::unique_ptr<PolyhedralSolid<3>>>(
        module, "PolyhedralSolid3D", "A solid of polyhedra of any shape.")
        .def_static("create", py::overload_cast<>(&PolyhedralSolid<3>::create))
        .def("clone", &PolyhedralSolid<3>::clone);

    // One builder class for both solid kinds; the builder object itself decides what a tetrahedral
    // solid refuses.
    auto editor = bind_editor<SolidEditor, Solid>(
        module, "SolidMeshBuilder3D",
        "Edits a solid of either kind; a tetrahedral solid takes only "
        "tetrahedra.");
    def_point_builder_methods<3>(editor);
    editor
        .def(
            "create_polyhedron",
            [](const SolidEditor& mesh, const std::vector<index_t>& vertices,
               const std::vector<std::vector<local_index_t>>& facets) {
                // The facets give positions in `vertices`, not mesh vertex indices.
                return mesh.builder().create_polyhedron(vertices, facets);
            },
            py::arg("vertices"), py::arg("facets"),
            "Creates a polyhedron of distinct vertices whose facets list "
            "positions in `vertices`; returns its index.")
        .def("create_tetrahedra", &create_tetrahedra, py::arg("tetrahedra"),
             "Creates one tetrahedron per row of an (n, 4) array and returns "
             "the index of the first; every row is checked first.")
        .def(
            "set_polyhedron_adjacent",
            [](const SolidEditor& mesh, index_t polyhedron, local_index_t facet,
               index_t adjacent) {
                mesh.builder().set_polyhedron_adjacent({polyhedron, facet},
                                                       adjacent);
            },
            py::arg("polyhedron"), py::arg("facet"), py::arg("adjacent"))
        .def(
            "unset_polyhedron_adjacent",
            [](const SolidEditor& mesh, index_t polyhedron,
               local_index_t facet) {
                mesh.builder().unset_polyhedron_adjacent({polyhedron, facet});
            },
            py::arg("polyhedron"), py::arg("facet"))
        .def(
            "compute_polyhedron_adjacencies",
            [](const SolidEditor& mesh) {
                mesh.builder().compute_polyhedron_adjacencies();
            },
            "Recomputes every adjacency from the facets' vertex sets.")
        .def(
            "delete_polyhedra",
            [](const SolidEditor& mesh, py::handle flags) {
                // read_flags demands one flag per current polyhedron; the returned mapping is
                // copied into a flat uint32 array.
                return index_array(mesh.builder().delete_polyhedra(read_flags(
                    flags, mesh.mesh().nb_polyhedra(), "to_delete")));
            },
            py::arg("to_delete"),
            "Deletes the flagged polyhedra; returns, for every old "
            "polyhedron, its new index or NO_ID.");
    // Both names refer to the same Python class, so isinstance accepts either for any solid
    // builder.
    module.attr("TetrahedralSolidBuilder3D") = editor;
    module.attr("PolyhedralSolidBuilder3D") = editor;
}
} // namespace python
} // namespace quarn
