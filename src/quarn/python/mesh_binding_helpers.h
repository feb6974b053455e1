#pragma once

// Pieces every mesh binding shares: the vertex-set methods, point arrays
// in and out, and the rule that only Python-owned meshes get a builder.

#include <quarn/python/type_casters.h>

#include <memory>
#include <string>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/mesh/mesh_points.h>
#include <quarn/mesh/vertex_set.h>
#include <quarn/mesh/vertex_set_builder.h>
#include <quarn/python/numpy_arrays.h>

namespace quarn {
namespace python {
// Returns `object` as a Mesh that Python may edit. A mesh reached through
// a model component is owned by its model, whose unique vertices would go
// out of step with an edit: it is refused (edit a clone() instead).
template <typename Mesh>
Mesh& editable_mesh(py::handle object) {
    if (!py::isinstance<Mesh>(object)) {
        throw py::type_error(
            "expected a " +
            std::string{py::str(py::type::of<Mesh>().attr("__name__"))} +
            ", not " +
            std::string{py::str(object.get_type().attr("__name__"))});
    }
    const auto* instance =
        reinterpret_cast<py::detail::instance*>(object.ptr());
    if (!instance->owned) {
        throw py::value_error(
            "This mesh belongs to a model component and is read-only from "
            "Python: edit a clone() of it");
    }
    return object.cast<Mesh&>();
}

// Returns "<Type: n vertices, ...>" from the counts given.
inline std::string mesh_repr(const VertexSet& mesh,
                             const std::string& element_counts) {
    return concat("<", mesh.type_name().get(), ": ", mesh.nb_vertices(),
                  " vertices", element_counts, ">");
}

// Returns the points of every vertex as a new (n, dimension) array.
template <index_t dimension, typename Mesh>
py::array_t<double> points_array(const Mesh& mesh) {
    const auto count = mesh.nb_vertices();
    auto points = new_double_array(count, dimension);
    auto* target = points.mutable_data();
    for (index_t vertex = 0; vertex < count; ++vertex) {
        const auto& coordinates = mesh.point(vertex).coordinates();
        std::copy(coordinates.begin(), coordinates.end(),
                  target + std::size_t{vertex} * dimension);
    }
    return points;
}

// Returns the two vertices of each of the `count` edges of `list` (a
// Graph, SurfaceEdges or SolidEdges) as a new (count, 2) array.
template <typename EdgeList>
py::array_t<index_t> edge_pairs_array(const EdgeList& list, index_t count) {
    auto result = new_index_array(count, 2);
    auto* target = result.mutable_data();
    for (index_t edge = 0; edge < count; ++edge) {
        const auto& vertices = list.edge_vertices(edge);
        target[2 * std::size_t{edge}] = vertices[0];
        target[2 * std::size_t{edge} + 1] = vertices[1];
    }
    return result;
}

// Returns the vertices of each of `count` elements, all of `width`
// vertices, as a new (count, width) array; ValueError naming the element
// and pointing to `general` (the method for any size) when one has another
// size.
template <typename VerticesOf>
py::array_t<index_t> fixed_size_array(index_t count, std::size_t width,
                                      const char* element, const char* general,
                                      VerticesOf&& vertices_of) {
    auto result = new_index_array(count, width);
    auto* target = result.mutable_data();
    for (index_t i = 0; i < count; ++i) {
        const auto vertices = vertices_of(i);
        if (vertices.size() != width) {
            throw py::value_error(concat(
                element, " ", i, " has ", vertices.size(), " vertices, not ",
                width, ": use ", general, "() for this mesh"));
        }
        std::copy(vertices.begin(), vertices.end(), target + i * width);
    }
    return result;
}

// Returns the offsets of per-element lists of size_of(i) entries each:
// element i owns entries offsets[i] to offsets[i + 1], offsets[0] = 0.
template <typename SizeOf>
py::array_t<index_t> list_offsets(index_t count, SizeOf&& size_of) {
    auto offsets = new_index_array(std::size_t{count} + 1, 0);
    auto* starts = offsets.mutable_data();
    starts[0] = 0;
    for (index_t element = 0; element < count; ++element) {
        starts[element + 1] = starts[element] + size_of(element);
    }
    return offsets;
}

// Returns the flat array of per-element lists laid out by `offsets`:
// write(i, target) writes the list of element i at target.
template <typename Write>
py::array_t<index_t> list_values(const py::array_t<index_t>& offsets,
                                 Write&& write) {
    const auto* starts = offsets.data();
    const auto count = static_cast<index_t>(offsets.size() - 1);
    auto values = new_index_array(starts[count], 0);
    auto* target = values.mutable_data();
    for (index_t element = 0; element < count; ++element) {
        write(element, target + starts[element]);
    }
    return values;
}

// Returns (values, offsets) of per-element vertex lists, each written
// straight into its array: vertices_of(i) gives the list of element i.
template <typename SizeOf, typename VerticesOf>
py::tuple vertex_lists(index_t count, SizeOf&& size_of,
                       VerticesOf&& vertices_of) {
    auto offsets = list_offsets(count, size_of);
    auto values = list_values(offsets, [&](index_t element, index_t* target) {
        const auto& vertices = vertices_of(element);
        std::copy(vertices.begin(), vertices.end(), target);
    });
    return py::make_tuple(std::move(values), std::move(offsets));
}

// Creates one vertex per row of `source` at its point and returns the
// index of the first. Every row is checked before any vertex is created.
template <index_t dimension, typename Builder>
index_t create_points(Builder& builder, py::handle source) {
    const auto points = read_points(source, dimension, "points");
    const auto count = static_cast<index_t>(points.size() / dimension);
    const double* values = points.data();
    const auto first = builder.create_vertices(count);
    for (index_t vertex = 0; vertex < count; ++vertex) {
        std::array<double, dimension> coordinates;
        std::copy(values + std::size_t{vertex} * dimension,
                  values + std::size_t{vertex + 1} * dimension,
                  coordinates.begin());
        builder.set_point(first + vertex, Point<dimension>{coordinates});
    }
    return first;
}

// Adds what every vertex set offers: counts, identifier, name, type names,
// vertex attributes.
template <typename Class>
void def_vertex_set_methods(Class& cls) {
    using Mesh = typename Class::type;
    cls.def("nb_vertices", &Mesh::nb_vertices)
        .def_property_readonly("id", [](const Mesh& mesh) { return mesh.id(); })
        .def_property_readonly("name",
                               [](const Mesh& mesh) -> py::object {
                                   if (const auto name = mesh.name()) {
                                       return py::str(std::string{*name});
                                   }
                                   return py::none();
                               })
        .def("type_name", &Mesh::type_name)
        .def("impl_name", &Mesh::impl_name)
        .def("vertex_attribute_manager", &Mesh::vertex_attribute_manager,
             py::return_value_policy::reference_internal);
}

// Adds the point queries of a mesh with a geometry.
template <index_t dimension, typename Class>
void def_point_methods(Class& cls) {
    using Mesh = typename Class::type;
    cls.def(
           "point",
           [](const Mesh& mesh, index_t vertex) { return mesh.point(vertex); },
           py::arg("vertex"))
        .def("points", &points_array<dimension, Mesh>,
             "Returns a copy of the points, an (n, dimension) float64 array.");
}

// A mesh builder bound to Python together with its mesh, which bulk edits
// check indices against before changing anything. The Python object keeps
// the mesh's Python object alive.
template <typename Mesh, typename Builder>
class MeshEditor {
public:
    explicit MeshEditor(Mesh& mesh)
        : mesh_(&mesh), builder_(Builder::create(mesh)) {}

