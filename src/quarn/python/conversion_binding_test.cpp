/*
 * Tests the Python conversion adapters on a Section without running Python: returning_model on a
 * struct record and on a tuple, and changing_model_in_place on operations that add, remove and
 * re-mesh components, with a detach callback that only records what it is given.
 */
#include <quarn/python/conversion_binding.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <tuple>

#include <gtest/gtest.h>

#include <quarn/model/openquarn_model_library.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>

namespace quarn {
namespace {
// Has a `model` member, so take_model moves it out; mappings is just a second member that
// returning_model must drop.
struct Record {
    Section model;
    int mappings{7};
};

Record convert(int nb_corners) {
    Record record;
    SectionBuilder builder{record.model};
    for (int i = 0; i < nb_corners; ++i) {
        builder.add_corner();
    }
    return record;
}

// A tuple has no `model` member, so take_model falls back to std::get<0>.
std::tuple<Section, int> convert_to_tuple(int nb_corners) {
    return {std::move(convert(nb_corners).model), 3};
}

// Stands for an in-place operation: adds a line and returns a record.
int add_line(Section& section, double) {
    SectionBuilder{section}.add_line();
    return 1;
}

// Stands for an operation that removes a component and re-meshes another:
// removes the first corner and gives the first line a new mesh; throws
// afterwards when asked to.
int remove_and_remesh(Section& section, bool fail) {
    // Removal and re-meshing both happen before the throw, so the failing run still leaves freed
    // objects to report.
    SectionBuilder builder{section};
    builder.remove_corner(section.corners()[0]);
    builder.update_line_mesh(section.lines()[0], EdgedCurve<2>::create());
    if (fail) {
        throw std::runtime_error{"failed"};
    }
    return 1;
}

// Collects the addresses changing_model_in_place reports.
struct Reported {
    std::set<const void*> addresses;
    int nb_calls{0};
};

// Counts calls as well as addresses so the tests can check detach runs exactly once, on success
// and on failure alike.
auto reporting_to(Reported& reported) {
    return [&reported](const std::vector<const void*>& addresses) {
        reported.addresses.insert(addresses.begin(), addresses.end());
        ++reported.nb_calls;
    };
}

TEST(ConversionBinding, ReturningModelKeepsTheModelOfAnyRecord) {
    OpenQuarnModelLibrary::initialize();
    EXPECT_EQ(python::returning_model(&convert)(2).nb_corners(), 2u);
    EXPECT_EQ(python::returning_model(&convert_to_tuple)(3).nb_corners(), 3u);
}

TEST(ConversionBinding, ChangingModelInPlaceReturnsTheArgument) {
    OpenQuarnModelLibrary::initialize();
    auto section = std::move(convert(2).model);
    const auto* corner = &section.corners()[0];
    const auto corner_id = corner->id();
    Reported reported;

    auto& changed = python::changing_model_in_place(
        &add_line, reporting_to(reported))(section, 30.);

    EXPECT_EQ(&changed, &section) << "the argument itself";
    EXPECT_EQ(section.nb_lines(), 1u) << "the operation ran";
    EXPECT_EQ(section.nb_corners(), 2u);
    // Adding a line leaves the existing corner at the same address, which is why nothing is
    // reported.
    EXPECT_EQ(&section.corner(corner_id), corner);
    EXPECT_EQ(reported.nb_calls, 1);
    EXPECT_TRUE(reported.addresses.empty()) << "nothing vanished";
}

TEST(ConversionBinding, ChangingModelInPlaceReportsWhatTheOperationFreed) {
    OpenQuarnModelLibrary::initialize();
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        auto section = std::move(convert(2).model);
        SectionBuilder{section}.add_line();
        const auto& removed = section.corners()[0];
        const auto& kept = section.corners()[1];
        const auto& remeshed = section.lines()[0];
        // The removed corner with its mesh and manager, plus the line's old mesh and its two
        // managers, are freed; the line component itself keeps its address, id and type, so it
        // must not be reported.
        const std::set<const void*> freed{
            &removed,
            &removed.mesh(),
            &removed.mesh().vertex_attribute_manager(),
            &remeshed.mesh(),
            &remeshed.mesh().vertex_attribute_manager(),
            &remeshed.mesh().edge_attribute_manager()};
        const std::set<const void*> alive{&kept, &kept.mesh(), &remeshed};
        Reported reported;
        const auto operation = python::changing_model_in_place(
            &remove_and_remesh, reporting_to(reported));

        if (fail) {
            EXPECT_THROW(operation(section, true), std::runtime_error);
            // Nothing is rolled back, so the corner stays removed after the throw.
            EXPECT_EQ(section.nb_corners(), 1u) << "left where it failed";
        } else {
            EXPECT_EQ(operation(section, false).nb_corners(), 1u);
        }
        EXPECT_EQ(reported.nb_calls, 1);
        EXPECT_EQ(reported.addresses, freed);
        for (const auto* address : alive) {
            EXPECT_EQ(reported.addresses.count(address), 0u);
        }
    }
}
} // namespace
} // namespace quarn
