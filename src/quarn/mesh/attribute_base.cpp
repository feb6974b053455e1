/*
 * Defines AttributeBase's constructors and destructor, and the two helpers that throw
 * INVALID_INPUT exceptions whose messages name the attribute.
 */
#include <quarn/mesh/attribute_base.h>

#include <utility>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>

namespace quarn {
AttributeBase::AttributeBase(std::string name,
                             const AttributeProperties& properties)
    : name_(std::move(name)), properties_(properties) {}

// Copies name, flags and element count; the clone() and clone_definition() of each kind build
// their copies through it.
AttributeBase::AttributeBase(const AttributeBase&) = default;

AttributeBase::~AttributeBase() = default;

void AttributeBase::throw_not_genericable() const {
    throw OpenQuarnMeshException(
        {}, ExceptionKind::INVALID_INPUT,
        concat("[AttributeBase::generic_value] Attribute value type has no "
               "float conversion: attribute \"",
               std::string_view{name_}, "\", type ", std::string_view{type()}));
}

// Reached from check_element only on failure; the message holds the operation prefix, the
// attribute name, the bad index and the current count, for example element 7, nb elements 5.
void AttributeBase::throw_element_out_of_range(std::string_view operation,
                                               index_t element) const {
    throw OpenQuarnMeshException(
        {}, ExceptionKind::INVALID_INPUT,
        concat(operation, " Element out of range: attribute \"",
               std::string_view{name_}, "\", element ", element,
               ", nb elements ", nb_elements_));
}
} // namespace quarn
