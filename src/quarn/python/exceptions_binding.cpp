#include <quarn/python/type_casters.h>

#include <any>
#include <exception>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/point.h>
#include <quarn/python/platform_bindings.h>

namespace quarn {
namespace python {
namespace {
// The exception classes, created once when the module is imported and
// kept for the life of the process (the translator may run until exit).
struct ErrorClasses {
    py::handle base;
    py::handle invalid_input;
    py::handle broken_expectation;
};

ErrorClasses& error_classes() {
    static ErrorClasses classes;
    return classes;
}

py::handle new_error_class(py::module_& module, const char* name,
                           py::tuple bases, const char* doc) {
    const auto qualified =
        std::string{py::str(module.attr("__name__"))} + "." + name;
    auto* created =
        PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases.ptr(), nullptr);
    if (created == nullptr) {
        throw py::error_already_set();
    }
    module.add_object(name, py::handle{created});
    return py::handle{created};
}

// Returns the point attached to an exception as a tuple, or None.
py::object point_of(const std::any& data) {
    if (const auto* point = std::any_cast<Point<3>>(&data)) {
        return py::make_tuple(point->value(0), point->value(1),
                              point->value(2));
    }
    if (const auto* point = std::any_cast<Point<2>>(&data)) {
        return py::make_tuple(point->value(0), point->value(1));
    }
    return py::none();
}

// Raises the Python error of `exception`: InvalidInputError for kind 0,
// BrokenExpectationError otherwise, with the message and the pieces.
void raise_error(const OpenQuarnException& exception) {
    const auto& classes = error_classes();
    const auto error_class = exception.kind() == ExceptionKind::INVALID_INPUT
                                 ? classes.invalid_input
                                 : classes.broken_expectation;
    auto error = error_class(exception.what());
    error.attr("message") = exception.what();
    error.attr("kind") = static_cast<int>(exception.kind());
    error.attr("project") = exception.project();
    error.attr("library") = exception.library();
    error.attr("point") = point_of(exception.data());
    PyErr_SetObject(error_class.ptr(), error.ptr());
}
} // namespace

void bind_exceptions(py::module_& module) {
    auto& classes = error_classes();
    classes.base = new_error_class(
        module, "QuarnError", py::make_tuple(py::handle{PyExc_Exception}),
        "Error raised by the platform or the conversion library. Attributes: "
        "message, kind (0 invalid input, 1 broken internal expectation), "
        "project, library and point (the coordinates where the problem was "
        "found, or None).");
    classes.invalid_input = new_error_class(
        module, "InvalidInputError",
        py::make_tuple(classes.base, py::handle{PyExc_ValueError}),
        "The caller's data breaks a precondition (kind 0).");
    classes.broken_expectation = new_error_class(
        module, "BrokenExpectationError",
        py::make_tuple(classes.base, py::handle{PyExc_RuntimeError}),
        "A state the algorithms should never reach (kind 1).");

    // Registered globally: exceptions thrown under any module of the
    // process (the conversion module included) come through here.
    py::register_exception_translator([](std::exception_ptr pointer) {
        try {
            if (pointer) {
                std::rethrow_exception(pointer);
            }
        } catch (const OpenQuarnException& exception) {
            raise_error(exception);
        }
    });
}
} // namespace python
} // namespace quarn
