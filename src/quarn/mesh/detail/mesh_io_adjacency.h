#pragma once

#include <cstdint>

#include <quarn/basic/concat.h>
#include <quarn/basic/index.h>
#include <quarn/mesh/detail/binary_stream_reader.h>

namespace quarn {
namespace detail {
// Returns the code of the element across one side of `element`: 0 on the
// border (`adjacent` NO_ID), k + 1 for element + k when k >= 0, k when
// k < 0. Neighbours are mostly close in index, which keeps the varints
// short.
inline std::int64_t adjacency_code(index_t element, index_t adjacent) {
    if (adjacent == NO_ID) {
        return 0;
    }
    const auto k = static_cast<std::int64_t>(adjacent) - element;
    return k >= 0 ? k + 1 : k;
}

// Reads the code of side `side` of `element` and returns the element
// across, NO_ID on the border. Throws OpenQuarnMeshException (kind 0) when
// the code names none of the `nb_elements` elements.
inline index_t read_adjacent(BinaryStreamReader& reader, index_t element,
                             index_t side, index_t nb_elements) {
    const auto code = reader.read_signed_varint("an adjacency");
    if (code == 0) {
        return NO_ID;
    }
    // Beyond this bound the sum below could overflow; no element is there.
    constexpr std::int64_t LIMIT = std::int64_t{1} << 33;
    const auto adjacent =
        code > LIMIT || code < -LIMIT
            ? std::int64_t{-1}
            : static_cast<std::int64_t>(element) + (code > 0 ? code - 1 : code);
    if (adjacent < 0 || adjacent >= nb_elements) {
        reader.fail("read_mesh",
                    concat("Side ", side, " of element ", element,
                           " names an adjacent element out of range (",
                           nb_elements, " elements)"));
    }
    return static_cast<index_t>(adjacent);
}
} // namespace detail
} // namespace quarn
