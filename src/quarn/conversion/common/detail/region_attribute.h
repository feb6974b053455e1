#pragma once

#include <memory>
#include <string_view>

namespace quarn {
class AttributeBase;
class AttributeManager;

namespace detail {
// Returns the attribute `name` of `manager`, looked up under the manager's
// lock in shared mode. Throws QuarnConversionModelException (kind 0) with
// the message `not_found` when there is none, and (kind 0, message opened
// by "[" + operation + "]") when its values have no float form. Two
// elements are in one region when same_generic_values says so: integer
// ids exactly, floating ones as floats, a NaN a region of its own.
std::shared_ptr<AttributeBase>
find_region_attribute(const AttributeManager& manager, std::string_view name,
                      std::string_view operation, std::string_view not_found);
} // namespace detail
} // namespace quarn
