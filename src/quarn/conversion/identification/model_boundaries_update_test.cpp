/*
 * Tests the two internal model boundary updates on hand-built models. One test checks that
 * build_new_model_boundary gathers into one new boundary, named "new_model_boundary", the lines
 * bounding a single surface that are in no boundary yet, and returns nothing once none are left.
 * Another checks that remove_obsolete_model_boundaries takes out items bounding two surfaces and
 * deletes the boundaries this leaves empty, returning their ids. The last one runs the building
 * step on a BRep, where surfaces and blocks play the parts of lines and surfaces.
 */
#include <quarn/conversion/identification/model_boundaries_update.h>

#include <gtest/gtest.h>

#include <quarn/conversion/identification/testing/hand_built_model.h>

namespace quarn {
namespace {
// Lists a boundary's item ids in the order model_boundary_items yields them. The comparisons below
// expect that order to follow the order the lines were added.
std::vector<uuid> item_ids(const Section& model, const uuid& boundary) {
    std::vector<uuid> ids;
    for (const auto& item :
         model.model_boundary_items(model.model_boundary(boundary))) {
        ids.push_back(item.id());
    }
    return ids;
}

// Two triangles sharing the line `shared`; the four outer lines bound one
// surface each.
struct TwoTriangles : testing::HandBuiltModel<Section> {
    // Four unique vertices: the first triangle is on 0 1 2 and the second on 0 2 3.
    TwoTriangles() : HandBuiltModel(4) {
        const auto& first = model.surface(add_surface_on({{0, 1, 2}}));
        const auto& second = model.surface(add_surface_on({{0, 2, 3}}));
        for (const auto& [a, b] : std::vector<std::array<index_t, 2>>{
                 {0, 1}, {1, 2}, {2, 3}, {3, 0}}) {
            outer.push_back(add_chain({a, b}));
            // The edges 2-3 and 3-0 touch vertex 3 and so bound the second triangle. The edges 0-1
            // and 1-2 bound the first.
            builder.add_line_surface_boundary_relationship(
                model.line(outer.back()), b == 3 || a == 3 ? second : first);
        }
        // The diagonal 0-2 bounds both triangles, so it never counts as free.
        shared = add_chain({0, 2});
        builder.add_line_surface_boundary_relationship(model.line(shared),
                                                       first);
        builder.add_line_surface_boundary_relationship(model.line(shared),
                                                       second);
    }

    std::vector<uuid> outer;
    uuid shared;
};

TEST(ModelBoundariesUpdate, NewBoundaryTakesTheFreeOuterItems) {
    TwoTriangles fixture;
    auto& model = fixture.model;
    auto& builder = fixture.builder;
    const auto& existing = model.model_boundary(builder.add_model_boundary());
    // outer[1], the edge 1-2, already has a boundary, so the new boundary must leave it out.
    builder.add_line_in_model_boundary(model.line(fixture.outer[1]), existing);

    const auto created = internal::build_new_model_boundary(model, builder);
    ASSERT_TRUE(created);
    EXPECT_EQ(model.model_boundary(*created).name(), "new_model_boundary");
    EXPECT_EQ(item_ids(model, *created),
              (std::vector<uuid>{fixture.outer[0], fixture.outer[2],
                                 fixture.outer[3]}))
        << "lines already in a model boundary and lines bounding two "
           "surfaces stay out";
    // The failing second call must add no boundary: the count stays at the existing one plus the
    // one created.
    EXPECT_FALSE(internal::build_new_model_boundary(model, builder))
        << "every outer line now belongs to a model boundary";
    EXPECT_EQ(model.nb_model_boundaries(), 2u);
}

TEST(ModelBoundariesUpdate, ObsoleteItemsAndBoundariesGo) {
    TwoTriangles fixture;
    auto& model = fixture.model;
    auto& builder = fixture.builder;
    // `mixed` holds a free outer line and the shared line. `inner` holds only the shared line, so
    // removing that line empties it.
    const auto& mixed = model.model_boundary(builder.add_model_boundary());
    builder.add_line_in_model_boundary(model.line(fixture.outer[0]), mixed);
    builder.add_line_in_model_boundary(model.line(fixture.shared), mixed);
    const auto& inner = model.model_boundary(builder.add_model_boundary());
    builder.add_line_in_model_boundary(model.line(fixture.shared), inner);
    // The id is copied now because the boundary `inner` refers to is removed below.
    const auto inner_id = inner.id();

    EXPECT_EQ(internal::remove_obsolete_model_boundaries(model, builder),
              std::vector<uuid>{inner_id});
    EXPECT_FALSE(model.has_model_boundary(inner_id));
    // `mixed` keeps outer[0] and is therefore not deleted.
    EXPECT_EQ(item_ids(model, mixed.id()), std::vector<uuid>{fixture.outer[0]});
}

TEST(ModelBoundariesUpdate, BRepBoundaryHoldsSurfacesOfOneBlock) {
    testing::HandBuiltModel<BRep> fixture{4};
    auto& model = fixture.model;
    auto& builder = fixture.builder;
    const auto& block = model.block(builder.add_block());
    const auto& other = model.block(builder.add_block());
    // `outer` bounds only `block`, while `shared` bounds both blocks and must stay out of the new
    // boundary.
    const auto outer = fixture.add_surface_on({{0, 1, 2}});
    const auto shared = fixture.add_surface_on({{0, 1, 3}});
    builder.add_surface_block_boundary_relationship(model.surface(outer),
                                                    block);
    for (const auto* incident : {&block, &other}) {
        builder.add_surface_block_boundary_relationship(model.surface(shared),
                                                        *incident);
    }
    const auto created = internal::build_new_model_boundary(model, builder);
    ASSERT_TRUE(created);
    EXPECT_TRUE(model.is_item(outer, *created));
    EXPECT_FALSE(model.is_item(shared, *created));
}
} // namespace
} // namespace quarn
