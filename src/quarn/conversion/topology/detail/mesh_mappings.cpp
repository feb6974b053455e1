#include <quarn/conversion/topology/detail/mesh_mappings.h>

#include <utility>
#include <vector>

#include <quarn/basic/mesh_element.h>
#include <quarn/conversion/identification/component_mapping_keys.h>

namespace quarn {
namespace internal {
template <typename Key>
void keep_identity(GenericMapping<Key>& mapping, const Key& key,
                   bool is_initial) {
    if (is_initial && !mapping.has_mapping_input(key) &&
        !mapping.has_mapping_output(key)) {
        mapping.map(key, key);
    }
}

template <typename Key>
void record_replacement(GenericMapping<Key>& mapping, const Key& old,
                        absl::Span<const Key> replacements, bool is_initial) {
    if (mapping.has_mapping_output(old)) {
        // Copied: the links change under us.
        const auto inputs = mapping.out2in(old);
        for (const auto& input : inputs) {
            for (const auto& replacement : replacements) {
                mapping.map(input, replacement);
            }
        }
        mapping.delete_out(old);
        return;
    }
    // An initial key with outputs of its own is no longer `old`: the key
    // now names something unrelated to it.
    if (is_initial && !mapping.has_mapping_input(old)) {
        if (replacements.empty()) {
            mapping.map_to_nothing(old);
        }
        for (const auto& replacement : replacements) {
            mapping.map(old, replacement);
        }
    }
}

template <typename Key>
void record_copy(GenericMapping<Key>& mapping, const Key& original,
                 const Key& copy, bool is_initial) {
    keep_identity(mapping, original, is_initial);
    if (!mapping.has_mapping_output(original)) {
        return;
    }
    const auto inputs = mapping.out2in(original);
    for (const auto& input : inputs) {
        mapping.map(input, copy);
    }
}

template <typename Key>
void record_renumbering(GenericMapping<Key>& mapping, const uuid& component,
                        absl::Span<const index_t> old2new, bool is_initial) {
    // Three passes, so that a move never sees links another move of this
    // renumbering made or erased: the new links from whoever reaches each
    // moved key, then the links to the moved keys go, then the new links
    // are made.
    const ComponentMappingKeys<Key> keys{mapping, component, old2new.size()};
    if (!keys.may_have_outputs()) {
        // Nothing reaches the component's keys: no move can see another's
        // links, and each key goes straight to its new place, without a
        // list of links the size of the component.
        if (!is_initial) {
            return;
        }
        constexpr auto AHEAD = GenericMapping<Key>::PREFETCH_DISTANCE;
        for (index_t old = 0; old < old2new.size(); ++old) {
            if (old + AHEAD < old2new.size() && old2new[old + AHEAD] != NO_ID) {
                mapping.prefetch_output({component, old2new[old + AHEAD]});
            }
            const auto now = old2new[old];
            if (now == old || keys.is_input(old)) {
                continue;
            }
            if (now == NO_ID) {
                mapping.map_to_nothing({component, old});
            } else {
                mapping.map({component, old}, {component, now});
            }
        }
        return;
    }
    std::vector<std::pair<Key, Key>> links;
    for (index_t old = 0; old < old2new.size(); ++old) {
        const auto now = old2new[old];
        if (now == old) {
            continue;
        }
        const Key old_key{component, old};
        const Key new_key{component, now};
        if (keys.is_output(old)) {
            if (now != NO_ID) {
                for (const auto& input : mapping.out2in(old_key)) {
                    links.emplace_back(input, new_key);
                }
            }
        } else if (is_initial && !keys.is_input(old)) {
            // An initial key with outputs of its own is no longer `old`:
            // the key now names something unrelated to it.
            if (now == NO_ID) {
                mapping.map_to_nothing(old_key);
            } else {
                links.emplace_back(old_key, new_key);
            }
        }
    }
    // A deleted key's inputs reach nothing unless the links give them a
    // new place: deletions are said, and the links then end them.
    for (index_t old = 0; old < old2new.size(); ++old) {
        if (old2new[old] != old && keys.is_output(old)) {
            if (old2new[old] == NO_ID) {
                mapping.delete_out({component, old});
            } else {
                mapping.erase_out({component, old});
            }
        }
    }
    mapping.reserve(mapping.size_in() + links.size());
    mapping.map_all(links);
}

#define QUARN_MESH_MAPPINGS_INSTANTIATE(Key)                                   \
    template QUARN_CONVERSION_API void keep_identity(GenericMapping<Key>&,     \
                                                     const Key&, bool);        \
    template QUARN_CONVERSION_API void record_replacement(                     \
        GenericMapping<Key>&, const Key&, absl::Span<const Key>, bool);        \
    template QUARN_CONVERSION_API void record_copy(                            \
        GenericMapping<Key>&, const Key&, const Key&, bool);                   \
    template QUARN_CONVERSION_API void record_renumbering(                     \
        GenericMapping<Key>&, const uuid&, absl::Span<const index_t>, bool)

QUARN_MESH_MAPPINGS_INSTANTIATE(MeshVertex);
QUARN_MESH_MAPPINGS_INSTANTIATE(MeshElement);
} // namespace internal
} // namespace quarn
