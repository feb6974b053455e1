/*
 * Lets Python read and write the attributes of an AttributeManager as numpy arrays and lists.
 * Reading looks the attribute up by name, tries each supported value type in turn by dynamic_cast
 * and copies the values of the one that matches. Writing picks the C++ type from the dtype kind,
 * item size and shape, converts the array once, then fills a variable attribute element by
 * element. Both directions work on one entry per element, nb_elements() of the manager, and raise
 * a Python error on anything else. bind_attributes exposes these, with the manager's own queries,
 * as methods of the Python AttributeManager class.
 */
#include <quarn/python/type_casters.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/python/platform_bindings.h>

namespace quarn {
namespace python {
namespace {
// Shared by values and attribute_type, so an unknown name gives the same INVALID_INPUT message
// from either.
[[noreturn]] void throw_missing(const std::string& name) {
    throw OpenQuarnMeshException(
        {}, ExceptionKind::INVALID_INPUT,
        "[AttributeManager.values] No attribute named \"" + name + "\"");
}

// Copies the values of a numeric attribute into a new array of `width`
// columns (0: flat), or returns None when the attribute is not of type T.
template <typename T, typename Value = T>
py::object numeric_values(const AttributeBase& base, std::size_t width) {
    // The cast fails, giving None, unless the attribute's value type is T.
    const auto* attribute = dynamic_cast<const ReadOnlyAttribute<T>*>(&base);
    if (attribute == nullptr) {
        return py::none();
    }
    const auto count = attribute->nb_elements();
    // Shape is (count) for scalars and (count, width) for fixed-size arrays: 4 elements of
    // std::array<double, 3> give a 4 x 3 array.
    std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(count)};
    if (width > 0) {
        shape.push_back(static_cast<py::ssize_t>(width));
    }
    py::array_t<Value> values(shape);
    auto* target = values.mutable_data();
    for (index_t element = 0; element < count; ++element) {
        if constexpr (std::is_arithmetic_v<T>) {
            target[element] = attribute->value(element);
        } else {
            // Row `element` starts at element * width in the row-major buffer: element 2 of a
            // width-3 attribute fills entries 6 to 8.
            const auto& value = attribute->value(element);
            std::copy(value.begin(), value.end(), target + element * width);
        }
    }
    return std::move(values);
}

// Returns the values of a text-like attribute (strings, uuids) as a list
// of str, or None when the attribute is not of type T.
template <typename T>
py::object text_values(const AttributeBase& base) {
    const auto* attribute = dynamic_cast<const ReadOnlyAttribute<T>*>(&base);
    if (attribute == nullptr) {
        return py::none();
    }
    py::list values;
    for (index_t element = 0; element < attribute->nb_elements(); ++element) {
        values.append(py::cast(attribute->value(element)));
    }
    return std::move(values);
}

py::object attribute_values(const AttributeManager& manager,
                            const std::string& name) {
    const auto base = manager.find_attribute_base(name);
    if (!base) {
        throw_missing(name);
    }
    // Every candidate in the braced list is built before the loop, each doing its own
    // dynamic_cast; only the one matching the attribute's type copies values, the rest are None,
    // so the first non-None one is returned.
    for (auto values :
         {numeric_values<double>(*base, 0), numeric_values<float>(*base, 0),
          numeric_values<int>(*base, 0), numeric_values<index_t>(*base, 0),
          numeric_values<bool>(*base, 0),
          numeric_values<std::array<double, 2>, double>(*base, 2),
          numeric_values<std::array<double, 3>, double>(*base, 3),
          text_values<std::string>(*base), text_values<uuid>(*base)}) {
        if (!values.is_none()) {
            return values;
        }
    }
    // Index lists are ragged, so they cannot form one numpy array; each element becomes its own
    // Python list.
    if (const auto* lists =
            dynamic_cast<const ReadOnlyAttribute<std::vector<index_t>>*>(
                base.get())) {
        py::list values;
        for (index_t element = 0; element < lists->nb_elements(); ++element) {
            values.append(py::cast(lists->value(element)));
        }
        return std::move(values);
    }
    // Reached for any value type not tried above; base->type() names it in the message.
    throw py::type_error("The attribute \"" + name +
                         "\" holds values of type " + base->type() +
                         ", which Python cannot read");
}

// Creates (or finds) the variable attribute `name` of type T and gives
// element e the value read(e).
template <typename T, typename Read>
void fill_attribute(AttributeManager& manager, const std::string& name,
                    const AttributeProperties& properties, Read&& read) {
    // An existing attribute of that name and type is reused and overwritten; a new one starts with
    // T{} for every element before the loop sets them.
    auto attribute = manager.find_or_create_attribute<VariableAttribute, T>(
        name, T{}, properties);
    // The manager's element count was checked by set_attribute_values to equal the array's first
    // dimension, so read never indexes past the data.
    for (index_t element = 0; element < manager.nb_elements(); ++element) {
        attribute->set_value(element, read(element));
    }
}

template <typename T, typename Source>
void fill_numeric(AttributeManager& manager, const std::string& name,
                  const AttributeProperties& properties,
                  const py::array& array) {
    // forcecast converts to a C-contiguous array of Source when the input has another dtype or
    // layout, so values[element] is plain indexing; the lambda keeps only the raw pointer, which
    // stays valid while source lives in this frame.
    const auto source =
        py::array_t<Source, py::array::c_style | py::array::forcecast>::ensure(
            array);
    const Source* values = source.data();
    fill_attribute<T>(manager, name, properties, [values](index_t element) {
        // Narrows from Source, e.g. int64 to int, after check_fits has bounded the values.
        return static_cast<T>(values[element]);
    });
}

template <std::size_t width>
void fill_rows(AttributeManager& manager, const std::string& name,
               const AttributeProperties& properties, const py::array& array) {
    // Integer rows are converted to double here too, so a 2-column int array makes
    // std::array<double, 2> values.
    const auto source =
        py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(
            array);
    const double* values = source.data();
    fill_attribute<std::array<double, width>>(
        manager, name, properties, [values](index_t element) {
            std::array<double, width> row;
            // Row `element` covers values[element*width, (element+1)*width): for width 2, element
            // 3 reads entries 6 and 7.
            std::copy(values + element * width, values + (element + 1) * width,
                      row.begin());
            return row;
        });
}

// Throws ValueError unless every integer of `array` fits in T.
template <typename T>
void check_fits(const py::array& array, const std::string& name) {
    // Converting to int64 first lets signed and unsigned inputs be compared with T's bounds in one
    // type.
    const auto source =
        py::array_t<std::int64_t,
                    py::array::c_style | py::array::forcecast>::ensure(array);
    const auto* values = source.data();
    for (py::ssize_t i = 0; i < source.size(); ++i) {
        // For int, the input [1, 2**40] fails at i = 1, since 1099511627776 exceeds the maximum of
        // a 32-bit int.
        if (values[i] <
                static_cast<std::int64_t>(std::numeric_limits<T>::lowest()) ||
            values[i] >
                static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
            throw py::value_error("values[" + std::to_string(i) +
                                  "] = " + std::to_string(values[i]) +
                                  " does not fit the 32-bit attribute \"" +
                                  name + "\"");
        }
    }
}

void set_attribute_values(AttributeManager& manager, const std::string& name,
                          py::handle source, bool interpolable,
                          bool transferable) {
    // ensure turns sequences such as a list into an array and gives a null array when numpy cannot
    // convert the source.
    const auto array = py::array::ensure(source);
    if (!array) {
        throw py::type_error("values must be an array or a sequence");
    }
    const auto count = static_cast<py::ssize_t>(manager.nb_elements());
    // A 0-d array has no first dimension, so it is reported as 0 entries.
    if (array.ndim() == 0 || array.shape(0) != count) {
        throw py::value_error(
            "values must have one entry per element (" + std::to_string(count) +
            "), not " + std::to_string(array.ndim() == 0 ? 0 : array.shape(0)));
    }
    // The first property is always false here; only interpolable and transferable come from the
    // caller.
    const AttributeProperties properties{false, interpolable, transferable};
    const auto kind = array.dtype().kind();
    const auto size = array.itemsize();
    // Two-dimensional numeric arrays with 2 or 3 columns are the only accepted 2-D shapes and
    // always become double rows; boolean or string 2-D arrays fall through to the flat check below
    // and are rejected.
    if (array.ndim() == 2 && (kind == 'f' || kind == 'i' || kind == 'u') &&
        (array.shape(1) == 2 || array.shape(1) == 3)) {
        if (array.shape(1) == 2) {
            fill_rows<2>(manager, name, properties, array);
        } else {
            fill_rows<3>(manager, name, properties, array);
        }
        return;
    }
    if (array.ndim() != 1) {
        throw py::value_error("values must be flat, or have 2 or 3 real "
                              "columns");
    }
    // The dtype kind chooses the attribute type: 'b' bool, 'f' float when itemsize is 4 and double
    // otherwise (float16 and float64 both give double), 'i' int, 'u' index_t, 'U' std::string.
    if (kind == 'b') {
        fill_numeric<bool, bool>(manager, name, properties, array);
    } else if (kind == 'f' && size == 4) {
        fill_numeric<float, float>(manager, name, properties, array);
    } else if (kind == 'f') {
        fill_numeric<double, double>(manager, name, properties, array);
    } else if (kind == 'i') {
        // Bounds are checked before find_or_create_attribute runs, so an out-of-range value throws
        // before any attribute is created or written.
        check_fits<int>(array, name);
        fill_numeric<int, std::int64_t>(manager, name, properties, array);
    } else if (kind == 'u') {
        check_fits<index_t>(array, name);
        fill_numeric<index_t, std::uint64_t>(manager, name, properties, array);
    } else if (kind == 'U') {
        // Strings are read by index from the original object rather than from the numpy buffer,
        // each cast to std::string.
        const auto texts = py::reinterpret_borrow<py::sequence>(source);
        fill_attribute<std::string>(
            manager, name, properties, [&texts](index_t element) {
                return texts[element].cast<std::string>();
            });
    } else {
        throw py::type_error("values of dtype " +
                             std::string{py::str(array.dtype())} +
                             " cannot make an attribute");
    }
}
} // namespace

void bind_attributes(py::module_& module) {
    // The py::nodelete holder means Python objects never delete the manager; it stays owned on the
    // C++ side.
    py::class_<AttributeManager,
               std::unique_ptr<AttributeManager, py::nodelete>>(
        module, "AttributeManager",
        "Attributes of one element kind of a mesh (vertices, edges, polygons, "
        "polyhedra), all covering nb_elements() elements.")
        .def("nb_elements", &AttributeManager::nb_elements)
        .def("attribute_names", &AttributeManager::attribute_names,
             "Returns the attribute names in creation order.")
        .def("attribute_exists", &AttributeManager::attribute_exists,
             py::arg("name"))
        .def(
            "attribute_type",
            [](const AttributeManager& manager, const std::string& name) {
                const auto base = manager.find_attribute_base(name);
                if (!base) {
                    throw_missing(name);
                }
                // The value type name, the same string values() puts in its TypeError.
                return base->type();
            },
            py::arg("name"),
            "Returns the value type of the attribute, e.g. \"double\".")
        .def("delete_attribute", &AttributeManager::delete_attribute,
             py::arg("name"))
        .def("values", &attribute_values, py::arg("name"),
             "Returns a copy of the values: a numpy array for numbers (one "
             "row per element for 2 or 3 coordinates), a list for texts and "
             "index lists.")
        .def("set_values", &set_attribute_values, py::arg("name"),
             py::arg("values"), py::arg("interpolable") = false,
             py::arg("transferable") = true,
             "Creates the attribute `name` (or reuses it when it has the "
             "value type the dtype gives) and sets one value per element: "
             "bool, int32 (signed integers), uint32 (unsigned integers), "
             "float32, float64, 2 or 3 float64 per element, or str.");
}
} // namespace python
} // namespace quarn
