#pragma once

#include <memory>

namespace quarn {
namespace detail {
// Turns the result of clone_vertex_set() into the mesh kind that asked;
// the implementation always clones into its own type.
template <typename Mesh, typename Base>
std::unique_ptr<Mesh> typed_clone(std::unique_ptr<Base> clone) {
    return std::unique_ptr<Mesh>{static_cast<Mesh*>(clone.release())};
}
} // namespace detail
} // namespace quarn
