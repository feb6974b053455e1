#pragma once

#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
namespace detail {
// Gathers the elements 0 to n - 1 into connected parts from the links
// given between them: a union-find forest in which every element points to
// a smaller one or to itself, so that the root of a part is its smallest
// element (Rem's algorithm with splicing). Near-linear in the number of
// elements and links.
class QUARN_MESH_API ConnectedParts {
public:
    // Starts with every element in a part of its own.
    explicit ConnectedParts(index_t nb_elements);

    // Merges the parts of `element` and `other`.
    void join(index_t element, index_t other);

    // Returns the parts ordered by their smallest element, each listing its
    // elements by increasing index, and empties the forest: call it last,
    // once. Linear.
    std::vector<std::vector<index_t>> parts();

private:
    std::vector<index_t> parents_;
};
} // namespace detail
} // namespace quarn
