/*
 * Tests SolidMeshBuilder on polyhedral solids. Most tests share a fixture of three tetrahedra on
 * one triangle, so the same facet has three owners. The tests cover how adjacency is computed and
 * edited, how deleting polyhedra or isolated vertices renumbers what remains and carries
 * attributes and per-vertex polyhedra along, and how a clone stays independent. They also check
 * that bad input throws INVALID_INPUT with an operation-prefixed message and leaves the mesh
 * unchanged, and they cover an empty solid and an implementation with no registered builder.
 */
#include <quarn/mesh/solid_mesh_builder.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/solid_mesh.h>

namespace quarn {
namespace {
using Facets = std::vector<std::vector<local_index_t>>;

// Facet i leaves out local vertex i, so facet 3 ({0, 2, 1}) is the base triangle and facets 0 to 2
// each contain the apex at local vertex 3.
const Facets TETRAHEDRON{{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};

// Runs `call`, requires an OpenQuarnMeshException of kind INVALID_INPUT, and returns its message.
// If nothing is thrown, it records a failure and returns an empty string; any other exception type
// passes through.
std::string message_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        return e.what();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

// Three tetrahedra on triangle 0-1-2 with apexes 3, 4 and 5: the triangle
// is a non-manifold facet.
class ThreeOnATriangle : public ::testing::Test {
protected:
    // Points 0 to 5 are created first so that the tetrahedra can use them as vertices. Tetrahedron
    // t has apex 3 + t at local vertex 3, and its facet 3 is the shared triangle 0-1-2.
    ThreeOnATriangle()
        : mesh(PolyhedralSolid<3>::create()),
          builder(SolidMeshBuilder<3>::create(*mesh)) {
        builder->create_point(Point<3>({0, 0, 0}));
        builder->create_point(Point<3>({1, 0, 0}));
        builder->create_point(Point<3>({0, 1, 0}));
        builder->create_point(Point<3>({0, 0, 1}));
        builder->create_point(Point<3>({0, 0, -1}));
        builder->create_point(Point<3>({1, 1, 1}));
        for (const index_t apex : {3, 4, 5}) {
            builder->create_polyhedron({0, 1, 2, apex}, TETRAHEDRON);
        }
    }

    std::unique_ptr<SolidMesh<3>> mesh;
    std::unique_ptr<SolidMeshBuilder<3>> builder;
};

TEST_F(ThreeOnATriangle, SharedByThreeIsBorderAndTwoPair) {
    // Three facets share the vertex set 0-1-2, so none of them pairs, and every facet 3 stays on
    // the border.
    builder->compute_polyhedron_adjacencies();
    for (index_t tetrahedron = 0; tetrahedron < 3; ++tetrahedron) {
        SCOPED_TRACE(tetrahedron);
        EXPECT_TRUE(mesh->is_polyhedron_facet_on_border({tetrahedron, 3}));
    }
    // The apexes differ, so the triangle is the only shared vertex set;
    // dropping one of its three tetrahedra leaves a manifold pair.
    builder->delete_polyhedra({false, true, false});
    // Old tetrahedron 2 is now 1. Its facet 3 and that of tetrahedron 0 are the only two with
    // vertices 0-1-2, so they pair. Facet 0 of tetrahedron 0 (1-2-3) has no twin and stays on the
    // border.
    builder->compute_polyhedron_adjacencies();
    EXPECT_EQ(mesh->polyhedron_adjacent({0, 3}), 1u);
    EXPECT_EQ(mesh->polyhedron_adjacent({1, 3}), 0u);
    EXPECT_TRUE(mesh->is_polyhedron_facet_on_border({0, 0}));
}

TEST_F(ThreeOnATriangle, AdjacencyEditsAreOneSided) {
    builder->set_polyhedron_adjacent({0, 3}, 1);
    builder->set_polyhedron_adjacent({1, 3}, 0);
    // Only tetrahedron 0's side is cleared, so tetrahedron 1 still points at it. Its adjacent
    // facet is then found by vertex set, giving {0, 3}.
    builder->unset_polyhedron_adjacent({0, 3});
    EXPECT_TRUE(mesh->is_polyhedron_facet_on_border({0, 3}));
    EXPECT_EQ(mesh->polyhedron_adjacent({1, 3}), 0u);
    EXPECT_EQ(mesh->polyhedron_adjacent_facet({1, 3}), (PolyhedronFacet{0, 3}));
    // Tetrahedron 2 has no facet 1-2-3.
    const auto message = message_of([&] {
        // Facet 0 of tetrahedron 0 has vertices 1-2-3, and tetrahedron 2 is 0-1-2-5, so no facet
        // matches and the call throws without recording anything.
        builder->set_polyhedron_adjacent({0, 0}, 2);
    });
    EXPECT_EQ(message.rfind("[SolidMeshBuilder::set_polyhedron_adjacent] "
                            "Polyhedron 2 has no facet",
                            0),
              0u)
        << message;
    EXPECT_TRUE(mesh->is_polyhedron_facet_on_border({0, 0}));
    // A vertex moved after the adjacency was set leaves it stale.
    const auto vertex = builder->create_point(Point<3>({-1, -1, -1}));
    // This replaces vertex 0 of tetrahedron 0 with the new point, so its facet 3 becomes 6-2-1.
    // Tetrahedron 1 still names tetrahedron 0 across 0-1-2, but no facet there has that vertex
    // set, so the lookup of the adjacent facet throws.
    builder->set_polyhedron_vertex({0, 0}, vertex);
    EXPECT_EQ(mesh->polyhedron_adjacent({1, 3}), 0u);
    EXPECT_THROW(mesh->polyhedron_adjacent_facet({1, 3}),
                 OpenQuarnMeshException);
}

TEST_F(ThreeOnATriangle, DeletePolyhedraCarriesAttributesAndAdjacency) {
    auto tag = mesh->polyhedron_attribute_manager()
                   .find_or_create_attribute<VariableAttribute, int>("tag", -1);
    for (index_t tetrahedron = 0; tetrahedron < 3; ++tetrahedron) {
        tag->set_value(tetrahedron, 10 * static_cast<int>(tetrahedron));
    }
    // The adjacencies form a cycle 0→2, 1→0, 2→1, so deleting 0 shows one link dropped and one
    // link renumbered.
    builder->set_polyhedron_adjacent({0, 3}, 2);
    builder->set_polyhedron_adjacent({1, 3}, 0);
    builder->set_polyhedron_adjacent({2, 3}, 1);

    // Deleting tetrahedron 0 shifts the others down: old 1 becomes 0 and old 2 becomes 1, keeping
    // tags 10 and 20.
    const auto old2new = builder->delete_polyhedra({true, false, false});
    EXPECT_EQ(old2new, (std::vector<index_t>{NO_ID, 0, 1}));
    ASSERT_EQ(mesh->nb_polyhedra(), 2u);
    EXPECT_EQ(mesh->polyhedron_vertices(1), (PolyhedronVertices{0, 1, 2, 5}));
    EXPECT_EQ(tag->value(0), 10);
    EXPECT_EQ(tag->value(1), 20);
    EXPECT_EQ(mesh->polyhedron_attribute_manager().nb_elements(), 2u);
    // Adjacency towards the deleted tetrahedron is gone, the rest follows
    // the renumbering.
    EXPECT_TRUE(mesh->is_polyhedron_facet_on_border({0, 3}));
    // Old 2 pointed at old 1, which is now 0. Old 1 pointed at the deleted tetrahedron 0, so new 0
    // is on the border.
    EXPECT_EQ(mesh->polyhedron_adjacent({1, 3}), 0u);
    // Vertices stay, apex 3 now unused.
    EXPECT_EQ(mesh->nb_vertices(), 6u);
    // Vertex 3 was the apex of the deleted tetrahedron only.
    EXPECT_TRUE(mesh->is_vertex_isolated(3));
    using Around = std::vector<PolyhedronVertex>;
    EXPECT_EQ(mesh->polyhedra_around_vertex(0), (Around{{0, 0}, {1, 0}}));
    // One flag for two polyhedra is a count mismatch.
    EXPECT_THROW(builder->delete_polyhedra({true}), OpenQuarnMeshException);
}

TEST_F(ThreeOnATriangle, MovedVertexThenIsolatedVerticesDeleted) {
    const auto vertex = builder->create_point(Point<3>({2, 2, 2})); // 6
    // Tetrahedron 1's apex 4 becomes vertex 6, which leaves vertex 4 in no polyhedron while 6
    // gains the entry {1, 3}.
    builder->set_polyhedron_vertex({1, 3}, vertex);
    EXPECT_EQ(mesh->vertex_in_polyhedron(1, vertex), local_index_t{3});
    EXPECT_TRUE(mesh->is_vertex_isolated(4));
    EXPECT_EQ(mesh->polyhedra_around_vertex(vertex),
              (std::vector<PolyhedronVertex>{{1, 3}}));
    // A vertex may not appear twice in a polyhedron.
    EXPECT_THROW(builder->set_polyhedron_vertex({1, 0}, 1),
                 OpenQuarnMeshException);

    // Only vertex 4 is isolated: 3 and 5 are still apexes of tetrahedra 0 and 2. Every later
    // vertex shifts down by one, so 6 becomes 5 and 5 becomes 4.
    const auto old2new = builder->delete_isolated_vertices();
    EXPECT_EQ(old2new, (std::vector<index_t>{0, 1, 2, 3, NO_ID, 4, 5}));
    EXPECT_EQ(mesh->polyhedron_vertices(1), (PolyhedronVertices{0, 1, 2, 5}));
    EXPECT_EQ(mesh->polyhedron_vertices(2), (PolyhedronVertices{0, 1, 2, 4}));
    EXPECT_EQ(mesh->point(5), Point<3>({2, 2, 2}));
    EXPECT_EQ(mesh->polyhedra_around_vertex(5),
              (std::vector<PolyhedronVertex>{{1, 3}}));
    EXPECT_EQ(mesh->polyhedra_around_vertex(4),
              (std::vector<PolyhedronVertex>{{2, 3}}));
}

TEST_F(ThreeOnATriangle, AssociateChecksTheVertex) {
    // Local vertex 3 of tetrahedron 2 is its apex 5, so this passes. With 4 it throws.
    builder->associate_polyhedron_vertex_to_vertex({2, 3}, 5);
    const auto message = message_of([&] {
        builder->associate_polyhedron_vertex_to_vertex({2, 3}, 4);
    });
    EXPECT_NE(message.find("polyhedron 2 is vertex 5, not 4"),
              std::string::npos)
        << message;
}

TEST_F(ThreeOnATriangle, CloneKeepsNumberingAdjacencyAndAttributes) {
    // The shared triangle leaves every facet 3 on the border. The one-sided link set next is what
    // the clone must reproduce.
    builder->compute_polyhedron_adjacencies();
    builder->set_polyhedron_adjacent({0, 3}, 1);
    mesh->polyhedron_attribute_manager()
        .find_or_create_attribute<VariableAttribute, int>("tag", 0)
        ->set_value(2, 7);
    // Facets are enabled before cloning to check that the clone keeps the facet list and its
    // numbering, which facet 4 samples.
    mesh->enable_facets();
    const auto clone = mesh->clone();
    EXPECT_EQ(clone->impl_name(), mesh->impl_name());
    EXPECT_EQ(clone->id(), mesh->id());
    ASSERT_EQ(clone->nb_polyhedra(), 3u);
    for (index_t tetrahedron = 0; tetrahedron < 3; ++tetrahedron) {
        EXPECT_EQ(clone->polyhedron_vertices(tetrahedron),
                  mesh->polyhedron_vertices(tetrahedron));
    }
    EXPECT_EQ(clone->polyhedron_adjacent({0, 3}), 1u);
    EXPECT_EQ(clone->point(5), Point<3>({1, 1, 1}));
    EXPECT_EQ(
        clone->polyhedron_attribute_manager().find_attribute<int>("tag")->value(
            2),
        7);
    ASSERT_TRUE(clone->are_facets_enabled());
    EXPECT_EQ(clone->facets().nb_facets(), mesh->facets().nb_facets());
    EXPECT_EQ(clone->facets().facet_vertices(4),
              mesh->facets().facet_vertices(4));
    // The copy is independent.
    builder->delete_polyhedra({true, false, false});
    EXPECT_EQ(clone->nb_polyhedra(), 3u);
}

TEST(SolidMeshBuilder, BadPolyhedraAreRefusedWithoutChange) {
    auto mesh = PolyhedralSolid<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*mesh);
    // Vertices 0 to 4 exist, so index 5 is out of range in one case.
    builder->create_vertices(5);
    const struct {
        std::vector<index_t> vertices;
        Facets facets;
        // Only a fragment of the expected message; it is matched with find after the prefix check.
        const char* message;
    } cases[] = {
        {{0, 1, 2}, TETRAHEDRON, "A polyhedron has 4 to 255 vertices, got 3"},
        {{0, 1, 2, 5},
         TETRAHEDRON,
         "Vertex 5 out of range, number of vertices: 5"},
        {{0, 1, 2, 1}, TETRAHEDRON, "Vertex given twice: 1"},
        {{0, 1, 2, 3},
         {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}},
         "A polyhedron has 4 to 255 facets, got 3"},
        {{0, 1, 2, 3},
         {{1, 2, 3}, {0, 3}, {0, 1, 3}, {0, 2, 1}},
         "Facet 1 has fewer than 3 vertices: 2"},
        {{0, 1, 2, 3},
         {{1, 2, 3}, {0, 3, 2}, {0, 1, 4}, {0, 2, 1}},
         "Facet 2 refers to local vertex 4, number of polyhedron vertices: 4"},
        {{0, 1, 2, 3},
         {{1, 2, 3}, {0, 3, 3}, {0, 1, 3}, {0, 2, 1}},
         "Facet 1 repeats local vertex 3"},
        {{0, 1, 2, 3, 4}, TETRAHEDRON, "No facet uses local vertex 4"},
    };
    // Each case must throw, so no polyhedron is added. The checks after the loop confirm that no
    // polyhedron, attribute element or vertex link is left behind by a failed call.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        const auto message = message_of(
            [&] { builder->create_polyhedron(test.vertices, test.facets); });
        // rfind at position 0 returns 0 only when the message starts with the operation prefix.
        EXPECT_EQ(message.rfind("[SolidMeshBuilder::create_polyhedron] ", 0),
                  0u)
            << message;
        EXPECT_NE(message.find(test.message), std::string::npos) << message;
    }
    EXPECT_EQ(mesh->nb_polyhedra(), 0u);
    EXPECT_EQ(mesh->polyhedron_attribute_manager().nb_elements(), 0u);
    EXPECT_TRUE(mesh->is_vertex_isolated(0));
}

