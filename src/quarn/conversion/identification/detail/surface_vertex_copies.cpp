#include <quarn/conversion/identification/detail/surface_vertex_copies.h>

namespace quarn {
namespace internal {
void map_surface_vertex_copy(GenericMapping<MeshVertex>& mapping,
                             const MeshVertex& source, const MeshVertex& copy,
                             bool source_is_initial) {
    if (mapping.has_mapping_output(source)) {
        // Copied first: mapping grows the lists.
        const auto inputs = mapping.out2in(source);
        for (const auto& input : inputs) {
            mapping.map(input, copy);
        }
        return;
    }
    // An input that is no output: the initial vertex of that index went
    // elsewhere and no input reaches the current one.
    if (!source_is_initial || mapping.has_mapping_input(source)) {
        return;
    }
    // Mapping an entry-less vertex ends its implicit identity: keep it
    // explicitly before adding the copy.
    mapping.map(source, source);
    mapping.map(source, copy);
}
} // namespace internal
} // namespace quarn
