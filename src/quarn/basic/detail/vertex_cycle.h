#pragma once

#include <algorithm>
#include <utility>

namespace quarn {
namespace detail {
// A cycle of vertex indices (a polygon's or facet's vertex list, or an
// edge's two vertices) normalised so that two cycles holding the same
// values in the same cyclic order, in either direction, compare equal:
// it starts at its smallest entry and continues towards the smaller of
// that entry's two neighbours. A two-entry cycle is the sorted pair.
//
// Container is a random-access sequence of comparable values, typically
// std::vector<index_t> or std::array<index_t, 2>.
template <typename Container>
class VertexCycle {
public:
    explicit VertexCycle(Container vertices) : vertices_(std::move(vertices)) {
        normalize();
    }

    // Returns the normalised vertex list.
    const Container& vertices() const { return vertices_; }

    friend bool operator==(const VertexCycle& a, const VertexCycle& b) {
        return a.vertices_ == b.vertices_;
    }
    friend bool operator!=(const VertexCycle& a, const VertexCycle& b) {
        return !(a == b);
    }
    friend bool operator<(const VertexCycle& a, const VertexCycle& b) {
        return a.vertices_ < b.vertices_;
    }

    template <typename H>
    friend H AbslHashValue(H h, const VertexCycle& cycle) {
        for (const auto& vertex : cycle.vertices_) {
            h = H::combine(std::move(h), vertex);
        }
        return H::combine(std::move(h), cycle.vertices_.size());
    }

private:
    void normalize() {
        if (vertices_.size() < 2) {
            return;
        }
        std::rotate(vertices_.begin(),
                    std::min_element(vertices_.begin(), vertices_.end()),
                    vertices_.end());
        if (vertices_.back() < vertices_[1]) {
            std::reverse(std::next(vertices_.begin()), vertices_.end());
        }
    }

    Container vertices_;
};
} // namespace detail
} // namespace quarn
