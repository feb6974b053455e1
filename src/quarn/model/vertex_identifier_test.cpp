/*
 * Checks VertexIdentifier, which links each unique vertex to the component mesh vertices
 * registered on it, together with the VertexIdentifierBuilder that changes it. Each test writes
 * through a builder bound to an identifier and reads the result back from that identifier. The
 * tests cover single and bulk registration, moving a registration, renumbering in place, deleting
 * isolated unique vertices, unregistering a component and copying an identifier. They also cover
 * inputs that must be refused without changing anything.
 */
#include <quarn/model/vertex_identifier.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/testing/expect_exception.h>

namespace quarn {
namespace {
using Cmvs = std::vector<ComponentMeshVertex>;

class VertexIdentifierTest : public ::testing::Test {
protected:
    // The builder is bound to identifier, so identifier must be declared before builder, because
    // members are initialised in declaration order. On an empty identifier, creating three unique
    // vertices returns 0, the index of the first one. Every test therefore starts with unique
    // vertices 0, 1 and 2.
    VertexIdentifierTest() : builder(identifier) {
        EXPECT_EQ(builder.create_unique_vertices(3), 0u);
    }

    ComponentMeshVertex line(index_t v) const { return {line_id, v}; }
    ComponentMeshVertex surface(index_t v) const { return {surface_id, v}; }

