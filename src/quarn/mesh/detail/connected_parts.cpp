#include <quarn/mesh/detail/connected_parts.h>

#include <numeric>
#include <utility>

namespace quarn {
namespace detail {
ConnectedParts::ConnectedParts(index_t nb_elements) : parents_(nb_elements) {
    std::iota(parents_.begin(), parents_.end(), index_t{0});
}

void ConnectedParts::join(index_t element, index_t other) {
    // Climbs from the side with the larger parent, re-pointing each
    // element passed to the smaller parent: parents only decrease, which
    // keeps every element above its parent and flattens the paths walked.
    auto& parents = parents_;
    while (parents[element] != parents[other]) {
        if (parents[element] < parents[other]) {
            std::swap(element, other);
        }
        const auto parent = parents[element];
        parents[element] = parents[other];
        if (parent == element) {
            return;
        }
        element = parent;
    }
}

std::vector<std::vector<index_t>> ConnectedParts::parts() {
    // In increasing order, the parent of an element is smaller and already
    // points to its root: one step makes every element point to its root,
    // and roots, the smallest elements of their parts, come in order.
    const auto nb_elements = static_cast<index_t>(parents_.size());
    std::vector<index_t> part_sizes;
    for (index_t element = 0; element < nb_elements; ++element) {
        auto& parent = parents_[element];
        if (parent == element) {
            parent = static_cast<index_t>(part_sizes.size());
            part_sizes.push_back(1);
        } else {
            // The root's entry already holds its part index.
            parent = parents_[parent];
            ++part_sizes[parent];
        }
    }
    std::vector<std::vector<index_t>> result(part_sizes.size());
    for (std::size_t part = 0; part < result.size(); ++part) {
        result[part].reserve(part_sizes[part]);
    }
    for (index_t element = 0; element < nb_elements; ++element) {
        result[parents_[element]].push_back(element);
    }
    parents_.clear();
    return result;
}
} // namespace detail
} // namespace quarn
