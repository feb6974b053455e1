/*
 * Tests Relationships as edited through a RelationshipsBuilder on a small model. Two corners bound
 * a line, the line bounds a surface, a third corner is internal to both the surface and the line,
 * and the line is an item of a model boundary. The checks cover three rules: queries follow the
 * direction of each relation and its creation order, adding a relation twice changes nothing, and
 * removals keep the remaining relations in their order.
 */
#include <quarn/model/relationships.h>

#include <gtest/gtest.h>

namespace quarn {
namespace {
const ComponentType CORNER{"Corner"};
const ComponentType LINE{"Line"};
const ComponentType SURFACE{"Surface"};
const ComponentType BOUNDARY{"ModelBoundary"};

// Keeps only the uuids so that query results can be compared in order with a list of expected ids.
std::vector<uuid> ids(const std::vector<ComponentID>& components) {
    std::vector<uuid> result;
    for (const auto& component : components) {
        result.push_back(component.id());
    }
    return result;
}

class RelationshipsTest : public ::testing::Test {
protected:
    // `builder` takes a reference to `relationships`, which is declared before it and so already
    // constructed. The order of the adds fixes the expected orders: c2 is made internal to s0
    // before l0, so embeddings(c2) is {s0, l0}.
    RelationshipsTest() : builder(relationships) {
        builder.add_boundary_relation(c0, l0);
        builder.add_boundary_relation(c1, l0);
        builder.add_boundary_relation(l0, s0);
        builder.add_internal_relation(c2, s0);
        builder.add_internal_relation(c2, l0);
        builder.add_item_in_collection(l0, mb);
    }

    ComponentID c0{CORNER, uuid{}};
    ComponentID c1{CORNER, uuid{}};
    ComponentID c2{CORNER, uuid{}};
    ComponentID l0{LINE, uuid{}};
    ComponentID s0{SURFACE, uuid{}};
    ComponentID mb{BOUNDARY, uuid{}};
    Relationships relationships;
    RelationshipsBuilder builder;
};

TEST_F(RelationshipsTest, QueriesFollowDirectionAndCreationOrder) {
    EXPECT_EQ(ids(relationships.boundaries(l0.id())),
              (std::vector<uuid>{c0.id(), c1.id()}));
    EXPECT_EQ(ids(relationships.incidences(l0.id())),
              (std::vector<uuid>{s0.id()}));
    EXPECT_EQ(ids(relationships.internals(l0.id())),
              (std::vector<uuid>{c2.id()}));
    EXPECT_EQ(ids(relationships.embeddings(c2.id())),
              (std::vector<uuid>{s0.id(), l0.id()}));
    EXPECT_EQ(relationships.collections(l0.id()).front().type(), BOUNDARY);
    EXPECT_EQ(relationships.nb_items(mb.id()), 1u);
    // l0 takes part in 5 relations: it is bounded by c0 and c1, bounds s0, contains c2 and is an
    // item of mb.
    EXPECT_EQ(relationships.nb_relations(l0.id()), 5u);
    EXPECT_TRUE(relationships.is_boundary(c0.id(), l0.id()));
    EXPECT_FALSE(relationships.is_boundary(l0.id(), c0.id()))
        << "boundary relations have a direction";
    EXPECT_TRUE(relationships.is_internal(c2.id(), l0.id()));
    EXPECT_TRUE(relationships.is_item(l0.id(), mb.id()));
    EXPECT_TRUE(relationships.relation_index(l0.id(), c0.id()).has_value());
    // c0 and c1 both bound l0 but are not related to each other, so there is no index.
    EXPECT_FALSE(relationships.relation_index(c0.id(), c1.id()).has_value());
}

TEST_F(RelationshipsTest, AddingTwiceIsANoOp) {
    builder.add_boundary_relation(c0, l0);
    // Still 2 boundaries, c0 and c1: the second add of c0 left no duplicate.
    EXPECT_EQ(relationships.nb_boundaries(l0.id()), 2u);
}

TEST_F(RelationshipsTest, RemovalsKeepTheOrderOfTheRest) {
    builder.remove_relation(l0.id(), c0.id()); // either direction
    EXPECT_EQ(ids(relationships.boundaries(l0.id())),
              (std::vector<uuid>{c1.id()}));
    // The re-created relation goes to the end, after c1, and does not return to its former place.
    builder.add_boundary_relation(c0, l0);
    EXPECT_EQ(ids(relationships.boundaries(l0.id())),
              (std::vector<uuid>{c1.id(), c0.id()}));

    // Removing l0 drops the incidence of c0, the item of mb and the embedding of c2 in l0, while
    // c2 stays internal to s0.
    builder.remove_component(l0.id());
    EXPECT_EQ(relationships.nb_relations(l0.id()), 0u);
    EXPECT_EQ(relationships.nb_incidences(c0.id()), 0u);
    EXPECT_EQ(relationships.nb_items(mb.id()), 0u);
    EXPECT_EQ(ids(relationships.embeddings(c2.id())),
              (std::vector<uuid>{s0.id()}));
}
} // namespace
} // namespace quarn
