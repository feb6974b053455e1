/*
 * Unit tests for AttributeManager apart from import. They cover find-or-create and typed lookup,
 * kind and type clashes, defaults for new elements and late attributes, deletion and permutation
 * across every kind, validation that throws while leaving every value as it was, and deleted
 * attributes that stay detached. They also cover deep copy and clear, per-element assignment,
 * interpolation rules and a sweep over value types. Each test builds its own manager, so no state
 * is shared between tests.
 */
#include <quarn/mesh/attribute_manager.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/uuid.h>
#include <quarn/mesh/attribute_constant.h>
#include <quarn/mesh/attribute_linear_interpolation.h>
#include <quarn/mesh/attribute_sparse.h>
#include <quarn/mesh/attribute_variable.h>

namespace quarn {
namespace {
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

// Takes the attribute directly rather than by name, so it works on attributes held through
// pointers, including detached ones.
template <typename T>
std::vector<T> values_of(const ReadOnlyAttribute<T>& attribute) {
    std::vector<T> values;
    for (index_t element = 0; element < attribute.nb_elements(); ++element) {
        values.push_back(attribute.value(element));
    }
    return values;
}

TEST(AttributeManager, FindOrCreateReturnsTheExistingAttributeUnchanged) {
    AttributeManager manager;
    manager.resize(2);
    // The flags make "height" interpolable but not transferable; the second call below must keep
    // them.
    const auto first =
        manager.find_or_create_attribute<VariableAttribute, double>(
            "height", 1.5, {true, true, false});
    first->set_value(1, 4.);

    // A second call with another default and other flags must not reset
    // anything.
    const auto second =
        manager.find_or_create_attribute<VariableAttribute, double>("height",
                                                                    9.);
    // The same shared_ptr comes back: the second call's default of 9 and its default flags are
    // ignored.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->value(1), 4.);
    EXPECT_EQ(second->default_value(), 1.5);
    EXPECT_TRUE(second->properties().interpolable);
    EXPECT_FALSE(second->properties().transferable);

    EXPECT_EQ(manager.find_attribute<double>("height"), first);
    EXPECT_EQ(manager.find_attribute_base("height").get(), first.get());
    // Untyped lookup of a missing name returns null, unlike find_attribute<T>, which throws.
    EXPECT_EQ(manager.find_attribute_base("depth"), nullptr);
    EXPECT_TRUE(manager.attribute_exists("height"));
    EXPECT_FALSE(manager.attribute_exists("depth"));
}

TEST(AttributeManager, LookupsRejectAnotherKindOrValueType) {
    AttributeManager manager;
    manager.find_or_create_attribute<VariableAttribute, int>("region", 0);
    struct Case {
        const char* description;
        std::function<void()> lookup;
        std::string message;
    };
    const Case cases[] = {
        {"same kind, other type",
         [&] {
             manager.find_or_create_attribute<VariableAttribute, double>(
                 "region", 0.);
         },
         "[AttributeManager::find_or_create_attribute] Attribute exists with "
         "another kind or value type: attribute \"region\", existing "
         "variable int, requested variable double"},
        {"same type, other kind",
         [&] {
             manager.find_or_create_attribute<SparseAttribute, int>("region",
                                                                    0);
         },
         "[AttributeManager::find_or_create_attribute] Attribute exists with "
         "another kind or value type: attribute \"region\", existing "
         "variable int, requested sparse int"},
        {"typed lookup, other type",
         [&] { manager.find_attribute<index_t>("region"); },
         "[AttributeManager::find_attribute] Attribute exists with another "
         "kind or value type: attribute \"region\", existing variable int, "
         "requested unsigned int"},
        {"typed lookup, missing name",
         [&] { manager.find_attribute<int>("regions"); },
         "[AttributeManager::find_attribute] Attribute not found: attribute "
         "\"regions\""},
    };
    // try/catch rather than ThrowsMessage, so the exception kind can be checked along with the
    // text.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.description);
        try {
            test.lookup();
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnMeshException& error) {
            EXPECT_EQ(error.kind(), ExceptionKind::INVALID_INPUT);
            EXPECT_EQ(error.what(), test.message);
        }
    }
    // No failed call created an attribute.
    EXPECT_EQ(manager.attribute_names(), std::vector<std::string>{"region"});
}

TEST(AttributeManager, NewElementsAndLateAttributesTakeTheDefault) {
    AttributeManager manager;
    const auto variable =
        manager.find_or_create_attribute<VariableAttribute, int>("variable", 7);
    const auto sparse =
        manager.find_or_create_attribute<SparseAttribute, std::string>("sparse",
                                                                       "none");
    // The attributes were created at zero elements; this resize gives all of them three default
    // entries.
    manager.resize(3);
    variable->set_value(2, 1);
    sparse->set_value(2, "set");
    // Shrinking drops element 2 with its values; growing back must not
    // bring them back.
    manager.resize(2);
    manager.resize(4);
    // Created after the resize, so it starts with four entries holding its default.
    const auto late =
        manager.find_or_create_attribute<VariableAttribute, double>("late",
                                                                    0.5);

    EXPECT_EQ(values_of(*variable), std::vector<int>(4, 7));
    EXPECT_EQ(values_of(*sparse), std::vector<std::string>(4, "none"));
    // The shrink removed element 2's sparse entry, so no stored values remain.
    EXPECT_EQ(sparse->nb_set_values(), 0u);
    EXPECT_EQ(values_of(*late), std::vector<double>(4, 0.5));
}

TEST(AttributeManager, DeleteElementsCompactsEveryKindInOrder) {
    AttributeManager manager;
    manager.resize(5);
    const auto names =
        manager.find_or_create_attribute<VariableAttribute, std::string>("name",
                                                                         "");
    const auto flags =
        manager.find_or_create_attribute<VariableAttribute, bool>("flag",
                                                                  false);
    const auto sparse =
        manager.find_or_create_attribute<SparseAttribute, int>("sparse", -1);
    const auto constant =
        manager.find_or_create_attribute<ConstantAttribute, double>("constant",
                                                                    2.5);
    for (index_t element = 0; element < 5; ++element) {
        names->set_value(element, "e" + std::to_string(element));
        flags->set_value(element, element % 2 == 1);
    }
    // Element 0 is set and deleted, element 1 survives unset.
    sparse->set_value(0, 0);
    sparse->set_value(3, 30);
    sparse->set_value(4, 40);

    // The flags mark elements to delete. The result maps each old element to its new index, with
    // NO_ID for deleted ones.
    const auto old2new =
        manager.delete_elements({true, false, true, false, false});

    EXPECT_EQ(old2new, (std::vector<index_t>{NO_ID, 0, NO_ID, 1, 2}));
    EXPECT_EQ(manager.nb_elements(), 3u);
    EXPECT_EQ(values_of(*names), (std::vector<std::string>{"e1", "e3", "e4"}));
    // Survivors 1, 3 and 4 carry element % 2 == 1, giving true, true, false.
    EXPECT_EQ(values_of(*flags), (std::vector<bool>{true, true, false}));
    // Survivor 1 was never set, so it shows -1; element 0's stored value was deleted, leaving two
    // set values.
    EXPECT_EQ(values_of(*sparse), (std::vector<int>{-1, 30, 40}));
    EXPECT_EQ(sparse->nb_set_values(), 2u);
    EXPECT_EQ(values_of(*constant), std::vector<double>(3, 2.5));
}

TEST(AttributeManager, PermuteElementsMovesEachValueToItsNewIndex) {
    AttributeManager manager;
    manager.resize(3);
    const auto variable =
        manager.find_or_create_attribute<VariableAttribute, int>("variable", 0);
    const auto sparse =
        manager.find_or_create_attribute<SparseAttribute, int>("sparse", 0);
    for (index_t element = 0; element < 3; ++element) {
        variable->set_value(element, 10 * static_cast<int>(element));
    }
    sparse->set_value(0, 5);

    // The table is indexed by old element: old 0 goes to 2, old 1 to 0 and old 2 to 1. So {0, 10,
    // 20} becomes {10, 20, 0}, and sparse value 5 moves from element 0 to element 2.
    manager.permute_elements({2, 0, 1});

    EXPECT_EQ(values_of(*variable), (std::vector<int>{10, 20, 0}));
    EXPECT_EQ(values_of(*sparse), (std::vector<int>{0, 0, 5}));
}

TEST(AttributeManager, BadElementIndicesAreRejectedBeforeAnyChange) {
    AttributeManager manager;
    manager.resize(3);
    const auto variable =
        manager.find_or_create_attribute<VariableAttribute, int>("variable", 0);
    for (index_t element = 0; element < 3; ++element) {
        variable->set_value(element, static_cast<int>(element));
    }
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const Case cases[] = {
        {[&] {
             manager.delete_elements({true, false});
         },
         "[AttributeManager::delete_elements] Flag count differs from "
         "element count: nb flags 2, nb elements 3"},
        {[&] {
             manager.permute_elements({0, 1});
         },
         "[AttributeManager::permute_elements] Table size differs from "
         "element count: table size 2, nb elements 3"},
        {[&] {
             // Old elements 0 and 2 both claim new index 1; the message names the second claimant.
             manager.permute_elements({1, 0, 1});
         },
         "[AttributeManager::permute_elements] Table is not a permutation: "
         "old element 2, new element 1, nb elements 3"},
        {[&] {
             // NO_ID is not a valid target in a permutation, unlike in delete_elements' result.
             manager.permute_elements({0, 1, NO_ID});
         },
         "[AttributeManager::permute_elements] Table is not a permutation: "
         "old element 2, new element 4294967295, nb elements 3"},
        {[&] { manager.assign_attribute_value(0, 3); },
         "[AttributeManager::assign_attribute_value] Target element out of "
         "range: element 3, nb elements 3"},
        {[&] {
             // Two elements with only one weight.
             manager.interpolate_attribute_value({{0, 1}, {1.}}, 2);
         },
         "[AttributeManager::interpolate_attribute_value] Expected as many "
         "weights as elements, at least one: nb elements 2, nb weights 1"},
        {[&] { manager.interpolate_attribute_value({}, 2); },
         "[AttributeManager::interpolate_attribute_value] Expected as many "
         "weights as elements, at least one: nb elements 0, nb weights 0"},
        {[&] {
             manager.interpolate_attribute_value({{0, 7}, {.5, .5}}, 2);
         },
         "[AttributeManager::interpolate_attribute_value] Interpolated "
         "element out of range: element 7, nb elements 3"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        EXPECT_THAT(test.call, ThrowsMessage<OpenQuarnMeshException>(
                                   testing::Eq(test.message)));
        // Every rejected call leaves the values as they were set.
        EXPECT_EQ(values_of(*variable), (std::vector<int>{0, 1, 2}));
    }
}

TEST(AttributeManager, DeletedAttributeStaysValidForItsHolders) {
    AttributeManager manager;
    manager.resize(2);
    const auto deleted =
        manager.find_or_create_attribute<VariableAttribute, double>("a", 0.);
    manager.find_or_create_attribute<VariableAttribute, int>("b", 0);
    deleted->set_value(1, 3.);

    // Removes the attribute from the manager; the holder's shared_ptr still owns it.
    manager.delete_attribute("a");
    manager.delete_attribute("a"); // already gone: nothing happens

    EXPECT_FALSE(manager.attribute_exists("a"));
    EXPECT_EQ(manager.find_attribute_base("a"), nullptr);
    EXPECT_EQ(deleted->value(1), 3.);
    manager.resize(4);
    // The later resize(4) no longer reaches it, so it keeps 2 elements.
    EXPECT_EQ(deleted->nb_elements(), 2u) << "a detached attribute no longer "
                                             "follows the elements";

    // The name is free again, for any type, and goes to the end.
    const auto recreated =
        manager.find_or_create_attribute<SparseAttribute, std::string>("a",
                                                                       "x");
    EXPECT_EQ(recreated->value(3), "x");
    EXPECT_EQ(manager.attribute_names(), (std::vector<std::string>{"b", "a"}));
}

TEST(AttributeManager, CopyIsDeepAndKeepsOrderDefaultsAndProperties) {
    AttributeManager source;
    source.resize(2);
    const auto lists =
        source
            .find_or_create_attribute<VariableAttribute, std::vector<index_t>>(
                "lists", {});
    const auto labels =
        source.find_or_create_attribute<SparseAttribute, std::string>(
            "labels", "none", {true, false, false});
    const uuid identifier;
    source.find_or_create_attribute<ConstantAttribute, uuid>("owner",
                                                             identifier);
    lists->set_value(1, {4, 2});
    labels->set_value(0, "first");
    AttributeManager target;
    // The target starts with 5 elements and an attribute of its own; copy replaces both.
    target.resize(5);
    target.find_or_create_attribute<VariableAttribute, int>("replaced", 0);

    target.copy(source);
    // Changing the source after the copy must not show in the target, which proves the copy is
    // deep.
    lists->modify_value(1, [](std::vector<index_t>& list) { list.clear(); });
    labels->set_value(1, "late");

    EXPECT_EQ(target.nb_elements(), 2u);
    EXPECT_EQ(target.attribute_names(),
              (std::vector<std::string>{"lists", "labels", "owner"}));
    const auto copied_lists =
        target.find_attribute<std::vector<index_t>>("lists");
    EXPECT_EQ(copied_lists->value(1), (std::vector<index_t>{4, 2}));
    const auto copied_labels = target.find_attribute<std::string>("labels");
    EXPECT_EQ(copied_labels->kind(), "sparse");
    EXPECT_EQ(values_of(*copied_labels),
              (std::vector<std::string>{"first", "none"}));
    // The flags come across even though labels is not transferable: copy does not filter on that
    // flag as import does.
    EXPECT_TRUE(copied_labels->properties().assignable);
    EXPECT_FALSE(copied_labels->properties().transferable);
    EXPECT_EQ(target.find_attribute<uuid>("owner")->value(1), identifier);

    target.clear();
    EXPECT_EQ(target.nb_elements(), 0u);
    EXPECT_TRUE(target.attribute_names().empty());
}

TEST(AttributeManager, AssignCopiesEveryAttributeWhateverItsFlag) {
    AttributeManager manager;
    manager.resize(3);
    const auto numbers =
        manager.find_or_create_attribute<VariableAttribute, double>(
            "numbers", 0., {true, false, true});
    const auto texts =
        manager.find_or_create_attribute<VariableAttribute, std::string>(
            "texts", "");
    const auto sparse =
        manager.find_or_create_attribute<SparseAttribute, int>("sparse", -1);
    for (index_t element = 0; element < 3; ++element) {
        numbers->set_value(element, element + 1.);
        texts->set_value(element,
                         std::string(1, static_cast<char>('a' + element)));
    }
    sparse->set_value(0, 5);
    sparse->set_value(2, 7);

    // Element 1 is unset in the sparse attribute: element 2 loses its value.
    manager.assign_attribute_value(1, 2);
    manager.assign_attribute_value(0, 1);

    EXPECT_EQ(values_of(*numbers), (std::vector<double>{1., 1., 2.}));
    EXPECT_EQ(values_of(*texts), (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_EQ(values_of(*sparse), (std::vector<int>{5, 5, -1}));
    EXPECT_EQ(sparse->nb_set_values(), 2u);
}

TEST(AttributeManager, InterpolationBlendsInterpolableArithmeticValues) {
    AttributeManager manager;
    manager.resize(3);
    // Passed as the flags of every attribute that should blend; "kept" uses the defaults and does
    // not blend.
    const AttributeProperties interpolable{false, true, true};
    const auto blended =
        manager.find_or_create_attribute<VariableAttribute, double>(
            "blended", 0., interpolable);
    const auto kept =
        manager.find_or_create_attribute<VariableAttribute, double>("kept", 0.);
    const auto rounded =
        manager.find_or_create_attribute<VariableAttribute, int>("rounded", 0,
                                                                 interpolable);
    const auto points =
        manager
            .find_or_create_attribute<VariableAttribute, std::array<double, 3>>(
                "points", {}, interpolable);
    const auto names =
        manager.find_or_create_attribute<VariableAttribute, std::string>(
            "names", "", interpolable);
    const auto flags =
        manager.find_or_create_attribute<VariableAttribute, bool>(
            "flags", false, interpolable);
    const auto sparse =
        manager.find_or_create_attribute<SparseAttribute, double>("sparse", 1.,
                                                                  interpolable);
    // Element a = 0, element b = 1.
    blended->set_value(0, 4.);
    blended->set_value(1, 8.);
    kept->set_value(0, 4.);
    kept->set_value(1, 8.);
    rounded->set_value(0, 1);
    rounded->set_value(1, 4);
    points->set_value(0, {0., 4., 8.});
    points->set_value(1, {4., 0., 8.});
    names->set_value(0, "a");
    names->set_value(1, "b");
    flags->set_value(0, true);
    sparse->set_value(1, 5.);

    // A quarter of the way from a to b.
    manager.interpolate_attribute_value({{0, 1}, {0.75, 0.25}}, 2);

    EXPECT_DOUBLE_EQ(blended->value(2), 5.);
    EXPECT_EQ(kept->value(2), 4.) << "not interpolable: a weighs most";
    EXPECT_EQ(rounded->value(2), 2) << "1.75 rounds to 2, not down to 1";
    EXPECT_EQ(points->value(2), (std::array<double, 3>{1., 3., 8.}));
    EXPECT_EQ(names->value(2), "a") << "strings are never blended";
    EXPECT_TRUE(flags->value(2)) << "bools are never blended";
    EXPECT_DOUBLE_EQ(sparse->value(2), 2.) << "unset a counts as default 1";
}

TEST(AttributeManager, InterpolationRoundsIntegersToNearestInRange) {
    struct Case {
        int a;
        int b;
        double weight_a;
        double weight_b;
        int expected_int;
        index_t expected_index;
    };
    // Weighted sums: 1.75 gives 2, 1.3 gives 1, -1.75 gives -2 for int, and 1·3 + 2·(-2) = -1
    // gives -1 for int and 0 for index.
    const Case cases[] = {
        {1, 4, 0.75, 0.25, 2, 2},    // 1.75
        {1, 4, 0.9, 0.1, 1, 1},      // 1.3
        {-1, -4, 0.75, 0.25, -2, 0}, // -1.75 (indices hold 0 and 0)
        {1, 2, 3., -2., -1, 0},      // -1: below the unsigned range
    };
    const AttributeProperties interpolable{false, true, true};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << test.a << " * " << test.weight_a << " + " << test.b
                     << " * " << test.weight_b);
        AttributeManager manager;
        manager.resize(3);
        const auto signed_values =
            manager.find_or_create_attribute<VariableAttribute, int>(
                "int", 0, interpolable);
        const auto indices =
            manager.find_or_create_attribute<VariableAttribute, index_t>(
                "index", 0, interpolable);
        signed_values->set_value(0, test.a);
        signed_values->set_value(1, test.b);
        // index_t cannot hold negatives, so negative inputs are clamped to 0; case 3 therefore
        // blends 0 and 0.
        indices->set_value(0, static_cast<index_t>(std::max(test.a, 0)));
        indices->set_value(1, static_cast<index_t>(std::max(test.b, 0)));

        manager.interpolate_attribute_value(
            {{0, 1}, {test.weight_a, test.weight_b}}, 2);

        EXPECT_EQ(signed_values->value(2), test.expected_int);
        EXPECT_EQ(indices->value(2), test.expected_index);
    }
}

TEST(AttributeManager, NonBlendedAttributesTakeTheFirstLargestWeight) {
    struct Case {
        AttributeLinearInterpolation interpolation;
        index_t target;
        std::string expected;
    };
    // Case four shows that a negative weight never counts as the largest: 0.2 on element 0 wins.
    // Case five shows that the target may also be a source, and element 0 takes element 1's "b".
    const Case cases[] = {
        {{{0, 1}, {0.25, 0.75}}, 2, "b"},
        {{{0, 1}, {0.5, 0.5}}, 2, "a"}, // tie: first listed
        {{{1, 0}, {0.5, 0.5}}, 2, "b"}, // tie: first listed
        {{{1, 0, 2}, {-1., 0.2, 0.1}}, 2, "a"},
        {{{0, 1}, {0.25, 0.75}}, 0, "b"}, // target among the sources
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.expected);
        AttributeManager manager;
        manager.resize(3);
        const auto names =
            manager.find_or_create_attribute<VariableAttribute, std::string>(
                "names", "", {false, true, true});
        names->set_value(0, "a");
        names->set_value(1, "b");
        names->set_value(2, "c");
        manager.interpolate_attribute_value(test.interpolation, test.target);
        EXPECT_EQ(names->value(test.target), test.expected);
    }
}

// Equality and a struct the library does not compile in: built from the
// headers where used.
struct Label {
    std::string text;
    int rank;
    friend bool operator==(const Label& a, const Label& b) {
        return a.text == b.text && a.rank == b.rank;
    }
};

// Runs one value type through creation, compaction, import and typed
// lookup in all three kinds.
template <typename T>
void check_value_type(const T& first, const T& second) {
    AttributeManager source;
    source.resize(3);
    const auto variable = source.find_or_create_attribute<VariableAttribute, T>(
        "variable", first);
    const auto sparse =
        source.find_or_create_attribute<SparseAttribute, T>("sparse", first);
    source.find_or_create_attribute<ConstantAttribute, T>("constant", second);
    variable->set_value(2, second);
    sparse->set_value(2, second);
    // Deleting element 1 leaves variable and sparse as {first, second}, with element 0 holding the
    // default or unset value and element 1 holding old element 2's value.
    source.delete_elements({false, true, false});

    AttributeManager target;
    const std::vector<index_t> source_of_target{1, 0};
    // The empty target grows to two elements: target 0 takes source 1 (second) and target 1 takes
    // source 0 (first).
    target.import(source, absl::MakeConstSpan(source_of_target));

    for (const char* name : {"variable", "sparse"}) {
        SCOPED_TRACE(name);
        const auto imported = target.find_attribute<T>(name);
        EXPECT_TRUE(imported->value(0) == second);
        EXPECT_TRUE(imported->value(1) == first);
    }
    // The constant holds second on every element of the grown target.
    EXPECT_TRUE(target.find_attribute<T>("constant")->value(1) == second);
}

// Each call covers creation, deletion, import and typed lookup for one value type, in all three
// kinds.
TEST(AttributeManager, EveryValueTypeFollowsItsElements) {
    const uuid a;
    const uuid b;
    check_value_type<bool>(false, true);
    check_value_type<int>(-1, 2);
    check_value_type<index_t>(NO_ID, 3);
    check_value_type<float>(0.5f, -2.f);
    check_value_type<double>(0.5, 1e300);
    check_value_type<uuid>(a, b);
    check_value_type<std::string>("", "value");
    check_value_type<std::array<double, 2>>({1., 2.}, {3., 4.});
    check_value_type<std::array<double, 3>>({1., 2., 3.}, {4., 5., 6.});
    check_value_type<std::vector<index_t>>({}, {1, 2, 3});
    check_value_type<absl::flat_hash_map<uuid, index_t>>({}, {{a, 1}, {b, 2}});
    check_value_type<Label>({"", 0}, {"boundary", 3});
    check_value_type<std::uint8_t>(0, 255);
}
} // namespace
} // namespace quarn
