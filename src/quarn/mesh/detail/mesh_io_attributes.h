#pragma once

#include <string_view>
#include <vector>

#include <quarn/basic/index.h>

namespace quarn {
class AttributeManager;
namespace detail {
class BinaryStreamReader;
class BinaryStreamWriter;

// Writes the attributes of `manager` whose value type the format holds
// (see mesh_io.h), in creation order; each other attribute is skipped with
// a warning naming it and `owner` ("vertices of mesh <uuid>"...). Element
// i of the file is element (*new2old)[i] of the manager; a null `new2old`
// keeps the numbering.
void write_attributes(BinaryStreamWriter& writer,
                      const AttributeManager& manager,
                      const std::vector<index_t>* new2old,
                      std::string_view owner);

// Reads attributes written by write_attributes into `manager`, whose
// element count must be the one they were written with. Throws
// OpenQuarnMeshException (kind 0) on malformed data: unknown kind or value
// type, repeated name, element out of range, bad value encoding.
void read_attributes(BinaryStreamReader& reader, AttributeManager& manager);
} // namespace detail
} // namespace quarn
