#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    // start with the same (smallest) vertex: the cycles are bucketed on a
    // hash of it by counting sort, with about as many buckets as cycles
    // whatever the vertex numbers, and each bucket is sorted, so that no
    // hash table is needed. Time O(n log b), n cycles, b the largest
    // bucket.
    std::vector<std::pair<index_t, index_t>> repeated() const {
        const auto nb = size();
        unsigned bits = 1;
        while ((std::size_t{1} << bits) < nb) {
            ++bits;
        }
        const auto bucket_of = [bits](index_t first) {
            return static_cast<std::size_t>(
                (std::uint64_t{first} * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        };
        const std::size_t nb_buckets = std::size_t{1} << bits;
        std::vector<index_t> offsets(nb_buckets + 1, 0);
        for (index_t c = 0; c < nb; ++c) {
            if (!cycle(c).empty()) {
                ++offsets[bucket_of(cycle(c)[0]) + 1];
            }
        }
        for (std::size_t b = 0; b < nb_buckets; ++b) {
            offsets[b + 1] += offsets[b];
        }
        std::vector<index_t> bucketed(offsets.back());
        {
            auto cursor = offsets;
            for (index_t c = 0; c < nb; ++c) {
                if (!cycle(c).empty()) {
                    bucketed[cursor[bucket_of(cycle(c)[0])]++] = c;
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
        for (std::size_t b = 0; b < nb_buckets; ++b) {
            const auto begin = bucketed.begin() + offsets[b];
            const auto end = bucketed.begin() + offsets[b + 1];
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
