/*
 * Writes an edge or facet list in the numbering a load rebuilds: the number of kept entries, then
 * the entries' attributes mapped through the numbering's new2old. The map is null when the list
 * already matches that numbering.
 */
#include <quarn/mesh/detail/mesh_io_list_numbering.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/uuid.h>
#include <quarn/mesh/detail/binary_stream_writer.h>
#include <quarn/mesh/detail/mesh_io_attributes.h>

namespace quarn {
namespace detail {
void write_list(BinaryStreamWriter& writer, const ListNumbering& numbering,
                const AttributeManager& attributes, std::string_view entries,
                std::string_view elements, const uuid& mesh) {
    // Warns before writing, because attribute values of unused entries are lost.
    if (!numbering.is_kept()) {
        Logger::log_warn("[write_mesh] The list of ", entries, " of mesh ",
                         mesh, " is not numbered as its ", elements,
                         " number it: it is saved renumbered, dropping ",
                         numbering.nb_dropped(), " unused ", entries);
    }
    // The kept count, not the list's size, since a load checks its rebuilt list against it.
    writer.write_u32(numbering.nb_kept());
    write_attributes(writer, attributes, numbering.new2old(),
                     concat("the ", entries, " of mesh ", mesh));
}
} // namespace detail
} // namespace quarn
