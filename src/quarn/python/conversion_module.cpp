#include <quarn/python/type_casters.h>

#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/python/conversion_binding.h>

namespace py = pybind11;

// The conversions for Python. Meshes and models cross as the platform
// module's types (quarn_py_platform), which this module does not import:
// import the platform module, or the `quarn` package, to call them.
// Functions take positional arguments only; integer sequences become
// 32-bit indices.
PYBIND11_MODULE(quarn_conversion_py_model, module) {
    using namespace quarn;
    using python::returning_model;
    module.doc() = "Quarn-Conversion Python binding for model";

    py::class_<QuarnConversionModelLibrary,
               std::unique_ptr<QuarnConversionModelLibrary, py::nodelete>>(
        module, "QuarnConversionModelLibrary")
        .def_static("initialize", &QuarnConversionModelLibrary::initialize);

    module.def("convert_meshes_into_section",
               returning_model(&convert_meshes_into_section));
    module.def("convert_surface_elements_into_section",
               returning_model(&convert_surface_elements_into_section));
    module.def("convert_meshes_into_brep",
               returning_model(&convert_meshes_into_brep));
}