    Mesh& mesh() const { return *mesh_; }
    Builder& builder() const { return *builder_; }

private:
    Mesh* mesh_;
    std::unique_ptr<Builder> builder_;
};

// Binds the editor class `name` with create(mesh) and the edits every mesh
// builder offers: vertex creation and deletion, name and uuid.
template <typename Editor, typename Mesh>
py::class_<Editor> bind_editor(py::module_& module, const char* name,
                               const char* doc) {
    py::class_<Editor> editor(module, name, doc);
    editor
        .def_static(
            "create",
            [](py::handle mesh) { return Editor{editable_mesh<Mesh>(mesh)}; },
            py::arg("mesh"), py::keep_alive<0, 1>(),
            "Returns a builder of a mesh Python owns; it keeps the mesh "
            "alive.")
        .def("create_vertex",
             [](const Editor& editor) {
                 return editor.builder().create_vertex();
             })
        .def(
            "create_vertices",
            [](const Editor& editor, index_t count) {
                return editor.builder().create_vertices(count);
            },
            py::arg("count"))
        .def(
            "delete_isolated_vertices",
            [](const Editor& editor) {
                return index_array(editor.builder().delete_isolated_vertices());
            },
            "Deletes the vertices no element uses; returns, for every old "
            "vertex, its new index or NO_ID.")
        .def(
            "set_name",
            [](const Editor& editor, const std::string& text) {
                editor.builder().set_name(text);
            },
            py::arg("name"))
        .def(
            "set_id",
            [](const Editor& editor, const uuid& id) {
                editor.builder().set_id(id);
            },
            py::arg("id"));
    return editor;
}

// Adds the vertex and point edits of a builder of a mesh with a geometry.
template <index_t dimension, typename Class>
void def_point_builder_methods(Class& cls) {
    using Editor = typename Class::type;
    cls.def(
           "create_point",
           [](const Editor& editor, const Point<dimension>& point) {
               return editor.builder().create_point(point);
           },
           py::arg("point"))
        .def(
            "set_point",
            [](const Editor& editor, index_t vertex,
               const Point<dimension>& point) {
                editor.builder().set_point(vertex, point);
            },
            py::arg("vertex"), py::arg("point"))
        .def(
            "create_points",
            [](const Editor& editor, py::handle points) {
                return create_points<dimension>(editor.builder(), points);
            },
            py::arg("points"),
            "Creates one vertex per row of an (n, dimension) array and "
            "returns the index of the first; NaN or infinite coordinates are "
            "refused before anything is created.");
}

} // namespace python
} // namespace quarn
