/*
 * Tests the tetrahedral rules of TetrahedralSolid and TetrahedralSolidBuilder on a fixture with
 * four points of a positively oriented tetrahedron plus a fifth point. One test checks that facet
 * i is the triangle opposite local vertex i, oriented outward. Another creates tetrahedra through
 * the generic SolidMeshBuilder from facet lists in several orders. It checks that each given facet
 * survives up to rotation while the stored vertex order is adjusted to fit. The last test feeds
 * malformed input and checks the exception kind, message prefix and text, and that nothing was
 * created.
 */
#include <quarn/mesh/tetrahedral_solid.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace {
using Facets = std::vector<std::vector<local_index_t>>;
using Triangle3 = std::array<index_t, 3>;

// Tells whether `a` is `b` up to a rotation (same orientation).
bool same_oriented_triangle(const Triangle3& a, const Triangle3& b) {
    // Only the three cyclic shifts are tried, so a reversed triangle returns false.
    for (int shift = 0; shift < 3; ++shift) {
        if (a[0] == b[shift] && a[1] == b[(shift + 1) % 3] &&
            a[2] == b[(shift + 2) % 3]) {
            return true;
        }
    }
    return false;
}

class TetrahedralSolidTest : public ::testing::Test {
protected:
    TetrahedralSolidTest()
        : mesh(TetrahedralSolid<3>::create()),
          builder(TetrahedralSolidBuilder<3>::create(*mesh)) {
        // A skewed tetrahedron of positive signed volume.
        builder->create_point(Point<3>({1, 1, 1}));
        builder->create_point(Point<3>({3, 1.5, 1}));
        builder->create_point(Point<3>({1.5, 4, 1.2}));
        builder->create_point(Point<3>({1.2, 1.3, 3}));
        // No tetrahedron uses point 4; it makes the vertex count 5 for the out-of-range case.
        builder->create_point(Point<3>({5, 5, 5}));
    }

    std::vector<Triangle3> oriented_facets(index_t tetrahedron) const {
        std::vector<Triangle3> facets;
        for (local_index_t facet = 0; facet < 4; ++facet) {
            const auto vertices =
                mesh->polyhedron_facet_vertices({tetrahedron, facet});
            facets.push_back({vertices[0], vertices[1], vertices[2]});
        }
        return facets;
    }

    std::unique_ptr<TetrahedralSolid<3>> mesh;
    std::unique_ptr<TetrahedralSolidBuilder<3>> builder;
};

TEST_F(TetrahedralSolidTest, FacetsOppositeVerticesPointOutwards) {
    const auto tetrahedron = builder->create_tetrahedron({0, 1, 2, 3});
    const auto points = mesh->tetrahedron(tetrahedron);
    ASSERT_GT(tetrahedron_signed_volume(points), 0.);
    // Facet i lists the three local vertices other than i.
    const std::vector<std::vector<local_index_t>> convention{
        {1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
    ASSERT_EQ(mesh->nb_polyhedron_facets(tetrahedron), 4u);
    for (local_index_t facet = 0; facet < 4; ++facet) {
        SCOPED_TRACE(static_cast<int>(facet));
        EXPECT_EQ(mesh->polyhedron_facet_local_vertices({tetrahedron, facet}),
                  convention[facet]);
        const auto corners = convention[facet];
        const auto normal = triangle_normal({points.vertices[corners[0]],
                                             points.vertices[corners[1]],
                                             points.vertices[corners[2]]});
        ASSERT_TRUE(normal.has_value());
        // This runs from a facet corner to the vertex the facet lacks, local vertex `facet`.
        const Vector<3> to_opposite{points.vertices[corners[0]],
                                    points.vertices[facet]};
        // A negative dot product means the normal points away from the opposite vertex, that is,
        // outward.
        EXPECT_LT(normal->dot(to_opposite), 0.) << "normal points inwards";
    }
    EXPECT_NEAR(mesh->polyhedron_volume(tetrahedron),
                tetrahedron_signed_volume(points), 1e-12);
}

TEST_F(TetrahedralSolidTest, CreatePolyhedronKeepsTheGivenFacets) {
    const struct {
        const char* name;
        Facets facets;
        PolyhedronVertices stored;
    } cases[] = {
        {"convention",
         {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}},
         {0, 1, 2, 3}},
        {"convention shuffled and rotated",
         {{3, 2, 0}, {2, 3, 1}, {1, 0, 2}, {1, 3, 0}},
         {0, 1, 2, 3}},
        {"inward, shuffled",
         {{0, 1, 2}, {1, 3, 2}, {0, 3, 1}, {0, 2, 3}},
         {3, 0, 1, 2}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Through the generic builder: the tetrahedral rules still apply.
        auto generic = SolidMeshBuilder<3>::create(*mesh);
        // Each case adds another tetrahedron on the same vertices 0-3, and `tetrahedron` is its
        // new index.
        const auto tetrahedron =
            generic->create_polyhedron({0, 1, 2, 3}, test.facets);
        // In the inward case, the stored order 3-0-1-2 maps the convention's facet 1-2-3 to global
        // 0-1-2, the first given facet. Being an odd permutation of 0-1-2-3, it also makes both
        // volumes below negative.
        EXPECT_EQ(mesh->polyhedron_vertices(tetrahedron), test.stored);
        const auto stored = oriented_facets(tetrahedron);
        for (const auto& facet : test.facets) {
            // The vertex list is 0-3, so the given local indices are also global ones and can be
            // compared with oriented_facets.
            const Triangle3 given{facet[0], facet[1], facet[2]};
            EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                                    [&given](const Triangle3& other) {
                                        return same_oriented_triangle(given,
                                                                      other);
                                    }))
                << testing::PrintToString(given);
        }
        // The facets decide the sign of the volume, as the vertex order
        // does for the tetrahedron.
        EXPECT_NEAR(mesh->polyhedron_volume(tetrahedron),
                    tetrahedron_signed_volume(mesh->tetrahedron(tetrahedron)),
                    1e-12);
    }
}

