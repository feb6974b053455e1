/*
 * Checks both metadata transfers on one small merge: three initial surfaces, two of them mapped
 * onto one new surface, and a named model boundary holding two of the three. The same mapping
 * drives the name and activity transfer, then the boundary copy.
 */
#include <quarn/model/transfer_brep_metadata.h>

#include <gtest/gtest.h>

#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace quarn {
namespace {
TEST(TransferBRepMetadata, NamesJoinedActiveOnlyIfAllAre) {
    BRep initial;
    BRepBuilder initial_builder{initial};
    const auto a = initial_builder.add_surface();
    const auto b = initial_builder.add_surface();
    const auto c = initial_builder.add_surface();
    initial_builder.set_surface_name(a, "top");
    initial_builder.set_surface_name(b, "bottom");
    // Only b is inactive, which is enough to make the surface it merges into inactive.
    initial_builder.set_surface_active(b, false);
    const auto& boundary =
        initial.model_boundary(initial_builder.add_model_boundary());
    initial_builder.set_model_boundary_name(boundary.id(), "outer");
    initial_builder.add_surface_in_model_boundary(initial.surface(a), boundary);
    initial_builder.add_surface_in_model_boundary(initial.surface(c), boundary);

    BRep rebuilt;
    BRepBuilder builder{rebuilt};
    const auto merged = builder.add_surface();
    const auto plain = builder.add_surface();
    ModelMapping<> mapping;
    auto& surfaces = mapping[ComponentType{"Surface"}];
    // a is mapped before b, so the merged name is built in this order, giving top_bottom rather
    // than bottom_top.
    surfaces.map(a, merged);
    surfaces.map(b, merged);
    surfaces.map(c, plain);

    detail::transfer_brep_metadata(initial, builder, mapping);
    EXPECT_EQ(rebuilt.surface(merged).name().value(), "top_bottom");
    EXPECT_FALSE(rebuilt.surface(merged).is_active());
    // c had no name, so its image gets none.
    EXPECT_FALSE(rebuilt.surface(plain).name().has_value());
    EXPECT_TRUE(rebuilt.surface(plain).is_active());

    detail::transfer_brep_collections(initial, rebuilt, builder, mapping);
    ASSERT_EQ(rebuilt.nb_model_boundaries(), 1u);
    // The rebuilt model has nothing with the boundary's uuid, so the copy keeps it and can be
    // looked up by it.
    const auto& copy = rebuilt.model_boundary(boundary.id());
    EXPECT_EQ(copy.name().value(), "outer");
    std::vector<uuid> items;
    for (const auto& item : rebuilt.model_boundary_items(copy)) {
        items.push_back(item.id());
    }
    // The boundary held a then c, so the copy holds their images in that item order.
    EXPECT_EQ(items, (std::vector<uuid>{merged, plain}));
}
} // namespace
} // namespace quarn
