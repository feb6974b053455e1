/*
 * Turns Python inputs into numpy arrays that the C++ builders can read, and creates fresh output
 * arrays. read_indices, read_points and read_flags each start with as_array, check the dtype kind
 * and the shape, then either return a view of the data or convert it. Index conversion rejects
 * negative values and values beyond 32 bits, and position_text names the offending element in the
 * error. Empty input is accepted without dtype or shape checks, with read_indices and read_points
 * returning a zero-row array. Indices keeps its numpy array alongside a raw pointer into it, so
 * the pointer stays valid for the object's lifetime.
 */
#include <quarn/python/numpy_arrays.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace quarn {
namespace python {
namespace {
// Returns numpy.asarray(source); throws TypeError when numpy cannot make an
// array of it.
py::array as_array(py::handle source, const char* what) {
    // ensure returns an empty handle instead of raising when conversion fails, so the error below
    // replaces numpy's own message.
    auto array = py::array::ensure(source);
    if (!array) {
        throw py::type_error(
            std::string{what} +
            " must be an array or a sequence of numbers, "
            "not " +
            std::string{py::str(source.get_type().attr("__name__"))});
    }
    return array;
}

std::string shape_text(const py::array& array) {
    std::string text = "(";
    // Follows Python tuple notation: shape (4, 3) gives "(4, 3)", and a 1D shape of 5 gives
    // "(5,)".
    for (py::ssize_t axis = 0; axis < array.ndim(); ++axis) {
        if (axis > 0) {
            text += ", ";
        }
        text += std::to_string(array.shape(axis));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

std::string dtype_text(const py::array& array) {
    return py::str(array.dtype());
}

// Throws ValueError unless `array` has `width` columns (or is flat when
// width == 0); empty arrays of any shape pass.
void check_shape(const py::array& array, std::size_t width, const char* what) {
    // Empty input skips the check because a bare [] becomes a shape (0,) array, which stands for
    // zero rows of any width.
    if (array.size() == 0) {
        return;
    }
    const bool flat = width == 0;
    const bool matches =
        flat ? array.ndim() == 1
             : array.ndim() == 2 &&
                   static_cast<std::size_t>(array.shape(1)) == width;
    if (!matches) {
        throw py::value_error(std::string{what} + " must have shape " +
                              (flat ? std::string{"(n,)"}
                                    : "(n, " + std::to_string(width) + ")") +
                              ", not " + shape_text(array));
    }
}

// Converts the integers of `array` (of C type T) into `target`, refusing
// negative values and values beyond 32 bits.
template <typename T>
void convert_indices(const py::array& array, index_t* target, std::size_t width,
                     const char* what) {
    // forcecast together with c_style returns the data as a contiguous T array, copying it only
    // when the source differs.
    const auto source =
        py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(
            array);
    const T* values = source.data();
    const auto size = static_cast<std::size_t>(source.size());
    for (std::size_t i = 0; i < size; ++i) {
        const T value = values[i];
        if constexpr (std::is_signed_v<T>) {
            // Negative values are tested before the unsigned cast below, where -1 would turn into
            // a huge number and get the wrong message.
            if (value < 0) {
                throw py::value_error(position_text(what, i, width) + " = " +
                                      std::to_string(value) +
                                      " is negative: indices count from 0");
            }
        }
        // Compared as uint64 so that both signed and unsigned T work. For example, 4294967296 is
        // greater than the 32-bit maximum and is rejected.
        if (static_cast<std::uint64_t>(value) >
            std::numeric_limits<index_t>::max()) {
            throw py::value_error(position_text(what, i, width) + " = " +
                                  std::to_string(value) +
                                  " does not fit in 32 bits");
        }
        target[i] = static_cast<index_t>(value);
    }
}

template <typename T>
bool is_dtype(const py::array& array) {
    // Also matches dtypes of the same kind and size that are different objects, such as a 64-bit
    // integer dtype that numpy builds from another C type.
    return array.dtype().is(py::dtype::of<T>()) ||
           (array.dtype().kind() == py::dtype::of<T>().kind() &&
            array.itemsize() == static_cast<py::ssize_t>(sizeof(T)));
}
} // namespace

// A width of 0 means a flat array and is stored as 1, so callers can treat every array as rows of
// width_ values. data_ and size_ are read from storage_ after it has been moved in.
Indices::Indices(py::array_t<index_t> storage, std::size_t width)
    : storage_(std::move(storage)), data_(storage_.data()),
      size_(static_cast<std::size_t>(storage_.size())),
      width_(width == 0 ? 1 : width) {}

std::string position_text(const char* name, std::size_t flat,
                          std::size_t width) {
    // A flat index of 7 with width 3 gives "name[2, 1]". Widths 0 and 1 give "name[7]".
    if (width <= 1) {
        return std::string{name} + "[" + std::to_string(flat) + "]";
    }
    return std::string{name} + "[" + std::to_string(flat / width) + ", " +
           std::to_string(flat % width) + "]";
}

Indices read_indices(py::handle source, std::size_t width, const char* what) {
    const auto array = as_array(source, what);
    // Empty input returns here, before the integer check, so a float-typed [] from Python is
    // accepted.
    if (array.size() == 0) {
        return Indices{new_index_array(0, width), width};
    }
    const auto kind = array.dtype().kind();
    if (kind != 'i' && kind != 'u') {
        throw py::type_error(std::string{what} + " must hold integers, not " +
                             dtype_text(array));
    }
    check_shape(array, width, what);
    // A view is possible only when both the element type and the C layout already match. Anything
    // else is copied into a new array below.
    if (is_dtype<index_t>(array) && (array.flags() & py::array::c_style) != 0) {
        // Already what the builders read: a view, no copy.
        return Indices{py::array_t<index_t>::ensure(array), width};
    }
    // A flat array has one value per row. Otherwise the first axis gives the row count, and
    // check_shape has already fixed the column count.
    const auto rows = width == 0 ? static_cast<std::size_t>(array.size())
                                 : static_cast<std::size_t>(array.shape(0));
    auto converted = new_index_array(rows, width);
    auto* target = converted.mutable_data();
    if (is_dtype<std::int64_t>(array)) {
        convert_indices<std::int64_t>(array, target, width, what);
    } else if (is_dtype<std::int32_t>(array)) {
        convert_indices<std::int32_t>(array, target, width, what);
    } else if (is_dtype<std::uint64_t>(array)) {
        convert_indices<std::uint64_t>(array, target, width, what);
    } else if (is_dtype<std::uint32_t>(array)) {
        convert_indices<std::uint32_t>(array, target, width, what);
    } else if (kind == 'i') {
        convert_indices<std::int64_t>(array, target, width, what);
    } else {
        convert_indices<std::uint64_t>(array, target, width, what);
    }
    return Indices{std::move(converted), width};
}

void check_index_range(const Indices& indices, index_t limit, const char* what,
                       const char* limit_name) {
    const auto* values = indices.data();
    const auto width = indices.width();
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // The values are unsigned, so only the upper bound needs checking. With limit 4, a value
        // of 4 raises IndexError.
        if (values[i] >= limit) {
            throw py::index_error(position_text(what, i, width) + " = " +
                                  std::to_string(values[i]) +
                                  " is out of range: there are " +
                                  std::to_string(limit) + " " + limit_name);
        }
    }
}

py::array_t<double> read_points(py::handle source, index_t dimension,
                                const char* what) {
    const auto array = as_array(source, what);
    // Empty input yields zero points with `dimension` columns.
    if (array.size() == 0) {
        return new_double_array(0, dimension);
    }
    const auto kind = array.dtype().kind();
    // Integer coordinates are accepted and converted to double by forcecast below.
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw py::type_error(std::string{what} +
                             " must hold real coordinates, not " +
                             dtype_text(array));
    }
    check_shape(array, dimension, what);
    auto points =
        py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(
            array);
    const double* values = points.data();
    const auto size = static_cast<std::size_t>(points.size());
    for (std::size_t i = 0; i < size; ++i) {
        // i / dimension gives the point row. With dimension 3, flat position 7 is reported as
        // point 2.
        if (!std::isfinite(values[i])) {
            throw py::value_error(
                std::string{what} + "[" + std::to_string(i / dimension) +
                "] has a non-finite coordinate (NaN or infinite)");
        }
    }
    return points;
}

std::vector<bool> read_flags(py::handle source, std::size_t count,
                             const char* what) {
    const auto array = as_array(source, what);
    const auto kind = array.dtype().kind();
    // An empty array passes whatever its dtype, matching read_indices and read_points.
    if (array.size() != 0 && kind != 'b' && kind != 'i' && kind != 'u') {
        throw py::type_error(std::string{what} + " must hold booleans, not " +
                             dtype_text(array));
    }
    // The length must equal count exactly. When count is 0, an empty array of any shape passes.
    if (static_cast<std::size_t>(array.size()) != count ||
        (count != 0 && array.ndim() != 1)) {
        throw py::value_error(std::string{what} +
                              " must have one flag per "
                              "element (" +
                              std::to_string(count) + "), not shape " +
                              shape_text(array));
    }
    const auto flags =
        py::array_t<bool, py::array::c_style | py::array::forcecast>::ensure(
            array);
    // Copies into a vector<bool>, so the result does not depend on the numpy array after return.
    return std::vector<bool>(flags.data(), flags.data() + count);
}

py::array_t<index_t> index_array(const std::vector<index_t>& values) {
    // Width 0 makes a flat array with one entry per value.
    auto result = new_index_array(values.size(), 0);
    std::copy(values.begin(), values.end(), result.mutable_data());
    return result;
}

py::array_t<index_t> new_index_array(std::size_t rows, std::size_t width) {
    // Width 0 gives shape (rows,), otherwise (rows, width). The contents are uninitialised, so
    // callers must fill them.
    if (width == 0) {
        return py::array_t<index_t>(static_cast<py::ssize_t>(rows));
    }
    return py::array_t<index_t>(std::vector<py::ssize_t>{
        static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(width)});
}

py::array_t<double> new_double_array(std::size_t rows, std::size_t width) {
    if (width == 0) {
        return py::array_t<double>(static_cast<py::ssize_t>(rows));
    }
    return py::array_t<double>(std::vector<py::ssize_t>{
        static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(width)});
}
} // namespace python
} // namespace quarn
