#include <quarn/python/type_casters.h>

#include <quarn/basic/logger.h>
#include <quarn/model/openquarn_model_library.h>
#include <quarn/python/platform_bindings.h>

namespace {
quarn::Logger::Level log_level(const std::string& name) {
    using Level = quarn::Logger::Level;
    for (const auto& [text, level] :
         {std::pair{"trace", Level::trace}, std::pair{"debug", Level::debug},
          std::pair{"info", Level::info}, std::pair{"warn", Level::warn},
          std::pair{"off", Level::off}}) {
        if (name == text) {
            return level;
        }
    }
    throw pybind11::value_error("unknown log level \"" + name +
                                "\": use trace, debug, info, warn or off");
}
} // namespace

// The platform's Python types: meshes with their builders and attributes,
// models with their components, relationships and unique vertices, native
// model files, and the exceptions. Importing it registers the mesh
// implementations (the platform model library is initialised once per
// process).
PYBIND11_MODULE(quarn_py_platform, module) {
    namespace python = quarn::python;
    module.doc() = "Quarn platform: meshes, attributes and models";
    python::bind_exceptions(module);
    python::bind_attributes(module);
    python::bind_point_sets_and_curves(module);
    python::bind_surface_meshes(module);
    python::bind_solid_meshes(module);
    python::bind_model_components(module);
    python::bind_models(module);
    module.def(
        "set_log_level",
        [](const std::string& level) {
            quarn::Logger::set_level(log_level(level));
        },
        pybind11::arg("level"),
        "Sets the threshold of the library's log lines (written to the "
        "standard error stream): trace, debug, info, warn or off.");
    quarn::OpenQuarnModelLibrary::initialize();
}
