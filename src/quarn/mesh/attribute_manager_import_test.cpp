/*
 * Tests AttributeManager::import in each of its three correspondence forms. The fixture source has
 * three elements with variable, sparse, constant and non-transferable attributes, and
 * prepare_target gives the target its own "height" and "local". The tests check which values move,
 * which defaults stay and the resulting order of attribute names. They also check that each bad
 * input throws an exact message while leaving the target as it was, and that several threads can
 * read and import from one shared source at the same time.
 */
#include <quarn/mesh/attribute_manager.h>

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_constant.h>
#include <quarn/mesh/attribute_sparse.h>
#include <quarn/mesh/attribute_variable.h>

namespace quarn {
namespace {
using ::testing::Eq;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

// Reads a whole attribute into a vector so one expectation can compare it. find_attribute<T>
// throws on a missing name or another type, which fails the test outright.
template <typename T>
std::vector<T> values_of(const AttributeManager& manager,
                         std::string_view name) {
    const auto attribute = manager.find_attribute<T>(name);
    std::vector<T> values;
    for (index_t element = 0; element < attribute->nb_elements(); ++element) {
        values.push_back(attribute->value(element));
    }
    return values;
}

// Source of three elements:
// - "height", variable double, 10 11 12;
// - "name", sparse string, set only on element 2 ("c");
// - "secret", variable int, 7 8 9, not transferable;
// - "unit", constant string "m".
class AttributeImport : public testing::Test {
protected:
    AttributeImport() {
        source.resize(3);
        const auto height =
            source.find_or_create_attribute<VariableAttribute, double>("height",
                                                                       0.);
        const auto name =
            source.find_or_create_attribute<SparseAttribute, std::string>(
                "name", "");
        const auto secret =
            source.find_or_create_attribute<VariableAttribute, int>(
                "secret", -1, {true, false, false});
        source.find_or_create_attribute<ConstantAttribute, std::string>("unit",
                                                                        "m");
        for (index_t element = 0; element < 3; ++element) {
            height->set_value(element, 10. + element);
            secret->set_value(element, 7 + static_cast<int>(element));
        }
        name->set_value(2, "c");
    }

    // Gives the target `nb_elements` elements and its own "height"
    // (default 1) and "local" attributes.
    void prepare_target(index_t nb_elements) {
        // The resize comes first, so the target's attributes are created with nb_elements default
        // values.
        target.resize(nb_elements);
        target.find_or_create_attribute<VariableAttribute, double>("height",
                                                                   1.);
        target.find_or_create_attribute<VariableAttribute, int>("local", 4);
    }

