#pragma once

// Checked conversions of numpy arrays (or anything numpy.asarray takes)
// into the indices and points the builders consume, and the arrays that
// carry mesh data back to Python. Every check runs before the caller
// builds anything, so a refused array leaves the mesh as it was.

#include <cstddef>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <quarn/basic/index.h>

namespace quarn {
namespace python {
namespace py = pybind11;

// Indices read from a Python array: a view of a C-contiguous uint32 array
// when the caller gave one, else a converted copy. Row-major, `width`
// indices per row (1 for a flat list).
class Indices {
public:
    Indices() = default;
    Indices(py::array_t<index_t> storage, std::size_t width);

    // Returns the number of rows.
    std::size_t nb_rows() const { return width_ == 0 ? 0 : size_ / width_; }

    // Returns the number of indices.
    std::size_t size() const { return size_; }

    // Returns the indices, row after row.
    const index_t* data() const { return data_; }

    // Returns the number of indices per row (1 for a flat list).
    std::size_t width() const { return width_; }

    // Returns the indices of row `row`.
    const index_t* row(std::size_t row) const { return data_ + row * width_; }

private:
    py::array_t<index_t> storage_;
    const index_t* data_{nullptr};
    std::size_t size_{0};
    std::size_t width_{1};
};

// Reads `source` as integer indices: rows of `width` when width > 0 (an
// array of shape (n, width)), a flat sequence when width == 0. Any integer
// dtype is accepted; an empty sequence of any dtype gives no index. Throws
// TypeError for a non-integer dtype, ValueError for a wrong shape or a
// negative value or one above 32 bits, naming `what` and the position.
Indices read_indices(py::handle source, std::size_t width, const char* what);

// Throws IndexError naming `what`, the position and the value unless every
// index is below `limit`; `limit_name` says what the limit counts.
void check_index_range(const Indices& indices, index_t limit, const char* what,
                       const char* limit_name);

// Reads `source` as an (n, dimension) array of finite coordinates (any
// real or integer dtype, converted to float64; an empty sequence gives no
// point). Throws TypeError for another dtype, ValueError for a wrong shape
// or a NaN or infinite coordinate, naming `what` and the row.
py::array_t<double> read_points(py::handle source, index_t dimension,
                                const char* what);

// Reads a flat array of one flag per element (`count` of them), of bool or
// integer dtype (non-zero is true). Throws TypeError or ValueError naming
// `what` otherwise.
std::vector<bool> read_flags(py::handle source, std::size_t count,
                             const char* what);

// Returns a copy of `values` as a new flat uint32 array.
py::array_t<index_t> index_array(const std::vector<index_t>& values);

// Returns a new uint32 array of `rows` x `width` (flat when width == 0).
py::array_t<index_t> new_index_array(std::size_t rows, std::size_t width);

// Returns a new float64 array of `rows` x `width` (flat when width == 0).
py::array_t<double> new_double_array(std::size_t rows, std::size_t width);

// Returns the text "name[row]" or "name[row, column]" used in messages.
std::string position_text(const char* name, std::size_t flat,
                          std::size_t width);
} // namespace python
} // namespace quarn
