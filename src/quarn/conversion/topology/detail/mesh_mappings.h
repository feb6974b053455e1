#pragma once

#include <absl/types/span.h>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/index.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
namespace internal {
class InitialComponents;

// Upkeep of the mesh vertex and element mappings of a reconstruction
// (initial mesh vertex or element to current one) while meshes change.
// The mappings are sparse: an initial key without entry is itself, at the
// same index; an initial key that is gone says so (map_to_nothing). `Key` is
// MeshVertex or MeshElement; `is_initial` tells whether the key's component
// existed when the reconstruction started. Every function is linear in the
// number of links it touches.

// Makes the implicit "still itself" of `key` explicit, so that other keys
// can be mapped onto it: maps `key` to itself when it is an initial key
// without entry.
template <typename Key>
QUARN_CONVERSION_API void keep_identity(GenericMapping<Key>& mapping,
                                        const Key& key, bool is_initial);

// Records that `old` is replaced by `replacements` (nothing: it is gone):
// the initial keys that reached `old` reach the replacements instead, and
// an initial `old` without entry maps to them itself; a key so left
// without output is recorded deleted.
template <typename Key>
QUARN_CONVERSION_API void
record_replacement(GenericMapping<Key>& mapping, const Key& old,
                   absl::Span<const Key> replacements, bool is_initial);

// Records that `copy` is a new copy of `original`, which stays: whatever
// reaches `original` reaches `copy` too.
template <typename Key>
QUARN_CONVERSION_API void record_copy(GenericMapping<Key>& mapping,
                                      const Key& original, const Key& copy,
                                      bool is_initial);

// Records the renumbering of the vertices or elements of `component`:
// old index m is now old2new[m] (NO_ID: deleted), a compaction or any
// permutation. Entries keep pointing at the same vertex or element; the
// initial keys that reached only deleted ones are recorded deleted.
template <typename Key>
QUARN_CONVERSION_API void
record_renumbering(GenericMapping<Key>& mapping, const uuid& component,
                   absl::Span<const index_t> old2new, bool is_initial);

// Records the renumbering tables of a modifier's clean(), one
// LinkedHashMap<uuid, std::vector<index_t>> per component type, into the
// matching part of a mesh mapping. Components are taken as initial
// through `initial`.
template <typename Key, typename Tables>
void record_renumberings(GenericMapping<Key>& mapping, const Tables& tables,
                         const InitialComponents& initial);
} // namespace internal
} // namespace quarn

#include <quarn/conversion/common/detail/initial_components.h>

namespace quarn {
namespace internal {
template <typename Key, typename Tables>
void record_renumberings(GenericMapping<Key>& mapping, const Tables& tables,
                         const InitialComponents& initial) {
    for (const auto& [component, old2new] : tables) {
        record_renumbering(mapping, component, old2new,
                           initial.contains(component));
    }
}
} // namespace internal
} // namespace quarn
