#pragma once

#include <cstddef>

#include <absl/container/flat_hash_set.h>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
namespace internal {
// Answers, for one component, which of its mesh vertices or elements a
// mesh mapping holds as inputs and as outputs. A bulk step asks once per
// vertex or element of a large mesh while the mapping often holds few
// entries: when the mapping is no larger than the expected number of
// questions, its entries of the component are read once, in one pass, so
// that no question goes to its large scattered tables; otherwise every
// question is a lookup. The answers stay right while no input or output of
// the component is added or removed.
template <typename Key>
class QUARN_CONVERSION_API ComponentMappingKeys {
public:
    ComponentMappingKeys(const GenericMapping<Key>& mapping,
                         const uuid& component, std::size_t nb_questions);

    // Tells whether (component, index) is an input of the mapping.
    bool is_input(index_t index) const;

    // Tells whether (component, index) is an output of the mapping.
    bool is_output(index_t index) const;

    // Tells whether some key of the component may be an output: false only
    // when the entries were read and none is.
    bool may_have_outputs() const { return !read_ || !outputs_.empty(); }

private:
    const GenericMapping<Key>& mapping_;
    const uuid component_;
    const bool read_;
    absl::flat_hash_set<index_t> inputs_;
    absl::flat_hash_set<index_t> outputs_;
};
} // namespace internal
} // namespace quarn
