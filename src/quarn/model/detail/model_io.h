#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include <quarn/model/model_export.h>

namespace quarn {
namespace detail {
// Native model file, in the encoding of BinaryStreamWriter (little-endian,
// varints, length-prefixed UTF-8 texts), meshes as mesh_io.h describes:
//
//   8 magic bytes: "OQ-BREP" or "OQ-SCTN", then a zero byte
//   u32 format version: 1
//   per component type, in this order: tag "CRNR" corners, "LINE" lines,
//   "SURF" surfaces, "BLCK" blocks (BRep only), "MBND" model boundaries,
//   "CCOL" corner, "LCOL" line, "SCOL" surface collections; then a u32
//   count and, per component in the model's order: uuid, u8 has name
//   [, text name], and for corners, lines, surfaces and blocks u8 active
//   and the mesh record
//   tag "RELS": u32 count, per relation in creation order: u8 kind
//   (0 boundary, 1 internal, 2 item), varint from, varint to, where a
//   component is numbered by its place in the sections above, corners
//   first; boundaries go up one dimension (corner to line, line to
//   surface, surface to block), internal relations up at least one, items
//   into a model boundary (lines in a Section, surfaces in a BRep) or a
//   collection of their own type
//   tag "UVTX": u32 count of unique vertices, per unique vertex: varint
//   count of registrations, then per registration in order: varint mesh
//   component (corners, lines, surfaces, blocks numbered in that order),
//   varint mesh vertex
//   tag "END.", u32 CRC-32 of every byte before it
//
// Collections and model boundaries have no active flag: no edit can turn
// them inactive. Collection items are the item relations, in order.

// Writes `model` (Section or BRep) to the file `filename`. Throws
// OpenQuarnModelException (kind 0) "[<operation>] Cannot save ..." naming
// the file when it cannot be written or the model cannot be saved (a uuid
// shared by two components, a name that is not UTF-8). Relations and
// registrations naming a component the model lacks, or a vertex its mesh
// lacks, are left out with a warning. A failed save may leave a partial
// file, which loading refuses.
template <typename Model>
void save_model(const Model& model, std::string_view filename,
                const char* operation);

// Reads a model written by save_model from the file `filename`. Throws
// OpenQuarnModelException (kind 0) "[<operation>] Cannot load ..." naming
// the file and the problem on any unreadable, truncated, corrupted or
// hostile content; nothing is returned then.
template <typename Model>
Model load_model(std::string_view filename, const char* operation);

// Writes `model` to `stream` as save_model writes a file. Throws
// OpenQuarnModelException (kind 0) "[<operation>] Cannot save the model:
// ..." when it cannot be saved or the stream fails. Exported for the fuzz
// targets, which work in memory.
template <typename Model>
QUARN_MODEL_API void write_model(const Model& model, std::ostream& stream,
                                 const char* operation);

// Reads the model held by the `size` bytes of `stream` from its current
// position, as load_model reads a file. Throws OpenQuarnModelException
// (kind 0) "[<operation>] Cannot load the data: ..." on any malformed
// content. Exported for the fuzz targets, which work in memory.
template <typename Model>
QUARN_MODEL_API Model read_model(std::istream& stream, std::uint64_t size,
                                 const char* operation);
} // namespace detail
} // namespace quarn
