/*
 * Answers, for one component, whether an index is an input or an output of a GenericMapping, for
 * MeshVertex and MeshElement keys. The constructor decides once whether to copy the component's
 * positions into two hash sets, by comparing the mapping's in and out sizes with the expected
 * number of questions. Each query then reads a set or asks the mapping.
 */
#include <quarn/conversion/identification/component_mapping_keys.h>

namespace quarn {
namespace internal {
template <typename Key>
ComponentMappingKeys<Key>::ComponentMappingKeys(
    const GenericMapping<Key>& mapping, const uuid& component,
    std::size_t nb_questions)
    : mapping_(mapping), component_(component),
      read_(mapping.size_in() + mapping.size_out() <= nb_questions) {
    // When the pass is skipped, both sets stay empty and every query goes to the mapping. For
    // example, 30 entries against 10 questions skip it.
    if (!read_) {
        return;
    }
    for (const auto& entry : mapping.in2out_map()) {
        if (entry.first.component_id == component) {
            // Only the position is kept, so a query needs just the bare index_t.
            inputs_.insert(detail::DenseKey<Key>::position(entry.first));
        }
    }
    for (const auto& entry : mapping.out2in_map()) {
        if (entry.first.component_id == component) {
            outputs_.insert(detail::DenseKey<Key>::position(entry.first));
        }
    }
}

template <typename Key>
bool ComponentMappingKeys<Key>::is_input(index_t index) const {
    return read_ ? inputs_.contains(index)
                 : mapping_.has_mapping_input({component_, index});
}

template <typename Key>
bool ComponentMappingKeys<Key>::is_output(index_t index) const {
    return read_ ? outputs_.contains(index)
                 : mapping_.has_mapping_output({component_, index});
}

template class QUARN_CONVERSION_API ComponentMappingKeys<MeshVertex>;
template class QUARN_CONVERSION_API ComponentMappingKeys<MeshElement>;
} // namespace internal
} // namespace quarn
