#pragma once

#include <vector>

#include <quarn/basic/index.h>

namespace quarn {
namespace testing {
// The triangles of an n x n grid of squares whose (n + 1)^2 vertices are
// numbered row by row (vertex (i, j) is j (n + 1) + i): each square gives
// two triangles around its diagonal from (i, j) to (i + 1, j + 1), both
// turning the same way; squares come row by row.
inline std::vector<std::vector<index_t>> grid_triangles(index_t n) {
    std::vector<std::vector<index_t>> triangles;
    triangles.reserve(2 * std::size_t{n} * n);
    for (index_t j = 0; j < n; ++j) {
        for (index_t i = 0; i < n; ++i) {
            const auto corner = j * (n + 1) + i;
            triangles.push_back({corner, corner + 1, corner + n + 2});
            triangles.push_back({corner, corner + n + 2, corner + n + 1});
        }
    }
    return triangles;
}
} // namespace testing
} // namespace quarn