    ComponentID line_id{ComponentType{"Line"}, uuid{}};
    ComponentID surface_id{ComponentType{"Surface"}, uuid{}};
    VertexIdentifier identifier;
    VertexIdentifierBuilder builder;
};

// Registering line(0) on 0 a second time leaves one entry. Registering it on 2 moves it: it leaves
// 0's list and is appended to 2's. Unregistered vertices read NO_ID, while unique vertex 3, past
// the three created, is refused both on write and on read.
TEST_F(VertexIdentifierTest, RegistrationsMoveAndNeverDuplicate) {
    builder.set_unique_vertex(line(0), 0);
    builder.set_unique_vertex(surface(4), 0);
    builder.set_unique_vertex(line(1), 1);
    builder.set_unique_vertex(line(0), 0);
    EXPECT_EQ(identifier.component_mesh_vertices(0),
              (Cmvs{line(0), surface(4)}));
    builder.set_unique_vertex(line(0), 2);
    EXPECT_EQ(identifier.component_mesh_vertices(0), (Cmvs{surface(4)}));
    EXPECT_EQ(identifier.component_mesh_vertices(2), (Cmvs{line(0)}));
    EXPECT_EQ(identifier.unique_vertex(line(0)), 2u);
    EXPECT_EQ(identifier.unique_vertex(line(7)), NO_ID);
    EXPECT_EQ(identifier.unique_vertex(surface(3)), NO_ID);
    // After the move, unique vertex 0 keeps only surface(4), so it still has a Surface vertex but
    // no Line vertex.
    EXPECT_TRUE(
        identifier.has_component_mesh_vertices(0, ComponentType{"Surface"}));
    EXPECT_FALSE(
        identifier.has_component_mesh_vertices(0, ComponentType{"Line"}));
    EXPECT_THROW(builder.set_unique_vertex(line(3), 3),
                 OpenQuarnModelException);
    EXPECT_THROW(identifier.component_mesh_vertices(3),
                 OpenQuarnModelException);
}

// A component holding a good share of the unique vertices is renumbered
// list by list, a small one entry by entry: both ends agree.
TEST_F(VertexIdentifierTest, UpdateHandlesPermutationsInPlace) {
    // The update runs once with exactly the three used unique vertices and once with 20 extra
    // unused ones, which changes the share of them that the line component holds.
    for (const index_t nb_unused : {0u, 20u}) {
        SCOPED_TRACE(::testing::Message()
                     << nb_unused << " unused unique vertices");
        VertexIdentifier ids;
        VertexIdentifierBuilder ids_builder{ids};
        ids_builder.create_unique_vertices(3 + nb_unused);
        // Unique 0 lists line(0), line(1) and surface(0); unique 1 lists line(2).
        ids_builder.set_unique_vertex(line(0), 0);
        ids_builder.set_unique_vertex(line(1), 0);
        ids_builder.set_unique_vertex(surface(0), 0);
        ids_builder.set_unique_vertex(line(2), 1);
        // Swap 0 and 1 and drop 2: entries keep their place in the lists.
        ids_builder.update_unique_vertices(line_id, {1, 0, NO_ID});
        // The table maps each old line vertex to its new index. line(0) becomes line(1) and
        // line(1) becomes line(0) at the same positions in 0's list. line(2) leaves unique 1's
        // list entirely.
        EXPECT_EQ(ids.component_mesh_vertices(0),
                  (Cmvs{line(1), line(0), surface(0)}));
        EXPECT_TRUE(ids.component_mesh_vertices(1).empty());
        EXPECT_EQ(ids.unique_vertex(line(2)), NO_ID);
        EXPECT_EQ(ids.unique_vertex(line(1)), 0u);
        // Mapping both remaining line vertices to 0 would merge two mesh vertices. The refusal
        // must leave the lists and lookups exactly as the previous update left them.
        EXPECT_THROW(ids_builder.update_unique_vertices(line_id, {0, 0}),
                     OpenQuarnModelException)
            << "two vertices cannot become one";
        EXPECT_EQ(ids.unique_vertex(line(0)), 0u) << "nothing changed";
        EXPECT_EQ(ids.component_mesh_vertices(0),
                  (Cmvs{line(1), line(0), surface(0)}));
    }
}

TEST_F(VertexIdentifierTest, DeleteIsolatedAndUnregister) {
    builder.set_unique_vertex(line(0), 0);
    builder.set_unique_vertex(surface(5), 2);
    // Unique vertex 1 has no registration, so it is removed and 2 shifts down. old2new is {0,
    // NO_ID, 1}, and surface(5) now reads 1.
    const auto old2new = builder.delete_isolated_vertices();
    EXPECT_EQ(old2new, (std::vector<index_t>{0, NO_ID, 1}));
    EXPECT_EQ(identifier.nb_unique_vertices(), 2u);
    EXPECT_EQ(identifier.unique_vertex(surface(5)), 1u);
    // Unregistering takes surface(5) out of unique 1's list and out of the lookup. Unique vertex 1
    // itself remains and can still be read.
    builder.unregister_component(surface_id.id());
    EXPECT_TRUE(identifier.component_mesh_vertices(1).empty());
    EXPECT_EQ(identifier.unique_vertex(surface(5)), NO_ID);
}
// The lists name their components through the identifier's own table: a
// copy reads the same lists after the original forgets a component.
TEST_F(VertexIdentifierTest, ListsReadTheirComponentsBack) {
    // A third component type, so that list 0 holds entries from three components.
    const ComponentID corner_id{ComponentType{"Corner"}, uuid{}};
    builder.set_unique_vertex(line(0), 0);
    builder.set_unique_vertex({corner_id, 0}, 0);
    builder.set_unique_vertex(surface(1), 0);
    VertexIdentifier copy;
    // The copy is taken before the original changes. It must still show surface(1) on 0 and
    // nothing on 1.
    VertexIdentifierBuilder{copy}.copy_identifier(identifier);
    // Forgetting the surface drops surface(1) from the original's lists. Registering surface(2)
    // afterwards registers that component again.
    builder.unregister_component(surface_id.id());
    builder.set_unique_vertex(surface(2), 1);
    EXPECT_EQ(identifier.component_mesh_vertices(0),
              (Cmvs{line(0), {corner_id, 0}}));
    EXPECT_EQ(copy.component_mesh_vertices(0),
              (Cmvs{line(0), {corner_id, 0}, surface(1)}));
    EXPECT_TRUE(copy.component_mesh_vertices(1).empty());
    // The entry is copied out of the list by value, and the copy must compare equal to surface(2).
    const ComponentMeshVertex owned = identifier.component_mesh_vertices(1)[0];
    EXPECT_EQ(owned, surface(2));
    EXPECT_EQ(identifier.component_mesh_vertices(0).front().string(),
              line(0).string());
}

// Registering whole components at once gives the lists and tables that
// one registration at a time gives, a list of three included, without the
// vertices left out at the end of a component; bad input changes nothing.
TEST_F(VertexIdentifierTest, BulkRegistrationMatchesOneByOne) {
    // Both components share one flat array. Component c owns entries [firsts[c], firsts[c+1]), and
    // an entry's offset inside its range is the mesh vertex. Line vertices 0..3 map to 0, 2, 0,
    // NO_ID; surface vertices 0..3 map to 0, NO_ID, 1, NO_ID.
    const std::vector<ComponentID> components{line_id, surface_id};
    const std::vector<index_t> firsts{0, 4, 8};
    const std::vector<index_t> uniques{0, 2, 0, NO_ID, 0, NO_ID, 1, NO_ID};
    VertexIdentifier expected;
    VertexIdentifierBuilder expected_builder{expected};
    expected_builder.create_unique_vertices(3);
    // Builds the expected identifier one registration at a time, skipping NO_ID entries.
    for (index_t c = 0; c < components.size(); ++c) {
        for (auto entry = firsts[c]; entry < firsts[c + 1]; ++entry) {
            if (uniques[entry] != NO_ID) {
                expected_builder.set_unique_vertex(
                    {components[c], entry - firsts[c]}, uniques[entry]);
            }
        }
    }
    builder.set_unique_vertices(components, firsts, uniques);
    // Copies each unique vertex's list into owning vectors, so two identifiers can be compared as
    // values.
    const auto lists = [](const VertexIdentifier& ids) {
        std::vector<Cmvs> result;
        for (index_t u = 0; u < ids.nb_unique_vertices(); ++u) {
            const auto list = ids.component_mesh_vertices(u);
            result.emplace_back(list.begin(), list.end());
        }
        return result;
    };
    EXPECT_EQ(lists(identifier), lists(expected));
    EXPECT_EQ(identifier.component_mesh_vertices(0),
              (Cmvs{line(0), line(2), surface(0)}));
    for (const auto& component : components) {
        EXPECT_EQ(identifier.unique_vertices(component.id()),
                  expected.unique_vertices(component.id()));
    }
    // The surface range has four entries, but its last one is NO_ID, so its table holds only
    // vertices 0..2.
    EXPECT_EQ(identifier.unique_vertices(surface_id.id()).size(), 3u);

    const ComponentID point_id{ComponentType{"Corner"}, uuid{}};
    struct Refused {
        std::vector<ComponentID> components;
        std::vector<index_t> firsts;
        std::vector<index_t> uniques;
    };
    // Each case breaks one rule of the bulk call; line_id is already registered by the call above.
    // point_id is never registered, so its empty table after each attempt shows that nothing was
    // partially applied.
    for (const auto& refused : std::vector<Refused>{
             {{point_id}, {0, 2, 3}, {0, 1, 2}},       // one range too many
             {{point_id}, {0, 2}, {0, 1, 2}},          // entries left over
             {{point_id, line_id}, {0, 3, 2}, {0, 1}}, // ranges going back
             {{point_id}, {0, 2}, {0, 3}}, // unique vertex out of range
             {{point_id, point_id}, {0, 1, 2}, {0, 1}}, // component twice
             {{line_id}, {0, 1}, {1}}}) {               // already registered
        testing::expect_invalid_input<OpenQuarnModelException>(
            [&] {
                builder.set_unique_vertices(refused.components, refused.firsts,
                                            refused.uniques);
            },
            "[VertexIdentifierBuilder::set_unique_vertices]");
        EXPECT_EQ(lists(identifier), lists(expected));
        EXPECT_TRUE(identifier.unique_vertices(point_id.id()).empty());
    }
}
} // namespace
} // namespace quarn
