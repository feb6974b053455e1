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
// one array: cycle c holds entries [offsets[c], offsets[c + 1]). Each
// cycle is hashed as it comes, while its vertices are at hand.
class CycleList {
public:
    // Appends a normalised cycle; returns its index.
    index_t add(absl::Span<const index_t> normalised) {
        std::uint64_t hash = 0x84222325CBF29CE4ull;
        for (const auto vertex : normalised) {
            vertices_.push_back(vertex);
            hash = (hash ^ vertex) * 0x100000001B3ull;
            hash ^= hash >> 29;
        }
        hashes_.push_back(hash * 0x9E3779B97F4A7C15ull);
        offsets_.push_back(static_cast<index_t>(vertices_.size()));
        if (!normalised.empty()) {
            nb_first_vertices_ =
                std::max(nb_first_vertices_, std::size_t{normalised[0]} + 1);
        }
        return static_cast<index_t>(offsets_.size() - 2);
    }

    // Prepares room for `count` cycles of `size` vertices.
    void reserve(std::size_t count, std::size_t size) {
        offsets_.reserve(count + 1);
        hashes_.reserve(count);
        vertices_.reserve(count * size);
    }

    index_t size() const { return static_cast<index_t>(offsets_.size() - 1); }

    absl::Span<const index_t> cycle(index_t c) const {
        return absl::MakeConstSpan(vertices_).subspan(
            offsets_[c], offsets_[c + 1] - offsets_[c]);
    }

    // Returns, by increasing index, every cycle equal to an earlier one,
    // paired with the first cycle equal to it. The (hash, cycle) pairs are
    // bucketed by counting sort: on their first vertex when the vertices
    // are numbered densely (equal cycles start alike once normalised, and
    // cycles stored in the order of their vertices fill the buckets nearly
    // in order), otherwise on the hash, with about one bucket per cycle.
    // Each bucket is sorted by hash then index: cycles are read again only
    // where two hashes are equal, and no hash table is needed. Linear time
    // for bounded buckets.
    std::vector<std::pair<index_t, index_t>> repeated() const {
        const auto nb = size();
        const auto& hashes = hashes_;
        const auto nb_first_vertices = nb_first_vertices_;
        unsigned bits = 1;
        while ((std::size_t{1} << bits) < nb) {
            ++bits;
        }
        // A stray vertex number (NO_ID) would make the buckets huge.
        const bool by_vertex = nb_first_vertices > 0 &&
                               nb_first_vertices <= 4 * std::size_t{nb} + 1024;
        const std::size_t nb_buckets =
            by_vertex ? nb_first_vertices : std::size_t{1} << bits;
        const auto bucket_of = [&](index_t c) {
            return by_vertex
                       ? std::size_t{first_vertex(c)}
                       : static_cast<std::size_t>(hashes[c] >> (64 - bits));
        };
        std::vector<index_t> offsets(nb_buckets + 1, 0);
        for (index_t c = 0; c < nb; ++c) {
            ++offsets[bucket_of(c) + 1];
        }
        for (std::size_t b = 0; b < nb_buckets; ++b) {
            offsets[b + 1] += offsets[b];
        }
        std::vector<std::pair<std::uint64_t, index_t>> bucketed(nb);
        {
            auto cursor = offsets;
            for (index_t c = 0; c < nb; ++c) {
                bucketed[cursor[bucket_of(c)]++] = {hashes[c], c};
            }
        }
        std::vector<std::pair<index_t, index_t>> repeated;
        std::vector<index_t> firsts;
        for (std::size_t b = 0; b < nb_buckets; ++b) {
            const auto begin = bucketed.begin() + offsets[b];
            const auto end = bucketed.begin() + offsets[b + 1];
            if (end - begin < 2) {
                continue;
            }
            // Filled in increasing cycle order: already sorted by index.
            std::sort(begin, end);
            for (auto run = begin; run != end;) {
                auto run_end = run + 1;
                while (run_end != end && run_end->first == run->first) {
                    ++run_end;
                }
                // Equal hashes: the first cycle of each distinct content
                // stays, the others repeat it.
                firsts.clear();
                for (auto it = run; it != run_end; ++it) {
                    const auto same = std::find_if(
                        firsts.begin(), firsts.end(), [&](index_t first) {
                            return cycle(first) == cycle(it->second);
                        });
                    if (same == firsts.end()) {
                        firsts.push_back(it->second);
                    } else {
                        repeated.emplace_back(it->second, *same);
                    }
                }
                run = run_end;
            }
        }
        std::sort(repeated.begin(), repeated.end());
        return repeated;
    }

private:
    // The first vertex of cycle c; 0 for an empty cycle.
    index_t first_vertex(index_t c) const {
        return offsets_[c] == offsets_[c + 1] ? 0 : vertices_[offsets_[c]];
    }

    std::vector<index_t> offsets_{0};
    std::vector<index_t> vertices_;
    std::vector<std::uint64_t> hashes_;
    // One more than the largest first vertex.
    std::size_t nb_first_vertices_{0};
};
} // namespace detail
} // namespace quarn
