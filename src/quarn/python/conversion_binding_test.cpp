#include <quarn/python/conversion_binding.h>

#include <tuple>

#include <gtest/gtest.h>

#include <quarn/model/openquarn_model_library.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>

namespace quarn {
namespace {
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

std::tuple<Section, int> convert_to_tuple(int nb_corners) {
    return {std::move(convert(nb_corners).model), 3};
}

// Stands for an in-place operation: adds a line and returns a record.
int add_line(Section& section, double) {
    SectionBuilder{section}.add_line();
    return 1;
}

TEST(ConversionBinding, ReturningModelKeepsTheModelOfAnyRecord) {
    OpenQuarnModelLibrary::initialize();
    EXPECT_EQ(python::returning_model(&convert)(2).nb_corners(), 2u);
    EXPECT_EQ(python::returning_model(&convert_to_tuple)(3).nb_corners(), 3u);
}

TEST(ConversionBinding, MovingModelOutLeavesAnEmptyUsableModel) {
    OpenQuarnModelLibrary::initialize();
    auto section = std::move(convert(2).model);
    const auto* corner = &section.corners()[0];
    const auto corner_id = corner->id();

    auto changed = python::moving_model_out(&add_line)(section, 30.);

    EXPECT_EQ(changed.nb_lines(), 1u) << "the operation ran";
    EXPECT_EQ(changed.nb_corners(), 2u);
    // Components reached before the call are the returned model's now.
    EXPECT_EQ(&changed.corner(corner_id), corner);
    EXPECT_EQ(section.nb_corners(), 0u);
    EXPECT_EQ(section.nb_lines(), 0u);
    SectionBuilder{section}.add_corner();
    EXPECT_EQ(section.nb_corners(), 1u) << "the emptied model is usable";
    EXPECT_EQ(changed.nb_corners(), 2u);
}
} // namespace
} // namespace quarn
