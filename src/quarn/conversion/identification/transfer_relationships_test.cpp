/*
 * Checks that moving one surface's relations to another copies each relation upward from the old
 * surface (the block it is embedded in, the block it bounds, its collection, its model boundary)
 * exactly once. It also checks that a line bounding the old surface stays with it, and that the
 * old surface loses nothing.
 */
#include <quarn/conversion/identification/transfer_relationships.h>

#include <gtest/gtest.h>

#include <quarn/conversion/identification/testing/hand_built_model.h>

namespace quarn {
namespace {
TEST(TransferRelationships, UpwardRelationsMoveOnce) {
    testing::HandBuiltModel<BRep> fixture{3};
    auto& model = fixture.model;
    auto& builder = fixture.builder;
    const auto& old_surface =
        model.surface(fixture.add_surface_on({{0, 1, 2}}));
    const auto& new_surface =
        model.surface(fixture.add_surface_on({{0, 1, 2}}));
    const auto& embedding = model.block(builder.add_block());
    const auto& incident = model.block(builder.add_block());
    const auto& collection =
        model.surface_collection(builder.add_surface_collection());
    const auto& boundary = model.model_boundary(builder.add_model_boundary());
    const auto& line = model.line(fixture.add_chain({0, 1}));
    // The old surface gets one relation of each upward kind; the new one already bounds
    // `incident`, so that relation is set up on both sides.
    builder.add_surface_block_internal_relationship(old_surface, embedding);
    builder.add_surface_block_boundary_relationship(old_surface, incident);
    builder.add_surface_block_boundary_relationship(new_surface, incident);
    builder.add_surface_in_surface_collection(old_surface, collection);
    builder.add_surface_in_model_boundary(old_surface, boundary);
    // A downward relation: the line bounds the old surface, and this one must not be transferred.
    builder.add_line_surface_boundary_relationship(line, old_surface);

    internal::transfer_relationships(model, builder, old_surface, new_surface);

    EXPECT_TRUE(model.is_internal(new_surface, embedding));
    EXPECT_TRUE(model.is_boundary(new_surface, incident));
    // The new surface bounded `incident` before the transfer, so a second copy of that relation
    // would show here as 2.
    EXPECT_EQ(model.nb_incidences(new_surface.id()), 1u)
        << "an existing relation is not doubled";
    EXPECT_TRUE(model.is_item(new_surface.id(), collection.id()));
    EXPECT_TRUE(model.is_item(new_surface.id(), boundary.id()));
    EXPECT_FALSE(model.is_boundary(line, new_surface))
        << "the old surface's own boundaries stay with it";
    // Five relations were set up on the old surface (embedding, incident, collection, boundary,
    // line), and all must remain after the transfer.
    EXPECT_EQ(model.nb_relations(old_surface.id()), 5u)
        << "the old surface keeps its relations";
}
} // namespace
} // namespace quarn
