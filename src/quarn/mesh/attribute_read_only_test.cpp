/*
 * Checks the value-type behaviour that ReadOnlyAttribute gives every storage kind: float
 * conversion of arithmetic values, exact or float comparison of two elements, the error raised for
 * non-arithmetic types, and out-of-range checks across the variable, sparse and constant kinds.
 * Attributes are created through an AttributeManager sized first, so every element index is
 * checked against the manager's count.
 */
#include <quarn/mesh/attribute_read_only.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_constant.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/attribute_sparse.h>
#include <quarn/mesh/attribute_variable.h>

namespace quarn {
namespace {
using ::testing::Eq;
using ::testing::ThrowsMessage;

// Reads like the callers that scan attributes by name: the lookup under
// the manager's shared lock, the values after it.
float read_generic(const AttributeManager& manager, std::string_view name,
                   index_t element) {
    // The shared_ptr keeps the attribute alive once the lock is released, so the value read below
    // needs no lock.
    std::shared_ptr<AttributeBase> attribute;
    {
        std::shared_lock<std::shared_mutex> lock{manager.mutex()};
        attribute = manager.find_attribute_base(name);
    }
    EXPECT_TRUE(attribute->is_genericable());
    return attribute->generic_value(element);
}

TEST(ReadOnlyAttribute, GenericValueConvertsNumbersToFloat) {
    AttributeManager manager;
    // Two elements: element 1 is set, element 0 keeps each default.
    manager.resize(2);
    manager.find_or_create_attribute<VariableAttribute, int>("int", 0)
        ->set_value(1, -3);
    manager.find_or_create_attribute<VariableAttribute, bool>("bool", false)
        ->set_value(1, true);
    manager.find_or_create_attribute<VariableAttribute, double>("double", 0.)
        ->set_value(1, 0.1);
    // 4000000000 is a multiple of 256, the float spacing between 2^31 and 2^32, so it converts to
    // 4e9f exactly; a cast through int would have wrapped it negative.
    manager.find_or_create_attribute<VariableAttribute, index_t>("index", 0)
        ->set_value(1, 4000000000u);
    // Never set, so element 1 reads the default 6.
    manager.find_or_create_attribute<SparseAttribute, int>("sparse", 6);
    manager.find_or_create_attribute<ConstantAttribute, double>("constant",
                                                                2.5);
    struct Case {
        const char* name;
        float expected;
    };
    const Case cases[] = {
        {"int", -3.f},    {"bool", 1.f},
        {"double", 0.1f}, {"index", 4e9f}, // beyond int, not wrapped
        {"sparse", 6.f},  {"constant", 2.5f},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(read_generic(manager, test.name, 1), test.expected);
    }
    // Element 0 of "bool" was never set and reads the default false.
    EXPECT_EQ(read_generic(manager, "bool", 0), 0.f);

    // The same name and type give back the existing "double" attribute, so element 0 is written in
    // place.
    manager.find_or_create_attribute<VariableAttribute, double>("double", 0.)
        ->set_value(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(read_generic(manager, "double", 0)));
}

// Region ids compare exactly, floating values as the floats
// generic_value gives; a NaN equals nothing.
TEST(ReadOnlyAttribute, SameGenericValuesComparesIdsExactly) {
    AttributeManager manager;
    manager.resize(2);
    const auto ids =
        manager.find_or_create_attribute<VariableAttribute, index_t>("ids", 0);
    // 2^24 and 2^24 + 1 differ as integers but round to the same float.
    ids->set_value(0, 16777216u);
    ids->set_value(1, 16777217u);
    const auto doubles =
        manager.find_or_create_attribute<VariableAttribute, double>("doubles",
                                                                    0.);
    // 16777217 has no float of its own and rounds to 16777216, so the float comparison finds these
    // two equal.
    doubles->set_value(0, 16777216.);
    doubles->set_value(1, 16777217.);
    const auto nans =
        manager.find_or_create_attribute<ConstantAttribute, double>(
            "nans", std::numeric_limits<double>::quiet_NaN());
    // Both elements stay unset and show the default true, so they compare equal.
    const auto flags =
        manager.find_or_create_attribute<SparseAttribute, bool>("flags", true);
    EXPECT_FALSE(ids->same_generic_values(0, 1)) << "2^24 and 2^24 + 1";
    EXPECT_TRUE(ids->same_generic_values(1, 1));
    EXPECT_TRUE(doubles->same_generic_values(0, 1)) << "one float";
    EXPECT_FALSE(nans->same_generic_values(0, 0));
    EXPECT_TRUE(flags->same_generic_values(0, 1));
    const auto labels =
        manager.find_or_create_attribute<VariableAttribute, std::string>(
            "labels", "a");
    // The comparison throws for std::string just as generic_value does.
    EXPECT_THROW(labels->same_generic_values(0, 1), OpenQuarnMeshException);
}

TEST(ReadOnlyAttribute, NonNumericValuesAreNotGenericable) {
    AttributeManager manager;
    manager.resize(1);
    manager.find_or_create_attribute<VariableAttribute, std::string>("label",
                                                                     "a");
    manager.find_or_create_attribute<SparseAttribute, std::vector<index_t>>(
        "list", {});
    manager.find_or_create_attribute<VariableAttribute, std::array<double, 3>>(
        "point", {});
    struct Case {
        const char* name;
        std::string message;
    };
    // The type names are those detail::readable_type_name gives for each type on the standard
    // library in use.
    const Case cases[] = {
        {"label", "[AttributeBase::generic_value] Attribute value type has no "
                  "float conversion: attribute \"label\", type "
                  "std::__cxx11::basic_string<char, std::char_traits<char>, "
                  "std::allocator<char> >"},
        {"list", "[AttributeBase::generic_value] Attribute value type has no "
                 "float conversion: attribute \"list\", type "
                 "std::vector<unsigned int, std::allocator<unsigned int> >"},
        {"point", "[AttributeBase::generic_value] Attribute value type has no "
                  "float conversion: attribute \"point\", type "
                  "std::array<double, 3ul>"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto attribute = manager.find_attribute_base(test.name);
        EXPECT_FALSE(attribute->is_genericable());
        EXPECT_THAT([&] { attribute->generic_value(0); },
                    ThrowsMessage<OpenQuarnMeshException>(Eq(test.message)));
    }
}

TEST(ReadOnlyAttribute, ElementsOutOfRangeThrowInEveryKind) {
    AttributeManager manager;
    // With two elements, index 2 is the first one out of range.
    manager.resize(2);
    const auto constant =
        manager.find_or_create_attribute<ConstantAttribute, int>("c", 0);
    const auto variable =
        manager.find_or_create_attribute<VariableAttribute, int>("v", 0);
    const auto sparse =
        manager.find_or_create_attribute<SparseAttribute, int>("s", 0);
    const auto increment = [](int& value) { ++value; };
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // NO_ID is checked like any other index and shows up in the message as its number.
    const Case cases[] = {
        {[&] { constant->value(2); },
         "[ConstantAttribute::value] Element out of range: attribute \"c\", "
         "element 2, nb elements 2"},
        {[&] { variable->value(2); },
         "[VariableAttribute::value] Element out of range: attribute \"v\", "
         "element 2, nb elements 2"},
        {[&] { variable->set_value(NO_ID, 1); },
         "[VariableAttribute::set_value] Element out of range: attribute "
         "\"v\", element 4294967295, nb elements 2"},
        {[&] { variable->modify_value(2, increment); },
         "[VariableAttribute::modify_value] Element out of range: attribute "
         "\"v\", element 2, nb elements 2"},
        {[&] { sparse->value(2); },
         "[SparseAttribute::value] Element out of range: attribute \"s\", "
         "element 2, nb elements 2"},
        {[&] { sparse->set_value(2, 1); },
         "[SparseAttribute::set_value] Element out of range: attribute "
         "\"s\", element 2, nb elements 2"},
        {[&] { sparse->modify_value(2, increment); },
         "[SparseAttribute::modify_value] Element out of range: attribute "
         "\"s\", element 2, nb elements 2"},
        {[&] { variable->generic_value(2); },
         "[VariableAttribute::value] Element out of range: attribute \"v\", "
         "element 2, nb elements 2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        EXPECT_THAT(test.call,
                    ThrowsMessage<OpenQuarnMeshException>(Eq(test.message)));
    }
    // check_element runs before insert_or_assign and try_emplace, so the throwing set_value and
    // modify_value calls leave the map empty.
    EXPECT_EQ(sparse->nb_set_values(), 0u) << "a refused write inserts nothing";
}
} // namespace
} // namespace quarn