    AttributeManager source;
    AttributeManager target;
};

TEST_F(AttributeImport, OldToNewTableSkipsNoIdAndNonTransferable) {
    prepare_target(2);

    // Source 0 goes to target 1, source 1 is dropped and source 2 goes to target 0. Height becomes
    // {12, 10}. Target 1 takes "name" from the unset source 0, which reads as "". The target-only
    // "local" keeps its 4s.
    target.import(source, std::vector<index_t>{1, NO_ID, 0});

    EXPECT_EQ(target.nb_elements(), 2u);
    // The target's own attributes come first, followed by those created from the source, in source
    // order.
    EXPECT_EQ(target.attribute_names(),
              (std::vector<std::string>{"height", "local", "name", "secret",
                                        "unit"}));
    EXPECT_EQ(values_of<double>(target, "height"),
              (std::vector<double>{12., 10.}));
    EXPECT_EQ(values_of<std::string>(target, "name"),
              (std::vector<std::string>{"c", ""}));
    EXPECT_EQ(values_of<int>(target, "local"), (std::vector<int>{4, 4}));
    // Created with the source's definition, but no value moved.
    const auto secret = target.find_attribute<int>("secret");
    // "secret" is created with the source's default of -1, but no value moves because it is not
    // transferable.
    EXPECT_EQ(values_of<int>(target, "secret"), (std::vector<int>{-1, -1}));
    EXPECT_EQ(secret->kind(), "variable");
    EXPECT_TRUE(secret->properties().assignable);
    EXPECT_FALSE(secret->properties().transferable);
    EXPECT_EQ(target.find_attribute<std::string>("unit")->value(0), "m");
}

TEST_F(AttributeImport, MappingGivesEachTargetItsLastMappedSource) {
    prepare_target(3);
    GenericMapping<index_t> mapping;
    mapping.map(0, 2);
    mapping.map(2, 1);
    mapping.map(0, 1); // mapped after (2, 1): source 0 wins target 1
    mapping.map(1, 0);

    // Seen from each target: target 0 takes source 1 (11), target 1 takes the last of {2, 0} (10),
    // and target 2 takes source 0 (10).
    target.import(source, mapping);

    EXPECT_EQ(values_of<double>(target, "height"),
              (std::vector<double>{11., 10., 10.}));
    EXPECT_EQ(values_of<int>(target, "secret"), std::vector<int>(3, -1));
}

TEST_F(AttributeImport, SourceListGrowsTheTargetAndSkipsNoId) {
    prepare_target(2);
    const std::vector<index_t> source_of_target{2, NO_ID, 0};

    // Target 0 takes source 2 (12). Target 1 is skipped and keeps its own default of 1. The list's
    // length grows the target to 3, and the new element 2 takes source 0 (10). Its "name" comes
    // from the unset source 0, so it reads "".
    target.import(source, absl::MakeConstSpan(source_of_target));

    EXPECT_EQ(target.nb_elements(), 3u);
    EXPECT_EQ(values_of<double>(target, "height"),
              (std::vector<double>{12., 1., 10.}));
    EXPECT_EQ(values_of<std::string>(target, "name"),
              (std::vector<std::string>{"c", "", ""}));
    EXPECT_EQ(values_of<int>(target, "local"), std::vector<int>(3, 4));

    // A shorter list leaves the size as it is.
    const std::vector<index_t> first_only{1};
    // Only target 0 changes, to source 1's 11; elements 1 and 2 and the size stay as they were.
    target.import(source, absl::MakeConstSpan(first_only));
    EXPECT_EQ(values_of<double>(target, "height"),
              (std::vector<double>{11., 1., 10.}));
}

TEST_F(AttributeImport, EmptySourceListCopiesDefinitionsOnly) {
    target.resize(2);

    // No transfers and a length of 0, so the size stays at 2. Every source attribute is created
    // with the same kind, type and flags, holding only its default.
    target.import(source, absl::Span<const index_t>{});

    EXPECT_EQ(target.nb_elements(), 2u);
    EXPECT_EQ(target.attribute_names(), source.attribute_names());
    for (const auto& name : source.attribute_names()) {
        SCOPED_TRACE(name);
        const auto copy = target.find_attribute_base(name);
        const auto original = source.find_attribute_base(name);
        EXPECT_EQ(copy->kind(), original->kind());
        EXPECT_EQ(copy->type(), original->type());
        EXPECT_EQ(copy->properties().transferable,
                  original->properties().transferable);
        EXPECT_EQ(copy->nb_elements(), 2u);
    }
    EXPECT_EQ(values_of<double>(target, "height"),
              (std::vector<double>{0., 0.}));
    // A constant attribute reports its one value for every element, including the elements created
    // here.
    EXPECT_EQ(values_of<std::string>(target, "unit"),
              (std::vector<std::string>{"m", "m"}));
}

TEST_F(AttributeImport, UnsetSparseSourceClearsItsTarget) {
    target.resize(2);
    const auto name =
        target.find_or_create_attribute<SparseAttribute, std::string>("name",
                                                                      "");
    name->set_value(0, "stale");
    name->set_value(1, "stale");

    // Source 0 goes to target 0 and source 2 goes to target 1. Because source 0 is unset, target 0
    // loses its "stale" value instead of keeping it, so one set value remains.
    target.import(source, std::vector<index_t>{0, NO_ID, 1});

    EXPECT_EQ(values_of<std::string>(target, "name"),
              (std::vector<std::string>{"", "c"}));
    EXPECT_EQ(name->nb_set_values(), 1u);
}

TEST_F(AttributeImport, BadInputThrowsBeforeAnyChange) {
    prepare_target(2);
    const std::vector<index_t> bad_source{0, 3};
    GenericMapping<index_t> bad_mapping_source;
    bad_mapping_source.map(0, 0);
    bad_mapping_source.map(5, 1);
    GenericMapping<index_t> bad_mapping_target;
    bad_mapping_target.map(0, 0);
    bad_mapping_target.map(1, 2);
    AttributeManager clashing;
    clashing.resize(2);
    clashing.find_or_create_attribute<VariableAttribute, double>("name", 0.);
    struct Case {
        const char* description;
        std::function<void()> call;
        std::string message;
    };
    // Each message is compared in full, including the indices that are named in it.
    const Case cases[] = {
        {"table too short",
         [&] {
             target.import(source, std::vector<index_t>{0, 1});
         },
         "[AttributeManager::import] Old-to-new table size differs from "
         "source element count: table size 2, nb source elements 3"},
        {"table target out of range",
         [&] {
             // Entries 0→0 and 1→1 are valid and only 2→2 fails. Because all transfers are checked
             // before import_from runs, the valid entries are not applied either.
             target.import(source, std::vector<index_t>{0, 1, 2});
         },
         "[AttributeManager::import] Target element out of range: source "
         "element 2, target element 2, nb target elements 2"},
        {"mapping source out of range",
         [&] { target.import(source, bad_mapping_source); },
         "[AttributeManager::import] Source element out of range: mapped "
         "element 5, target element 1, nb source elements 3"},
        {"mapping target out of range",
         [&] { target.import(source, bad_mapping_target); },
         "[AttributeManager::import] Target element out of range: source "
         "element 1, target element 2, nb target elements 2"},
        {"listed source out of range",
         [&] { target.import(source, absl::MakeConstSpan(bad_source)); },
         "[AttributeManager::import] Source element out of range: listed "
         "element 3, target element 1, nb source elements 3"},
        {"clashing attribute",
         [&] {
             // The target's "name" is a sparse string, while clashing holds a variable double
             // under the same name.
             target.import(clashing, std::vector<index_t>{1, 0});
         },
         "[AttributeManager::import] Attribute exists with another kind or "
         "value type: attribute \"name\", existing sparse "
         "std::__cxx11::basic_string<char, std::char_traits<char>, "
         "std::allocator<char> >, requested variable double"},
        {"itself",
         [&] {
             target.import(target, std::vector<index_t>{0, 1});
         },
         "[AttributeManager::import] Source and target are the same "
         "manager: nb elements 2"},
    };
    // The clash needs "name" on the target first.
    target.import(source, absl::Span<const index_t>{});
    // Snapshot taken after the preparatory import, which added the source's attributes to the
    // target.
    const auto names_before = target.attribute_names();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.description);
        EXPECT_THAT(test.call,
                    ThrowsMessage<OpenQuarnMeshException>(Eq(test.message)));
        EXPECT_EQ(target.nb_elements(), 2u);
        EXPECT_EQ(target.attribute_names(), names_before);
        // Height stays at the target's default of 1 because the preparatory import moved no
        // values, and every failing case must leave it that way.
        EXPECT_EQ(values_of<double>(target, "height"),
                  (std::vector<double>{1., 1.}));
    }
}

