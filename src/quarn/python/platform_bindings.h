#pragma once

// The parts of the platform module, one binding file each. Every part
// registers its classes and functions on the module; platform_module.cpp
// calls them in dependency order.

#include <pybind11/pybind11.h>

namespace quarn {
namespace python {
namespace py = pybind11;

// QuarnError and its subclasses, and the translation of every library
// exception into them.
void bind_exceptions(py::module_& module);

// Attribute managers and their array access.
void bind_attributes(py::module_& module);

// VertexSet, PointSet2D/3D, Graph, EdgedCurve2D/3D and their builders.
void bind_point_sets_and_curves(py::module_& module);

// SurfaceMesh2D/3D, PolygonalSurface*, TriangulatedSurface*, their
// builders.
void bind_surface_meshes(py::module_& module);

// SolidMesh3D, TetrahedralSolid3D, PolyhedralSolid3D, their builders.
void bind_solid_meshes(py::module_& module);

// Components of both dimensions: corners, lines, surfaces, blocks, model
// boundaries, collections, and ComponentID.
void bind_model_components(py::module_& module);

// Section and BRep with relationships, unique vertices and native files.
void bind_models(py::module_& module);
} // namespace python
} // namespace quarn
