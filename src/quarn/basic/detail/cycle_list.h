#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// Vertex cycles (normalised by VertexCycle) stored one after the other in
// one array: cycle c holds entries [offsets[c], offsets[c + 1]).
class CycleList {
public:
    // Appends a normalised cycle; returns its index.
    index_t add(absl::Span<const index_t> normalised) {
        vertices_.insert(vertices_.end(), normalised.begin(), normalised.end());
        offsets_.push_back(static_cast<index_t>(vertices_.size()));
        return static_cast<index_t>(offsets_.size() - 2);
    }

    // Prepares room for `count` cycles of `size` vertices.
    void reserve(std::size_t count, std::size_t size) {
        offsets_.reserve(count + 1);
        vertices_.reserve(count * size);
    }

    index_t size() const { return static_cast<index_t>(offsets_.size() - 1); }

    absl::Span<const index_t> cycle(index_t c) const {
        return absl::MakeConstSpan(vertices_).subspan(
            offsets_[c], offsets_[c + 1] - offsets_[c]);
    }

    // Returns, by increasing index, every cycle equal to an earlier one,
    // paired with the first cycle equal to it. Equal normalised cycles
    // start with the same (smallest) vertex: the cycles are bucketed on it
    // by counting sort and each bucket is sorted, so that nothing is
    // hashed. Time O(n + v + n log b), n cycles, v the largest vertex, b
    // the largest bucket.
    std::vector<std::pair<index_t, index_t>> repeated() const {
        const auto nb = size();
        index_t nb_vertices = 0;
        for (index_t c = 0; c < nb; ++c) {
            if (!cycle(c).empty()) {
                nb_vertices = std::max(nb_vertices, cycle(c)[0] + 1);
            }
        }
        std::vector<index_t> offsets(std::size_t{nb_vertices} + 1, 0);
        for (index_t c = 0; c < nb; ++c) {
            if (!cycle(c).empty()) {
                ++offsets[cycle(c)[0] + 1];
            }
        }
        for (index_t v = 0; v < nb_vertices; ++v) {
            offsets[v + 1] += offsets[v];
        }
        std::vector<index_t> bucketed(offsets.back());
        {
            auto cursor = offsets;
            for (index_t c = 0; c < nb; ++c) {
                if (!cycle(c).empty()) {
                    bucketed[cursor[cycle(c)[0]]++] = c;
                }
            }
        }
        const auto less = [this](index_t a, index_t b) {
            const auto ca = cycle(a);
            const auto cb = cycle(b);
            return std::lexicographical_compare(ca.begin(), ca.end(),
                                                cb.begin(), cb.end()) ||
                   (ca == cb && a < b);
        };
        std::vector<std::pair<index_t, index_t>> repeated;
        for (index_t v = 0; v < nb_vertices; ++v) {
            const auto begin = bucketed.begin() + offsets[v];
            const auto end = bucketed.begin() + offsets[v + 1];
            if (end - begin < 2) {
                continue;
            }
            std::sort(begin, end, less);
            // Sorted by cycle then index: a run starts with its first.
            auto first = *begin;
            for (auto it = begin + 1; it != end; ++it) {
                if (cycle(*it) == cycle(first)) {
                    repeated.emplace_back(*it, first);
                } else {
                    first = *it;
                }
            }
        }
        std::sort(repeated.begin(), repeated.end());
        return repeated;
    }

private:
    std::vector<index_t> offsets_{0};
    std::vector<index_t> vertices_;
};
} // namespace detail
} // namespace quarn