// Four threads share one source, and each owns a target and a slot in sums. In every round a
// thread reads "height" from the source and then imports from it, three times over.
TEST_F(AttributeImport, ConcurrentReadersAndImportsFromOneSource) {
    constexpr index_t NB_ELEMENTS = 2000;
    constexpr int NB_THREADS = 4;
    source.resize(NB_ELEMENTS);
    const auto height =
        source.find_or_create_attribute<VariableAttribute, double>("height",
                                                                   0.);
    for (index_t element = 0; element < NB_ELEMENTS; ++element) {
        height->set_value(element, element);
    }
    std::vector<index_t> reversed(NB_ELEMENTS);
    for (index_t element = 0; element < NB_ELEMENTS; ++element) {
        reversed[element] = NB_ELEMENTS - 1 - element;
    }
    std::vector<AttributeManager> targets(NB_THREADS);
    std::vector<double> sums(NB_THREADS, 0.);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < NB_THREADS; ++thread) {
        threads.emplace_back([&, thread] {
            targets[thread].resize(NB_ELEMENTS);
            for (int round = 0; round < 3; ++round) {
                std::shared_ptr<AttributeBase> attribute;
                {
                    // The shared lock covers only the lookup; the returned shared_ptr keeps the
                    // attribute alive during the read loop.
                    std::shared_lock<std::shared_mutex> lock{source.mutex()};
                    attribute = source.find_attribute_base("height");
                }
                for (index_t element = 0; element < NB_ELEMENTS; ++element) {
                    sums[thread] += attribute->generic_value(element);
                }
                // With the reversed table, source 1999 goes to target 0 and source 0 goes to
                // target 1999, which the final checks rely on.
                targets[thread].import(source, reversed);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 3 rounds of 0 + 1 + ... + 1999, exact in float per element.
    const double expected_sum = 3. * NB_ELEMENTS * (NB_ELEMENTS - 1) / 2;
    for (int thread = 0; thread < NB_THREADS; ++thread) {
        SCOPED_TRACE(thread);
        EXPECT_EQ(sums[thread], expected_sum);
        const auto imported = targets[thread].find_attribute<double>("height");
        EXPECT_EQ(imported->value(0), NB_ELEMENTS - 1.);
        EXPECT_EQ(imported->value(NB_ELEMENTS - 1), 0.);
        EXPECT_EQ(targets[thread].attribute_names(), source.attribute_names());
    }
}
} // namespace
} // namespace quarn
