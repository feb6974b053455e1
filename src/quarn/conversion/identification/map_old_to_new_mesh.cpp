/*
 * Re-targets a GenericMapping when an old vertex, element or component is copied into a new one.
 * If the old value is an output, its inputs are followed back and also linked to the new value. If
 * it is not, it is linked directly only when it is initial. The public overloads all funnel into
 * one template and differ only in how they get the initial flag and the output test: a scan of the
 * initial components, a given bool, or precomputed ComponentMappingKeys for batches, which also
 * prefetch table entries ahead. Old outputs stay in place until erase_outputs removes them.
 */
#include <quarn/conversion/identification/map_old_to_new_mesh.h>

#include <algorithm>

#include <quarn/conversion/identification/component_mapping_keys.h>

namespace quarn {
namespace internal {
namespace {
// `old_is_output` tells whether `old_value` is an output of `mapping`.
template <typename Value>
void map_old_to_new(const Value& old_value, const Value& new_value,
                    GenericMapping<Value>& mapping, bool old_is_initial,
                    bool old_is_output) {
    // The old value's own links are left in place, so a later copy of the same old value finds the
    // same inputs and adds its new value beside the first.
    if (old_is_output) {
        if (old_is_initial && !mapping.has_mapping_input(old_value)) {
            // Other inputs reached it (a vertex welded onto it) but it was
            // still itself: keep that link and pass it on.
            mapping.map(old_value, old_value);
        }
        // Copied: mapping may grow the input lists under us.
        const auto inputs = mapping.out2in(old_value);
        for (const auto& input : inputs) {
            mapping.map(input, new_value);
        }
        return;
    }
    // Nothing reaches a non-output old value, so only an initial one gets a direct link; otherwise
    // nothing is recorded and an empty mapping stays empty.
    if (old_is_initial) {
        mapping.map(old_value, new_value);
    }
}

template <typename Value>
void map_old_to_new(const Value& old_value, const Value& new_value,
                    GenericMapping<Value>& mapping, bool old_is_initial) {
    // Asks the mapping itself whether the old value is an output, which costs one lookup per call.
    map_old_to_new(old_value, new_value, mapping, old_is_initial,
                   mapping.has_mapping_output(old_value));
}

template <typename Value>
void map_all_old_to_new(absl::Span<const std::pair<Value, Value>> pairs,
                        GenericMapping<Value>& mapping,
                        const ComponentMappingKeys<Value>& old_keys,
                        bool old_is_initial) {
    // Each step starts the lookups for the pair AHEAD positions later, so its table entries are
    // likely in cache when that pair is reached.
    constexpr auto AHEAD = GenericMapping<Value>::PREFETCH_DISTANCE;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // The bound check stops prefetching for the last AHEAD pairs, which are then handled
        // without it.
        if (i + AHEAD < pairs.size()) {
            const auto& [old_value, new_value] = pairs[i + AHEAD];
            mapping.prefetch_output(old_value);
            mapping.prefetch_input(old_value);
            mapping.prefetch_output(new_value);
        }
        const auto& [old_value, new_value] = pairs[i];
        // The output test reads old_keys by the old value's position in its component rather than
        // querying the mapping; this holds only because every old value lies on the component of
        // old_keys.
        map_old_to_new(
            old_value, new_value, mapping, old_is_initial,
            old_keys.is_output(detail::DenseKey<Value>::position(old_value)));
    }
}

// Linear scan; with an empty list, no component counts as initial.
bool is_listed(const uuid& component, absl::Span<const uuid> components) {
    return std::find(components.begin(), components.end(), component) !=
           components.end();
}

template <typename Value>
void erase_outputs(GenericMapping<Value>& mapping, const uuid& component,
                   index_t count) {
    // An empty mapping has no output to erase, so the keys are not even built.
    if (mapping.empty()) {
        return;
    }
    // Erasing an output changes no other output of the component.
    const ComponentMappingKeys<Value> keys{mapping, component, count};
    // Visits indices 0 to count - 1; a count of zero erases nothing.
    for (index_t index = 0; index < count; ++index) {
        if (keys.is_output(index)) {
            mapping.delete_out({component, index});
        }
    }
}
} // namespace

void map_old_to_new_mesh_vertices(const MeshVertex& old_vertex,
                                  const MeshVertex& new_vertex,
                                  GenericMapping<MeshVertex>& mapping,
                                  absl::Span<const uuid> initial_components) {
    // Costs a scan of initial_components per call; batch callers use the bool or keys overloads
    // instead.
    map_old_to_new(old_vertex, new_vertex, mapping,
                   is_listed(old_vertex.component_id, initial_components));
}

void map_old_to_new_mesh_vertices(const MeshVertex& old_vertex,
                                  const MeshVertex& new_vertex,
                                  GenericMapping<MeshVertex>& mapping,
                                  bool old_component_is_initial) {
    map_old_to_new(old_vertex, new_vertex, mapping, old_component_is_initial);
}

void map_old_to_new_mesh_elements(const MeshElement& old_element,
                                  const MeshElement& new_element,
                                  GenericMapping<MeshElement>& mapping,
                                  absl::Span<const uuid> initial_components) {
    map_old_to_new(old_element, new_element, mapping,
                   is_listed(old_element.component_id, initial_components));
}

void map_old_to_new_mesh_elements(const MeshElement& old_element,
                                  const MeshElement& new_element,
                                  GenericMapping<MeshElement>& mapping,
                                  bool old_component_is_initial) {
    map_old_to_new(old_element, new_element, mapping, old_component_is_initial);
}

void map_old_to_new_mesh_vertices(
    absl::Span<const std::pair<MeshVertex, MeshVertex>> pairs,
    GenericMapping<MeshVertex>& mapping,
    const ComponentMappingKeys<MeshVertex>& old_keys,
    bool old_component_is_initial) {
    map_all_old_to_new(pairs, mapping, old_keys, old_component_is_initial);
}

void map_old_to_new_mesh_elements(
    absl::Span<const std::pair<MeshElement, MeshElement>> pairs,
    GenericMapping<MeshElement>& mapping,
    const ComponentMappingKeys<MeshElement>& old_keys,
    bool old_component_is_initial) {
    map_all_old_to_new(pairs, mapping, old_keys, old_component_is_initial);
}

void map_old_to_new_component(const uuid& old_component,
                              const uuid& new_component,
                              GenericMapping<uuid>& mapping,
                              bool old_component_is_initial) {
    map_old_to_new(old_component, new_component, mapping,
                   old_component_is_initial);
}

void erase_mesh_outputs(GenericMapping<MeshVertex>& mapping,
                        const uuid& component, index_t count) {
    erase_outputs(mapping, component, count);
}

void erase_mesh_outputs(GenericMapping<MeshElement>& mapping,
                        const uuid& component, index_t count) {
    erase_outputs(mapping, component, count);
}
} // namespace internal
} // namespace quarn