TEST_F(TetrahedralSolidTest, RefusesEverythingButTetrahedra) {
    const Facets hexahedron{{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                            {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    // Cases in order: 8 vertices, a quad facet, only 3 facets, a reversed facet, a repeated facet,
    // a local index past 3, a repeated vertex, and a vertex past the mesh's 5. The first case also
    // repeats vertices yet fails on the count.
    const struct {
        std::vector<index_t> vertices;
        Facets facets;
        const char* message;
    } cases[] = {
        {{0, 1, 2, 3, 4, 0, 1, 2},
         hexahedron,
         "got 8 vertices and facets [[0, 3, 2, 1], [4, 5, 6, 7]"},
        {{0, 1, 2, 3},
         {{1, 2, 3}, {0, 3, 2}, {0, 1, 3, 2}, {0, 2, 1}},
         "got 4 vertices and facets [[1, 2, 3], [0, 3, 2], [0, 1, 3, 2]"},
        {{0, 1, 2, 3},
         {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}},
         "got 4 vertices and facets [[1, 2, 3], [0, 3, 2], [0, 1, 3]]"},
        {{0, 1, 2, 3},
         {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 2, 1}},
         "not the consistently oriented triangles of one tetrahedron: [[1, "
         "2, 3], [0, 2, 3]"},
        {{0, 1, 2, 3},
         {{1, 2, 3}, {1, 2, 3}, {0, 1, 3}, {0, 2, 1}},
         "not the consistently oriented triangles"},
        {{0, 1, 2, 3},
         {{1, 2, 3}, {0, 3, 2}, {0, 1, 4}, {0, 2, 1}},
         "Facet 2 refers to local vertex 4"},
        {{0, 1, 2, 1},
         {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}},
         "Vertex given twice: 1"},
        {{0, 1, 2, 9},
         {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}},
         "Vertex 9 out of range, number of vertices: 5"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        try {
            builder->create_polyhedron(test.vertices, test.facets);
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnMeshException& e) {
            const std::string message{e.what()};
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
            // rfind from position 0 only matches at the start, so the message must begin with the
            // builder's prefix.
            EXPECT_EQ(message.rfind(
                          "[TetrahedralSolidBuilder::create_polyhedron] ", 0),
                      0u)
                << message;
            EXPECT_NE(message.find(test.message), std::string::npos) << message;
        }
    }
    // Vertex 5 is past the mesh's vertices 0-4.
    EXPECT_THROW(builder->create_tetrahedron({0, 1, 2, 5}),
                 OpenQuarnMeshException);
    // None of the failed calls left a polyhedron behind.
    EXPECT_EQ(mesh->nb_polyhedra(), 0u);
    // Index 0 does not exist in the empty mesh, and tetrahedron() throws on it.
    EXPECT_THROW(mesh->tetrahedron(0), OpenQuarnMeshException);
}
} // namespace
} // namespace quarn