TEST(SolidMeshBuilder, EmptySolid) {
    auto mesh = PolyhedralSolid<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*mesh);
    // Three vertices and no polyhedra: every query below runs on empty polyhedron data.
    builder->create_vertices(3);
    builder->compute_polyhedron_adjacencies();
    mesh->enable_edges();
    mesh->enable_facets();
    EXPECT_EQ(mesh->edges().nb_edges(), 0u);
    EXPECT_EQ(mesh->facets().nb_facets(), 0u);
    // Zero flags match zero polyhedra, so the call succeeds and maps nothing.
    EXPECT_TRUE(builder->delete_polyhedra({}).empty());
    EXPECT_FALSE(mesh->is_vertex_on_border(0));
    // All three indices are in range, so the lookup returns no facet instead of throwing.
    EXPECT_FALSE(mesh->polyhedron_facet_from_vertices({0, 1, 2}).has_value());
    // Without polyhedra every vertex is isolated.
    EXPECT_EQ(builder->delete_isolated_vertices(),
              (std::vector<index_t>{NO_ID, NO_ID, NO_ID}));
    EXPECT_EQ(mesh->nb_vertices(), 0u);
    EXPECT_EQ(mesh->clone()->nb_polyhedra(), 0u);
}

// A solid whose implementation has no registered builder.
class UnregisteredSolid final : public PolyhedralSolid<3> {
public:
    // The key has no builder registered, so SolidMeshBuilder::create has nothing to return.
    MeshImpl impl_name() const override { return MeshImpl{"NoSuchSolid"}; }
    std::unique_ptr<VertexSet> clone_vertex_set() const override {
        return std::make_unique<UnregisteredSolid>();
    }
};

TEST(SolidMeshBuilder, MissingBuilderMessage) {
    UnregisteredSolid mesh;
    try {
        SolidMeshBuilder<3>::create(mesh);
        FAIL() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        // The exact text is compared; this message carries no operation prefix.
        EXPECT_STREQ(e.what(),
                     "Cannot create mesh builder with key: NoSuchSolid");
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
    }
}
} // namespace
} // namespace quarn
