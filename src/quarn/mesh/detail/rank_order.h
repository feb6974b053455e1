#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/prefetch.h>
#include <quarn/basic/index.h>
#include <quarn/basic/openquarn_exception.h>

namespace quarn {
namespace detail {
// Throws OpenQuarnMeshException (kind 0), naming `operation`, unless
// `ranks` gives one rank per vertex of a mesh of `nb_vertices` vertices.
inline void check_ranks(absl::Span<const index_t> ranks, index_t nb_vertices,
                        const char* operation) {
    if (ranks.size() != nb_vertices) {
        throw OpenQuarnMeshException({}, ExceptionKind::INVALID_INPUT,
                                     concat("[", operation, "] ", ranks.size(),
                                            " ranks given for ", nb_vertices));
    }
}

// Returns, for every element, its new index once the elements are sorted
// by `keys` (NO_ID last), elements of one key keeping their relative
// order: a counting sort over the keys squeezed to 0..max + 1. Elements in
// random order read their buckets at random, so each is asked for ahead.
inline std::vector<index_t> order_by_rank(absl::Span<const index_t> keys) {
    index_t max_key = 0;
    for (const auto key : keys) {
        if (key != NO_ID) {
            max_key = std::max(max_key, key);
        }
    }
    const auto bucket = [max_key](index_t key) {
        return key == NO_ID ? max_key + 1 : key;
    };
    const auto nb = static_cast<index_t>(keys.size());
    std::vector<index_t> offsets(std::size_t{max_key} + 3, 0);
    for (index_t element = 0; element < nb; ++element) {
        if (element + PREFETCH_AHEAD < nb) {
            prefetch(&offsets[bucket(keys[element + PREFETCH_AHEAD]) + 1]);
        }
        ++offsets[bucket(keys[element]) + 1];
    }
    for (std::size_t b = 1; b < offsets.size(); ++b) {
        offsets[b] += offsets[b - 1];
    }
    std::vector<index_t> old2new(nb);
    for (index_t element = 0; element < nb; ++element) {
        if (element + PREFETCH_AHEAD < nb) {
            prefetch(&offsets[bucket(keys[element + PREFETCH_AHEAD])]);
        }
        old2new[element] = offsets[bucket(keys[element])]++;
    }
    return old2new;
}
} // namespace detail
} // namespace quarn
