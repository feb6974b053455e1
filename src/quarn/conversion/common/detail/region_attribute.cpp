/*
 * Looks up a named attribute for region comparisons. It returns the attribute only when it exists
 * and is genericable, so callers can compare its values through same_generic_values.
 */
#include <quarn/conversion/common/detail/region_attribute.h>

#include <mutex>
#include <shared_mutex>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/attribute_base.h>
#include <quarn/mesh/attribute_manager.h>

namespace quarn {
namespace detail {
std::shared_ptr<AttributeBase>
find_region_attribute(const AttributeManager& manager, std::string_view name,
                      std::string_view operation, std::string_view not_found) {
    std::shared_ptr<AttributeBase> attribute;
    {
        // The shared lock covers only the lookup. The returned shared_ptr keeps the attribute
        // alive after the lock is released.
        std::shared_lock<std::shared_mutex> lock{manager.mutex()};
        attribute = manager.find_attribute_base(name);
    }
    if (!attribute) {
        throw QuarnConversionModelException({}, ExceptionKind::INVALID_INPUT,
                                            std::string{not_found});
    }
    // The message names the attribute and its type, so the caller sees why a found attribute was
    // still refused.
    if (!attribute->is_genericable()) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Attribute ", name, " of type ",
                   attribute->type(), " has no numeric value"));
    }
    return attribute;
}
} // namespace detail
} // namespace quarn
