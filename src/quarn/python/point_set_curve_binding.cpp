/*
 * Registers VertexSet, the 2D and 3D point sets, Graph and the 2D and 3D edged curves on the
 * module, each with a builder class bound through bind_editor. Every editor reads counts through
 * editor.mesh() and edits through editor.builder(). The batch edits read and range-check the whole
 * numpy array before the first create call, so a refused array leaves the mesh unchanged. Base
 * classes are registered before the classes that derive from them, as pybind11 requires.
 */
#include <quarn/python/mesh_binding_helpers.h>

#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/graph.h>
#include <quarn/mesh/graph_builder.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/python/platform_bindings.h>

namespace quarn {
namespace python {
namespace {
// Adds the graph edits to the editor of a graph or curve.
template <typename Class>
void def_graph_builder_methods(Class& cls) {
    using Editor = typename Class::type;
    // A single edge gets no range check here; the two indices go straight to the builder.
    cls.def(
           "create_edge",
           [](const Editor& editor, index_t v0, index_t v1) {
               return editor.builder().create_edge(v0, v1);
           },
           py::arg("v0"), py::arg("v1"))
        .def(
            "create_edges",
            [](const Editor& editor, py::handle source) {
                // Width 2 makes read_indices require an (n, 2) array, or accept an empty sequence
                // as no edge.
                const auto edges = read_indices(source, 2, "edges");
                // Checks every row against the current vertex count before any edge exists, so one
                // bad index anywhere throws with nothing created.
                check_index_range(edges, editor.mesh().nb_vertices(), "edges",
                                  "vertices");
                // Read before creating, so a graph of 10 edges given 3 rows returns 10.
                const auto first = editor.mesh().nb_edges();
                for (std::size_t edge = 0; edge < edges.nb_rows(); ++edge) {
                    const auto* vertices = edges.row(edge);
                    editor.builder().create_edge(vertices[0], vertices[1]);
                }
                return first;
            },
            py::arg("edges"),
            "Creates one edge per row of an (n, 2) array of vertex indices "
            "and returns the index of the first; every index is checked "
            "before anything is created.")
        .def(
            "delete_edges",
            [](const Editor& editor, py::handle flags) {
                // read_flags insists on exactly one flag per current edge; the builder's
                // old-to-new mapping is copied into a flat uint32 array.
                return index_array(editor.builder().delete_edges(
                    read_flags(flags, editor.mesh().nb_edges(), "to_delete")));
            },
            py::arg("to_delete"),
            "Deletes the flagged edges; returns, for every old edge, its new "
            "index or NO_ID.");
}

template <index_t dimension>
void bind_point_set(py::module_& module) {
    using Mesh = PointSet<dimension>;
    // Gives names such as PointSet2D and PointSetBuilder3D.
    const auto suffix = std::to_string(dimension) + "D";
    // VertexSet is the Python base, so it must already be registered (see
    // bind_point_sets_and_curves).
    py::class_<Mesh, VertexSet, std::unique_ptr<Mesh>> mesh(
        module, ("PointSet" + suffix).c_str(),
        "A set of points without elements.");
    // overload_cast<> selects the create overload that takes no argument.
    mesh.def_static("create", py::overload_cast<>(&Mesh::create))
        .def("clone", &Mesh::clone)
        .def("__repr__", [](const Mesh& set) { return mesh_repr(set, ""); });
    def_point_methods<dimension>(mesh);

    using Editor = MeshEditor<Mesh, PointSetBuilder<dimension>>;
    auto editor = bind_editor<Editor, Mesh>(
        module, ("PointSetBuilder" + suffix).c_str(), "Edits a point set.");
    def_point_builder_methods<dimension>(editor);
}

template <index_t dimension>
void bind_edged_curve(py::module_& module) {
    using Mesh = EdgedCurve<dimension>;
    const auto suffix = std::to_string(dimension) + "D";
    // Graph as base gives curves the edge queries bound on Graph.
    py::class_<Mesh, Graph, std::unique_ptr<Mesh>> mesh(
        module, ("EdgedCurve" + suffix).c_str(),
        "A graph whose vertices have points: line meshes.");
    mesh.def_static("create", py::overload_cast<>(&Mesh::create))
        .def("clone", &Mesh::clone)
        .def(
            "edge_length",
            [](const Mesh& curve, index_t edge) {
                // Validates the edge first; the method name passed is the one the error reports.
                curve.check_edge(edge, "EdgedCurve.edge_length");
                return curve.edge_length(edge);
            },
            py::arg("edge"))
        .def("__repr__", [](const Mesh& curve) {
            return mesh_repr(curve, concat(", ", curve.nb_edges(), " edges"));
        });
    def_point_methods<dimension>(mesh);

    using Editor = MeshEditor<Mesh, EdgedCurveBuilder<dimension>>;
    auto editor = bind_editor<Editor, Mesh>(
        module, ("EdgedCurveBuilder" + suffix).c_str(), "Edits a curve.");
    def_point_builder_methods<dimension>(editor);
    // A curve editor gets both the point edits and the graph edits.
    def_graph_builder_methods(editor);
}
} // namespace

void bind_point_sets_and_curves(py::module_& module) {
    // Exported for the mappings the delete_* methods return, where removed elements get NO_ID.
    module.attr("NO_ID") = NO_ID;

    py::class_<VertexSet, std::unique_ptr<VertexSet>> vertex_set(
        module, "VertexSet",
        "Base of every mesh: vertices and their attributes.");
    def_vertex_set_methods(vertex_set);

    bind_point_set<2>(module);
    bind_point_set<3>(module);

    // Registered after VertexSet and before the edged curves, which derive from it.
    py::class_<Graph, VertexSet, std::unique_ptr<Graph>>(
        module, "Graph", "Vertices joined by edges.")
        .def_static("create", py::overload_cast<>(&Graph::create))
        .def("nb_edges", &Graph::nb_edges)
        .def(
            "edge_vertices",
            [](const Graph& graph, index_t edge) {
                graph.check_edge(edge, "Graph.edge_vertices");
                return graph.edge_vertices(edge);
            },
            py::arg("edge"))
        .def(
            "edges",
            [](const Graph& graph) {
                // Copies the edges into a new (n, 2) array rather than exposing mesh storage.
                return edge_pairs_array(graph, graph.nb_edges());
            },
            "Returns a copy of the edges, an (n, 2) uint32 array of vertex "
            "indices, end 0 first.")
        .def(
            "vertices_around_vertex",
            [](const Graph& graph, index_t vertex) {
                // Validates the vertex before the neighbour lookup.
                graph.check_vertex(vertex, "Graph.vertices_around_vertex");
                return graph.vertices_around_vertex(vertex);
            },
            py::arg("vertex"))
        .def("edge_attribute_manager", &Graph::edge_attribute_manager,
             py::return_value_policy::reference_internal);

    using GraphEditor = MeshEditor<Graph, GraphBuilder>;
    auto graph_editor = bind_editor<GraphEditor, Graph>(module, "GraphBuilder",
                                                        "Edits a graph.");
    def_graph_builder_methods(graph_editor);

    bind_edged_curve<2>(module);
    bind_edged_curve<3>(module);
}
} // namespace python
} // namespace quarn
