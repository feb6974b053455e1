#pragma once

#include <cstddef>
#include <cstdint>

#include <quarn/mesh/mesh_export.h>

namespace quarn {
namespace detail {
// Returns the CRC-32 (the IEEE 802.3 polynomial, reflected, as zip files
// use it) of `size` bytes at `data`, continuing from `crc`, the checksum
// of the bytes before them (0 for none). Exported for the fuzz targets,
// which mend the checksum of mutated files.
QUARN_MESH_API std::uint32_t update_crc32(std::uint32_t crc, const void* data,
                                          std::size_t size);
} // namespace detail
} // namespace quarn
