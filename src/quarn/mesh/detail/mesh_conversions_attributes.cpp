#include <quarn/mesh/detail/mesh_conversions_attributes.h>

#include <numeric>

#include <quarn/mesh/attribute_manager.h>

namespace quarn {
namespace detail {
void carry_attributes(const AttributeManager& source, AttributeManager& target,
                      const std::vector<index_t>& main_targets,
                      const std::vector<std::pair<index_t, index_t>>& copies) {
    // A deep copy keeps every attribute exactly; a permutation then puts
    // each source value on its target and the default values, which the
    // growth appends, on the elements left.
    const auto nb_targets = target.nb_elements();
    target.copy(source);
    target.resize(nb_targets);
    std::vector<index_t> old2new(nb_targets, NO_ID);
    std::vector<bool> taken(nb_targets, false);
    for (index_t element = 0; element < main_targets.size(); ++element) {
        old2new[element] = main_targets[element];
        taken[main_targets[element]] = true;
    }
    index_t free = 0;
    for (auto element = static_cast<index_t>(main_targets.size());
         element < nb_targets; ++element) {
        while (taken[free]) {
            ++free;
        }
        old2new[element] = free++;
    }
    target.permute_elements(old2new);
    for (const auto& copy : copies) {
        target.assign_attribute_value(copy.first, copy.second);
    }
}

std::vector<index_t> same_numbering(index_t size) {
    std::vector<index_t> result(size);
    std::iota(result.begin(), result.end(), index_t{0});
    return result;
}
} // namespace detail
} // namespace quarn
