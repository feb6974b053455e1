#include <quarn/mesh/solid_facets.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace {
using Facet = std::vector<index_t>;

// Four tetrahedra around vertex 4, tetrahedron i having 4 instead of
// corner i of 0-1-2-3. With facet f opposite local vertex f, their facets
// in walk order are the ten below: the shared ones appear once, with the
// order of the first tetrahedron having them.
class SolidFacetsTest : public ::testing::Test {
protected:
    SolidFacetsTest()
        : mesh(TetrahedralSolid<3>::create()),
          builder(TetrahedralSolidBuilder<3>::create(*mesh)) {
        builder->create_vertices(5);
        for (index_t corner = 0; corner < 4; ++corner) {
            std::array<index_t, 4> vertices{0, 1, 2, 3};
            vertices[corner] = 4;
            builder->create_tetrahedron(vertices);
        }
        mesh->enable_facets();
    }

    std::vector<Facet> all_facets() const {
        std::vector<Facet> result;
        for (index_t facet = 0; facet < mesh->facets().nb_facets(); ++facet) {
            const auto& vertices = mesh->facets().facet_vertices(facet);
            result.emplace_back(vertices.begin(), vertices.end());
        }
        return result;
    }

    std::unique_ptr<TetrahedralSolid<3>> mesh;
    std::unique_ptr<TetrahedralSolidBuilder<3>> builder;
};

const std::vector<Facet> STAR_FACETS{{1, 2, 3}, {4, 3, 2}, {4, 1, 3}, {4, 2, 1},
                                     {0, 3, 2}, {0, 4, 3}, {0, 2, 4}, {0, 1, 3},
                                     {0, 4, 1}, {0, 2, 1}};

TEST_F(SolidFacetsTest, NumberedByFirstAppearance) {
    EXPECT_EQ(all_facets(), STAR_FACETS);
    const auto& facets = mesh->facets();
    const struct {
        Facet vertices;
        std::optional<index_t> expected;
    } cases[] = {
        {{2, 3, 4}, 1u},           {{3, 4, 2}, 1u},
        {{1, 0, 4}, 8u},           {{1, 2, 4, 3}, std::nullopt},
        {{1, 2, 2}, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.vertices));
        EXPECT_EQ(facets.facet_from_vertices(test.vertices), test.expected);
    }
    EXPECT_THROW(facets.facet_from_vertices({0, 1}), OpenQuarnMeshException);
    EXPECT_THROW(facets.facet_from_vertices({0, 1, 5}), OpenQuarnMeshException);
    EXPECT_THROW(facets.facet_vertices(10), OpenQuarnMeshException);
}

TEST_F(SolidFacetsTest, FollowDeletionWithAttributes) {
    auto tag = mesh->facets()
                   .facet_attribute_manager()
                   .find_or_create_attribute<VariableAttribute, int>("tag", -1);
    for (index_t facet = 0; facet < 10; ++facet) {
        tag->set_value(facet, static_cast<int>(facet));
    }
    // The first tetrahedron owns only the outer facet 1-2-3; its three
    // inner facets stay with their neighbours.
    builder->delete_polyhedra({true, false, false, false});
    const std::vector<Facet> expected(STAR_FACETS.begin() + 1,
                                      STAR_FACETS.end());
    EXPECT_EQ(all_facets(), expected);
    for (index_t facet = 0; facet < 9; ++facet) {
        EXPECT_EQ(tag->value(facet), static_cast<int>(facet) + 1);
    }
    // Deleting everything empties the list.
    builder->delete_polyhedra({true, true, true});
    EXPECT_EQ(mesh->facets().nb_facets(), 0u);
    EXPECT_EQ(tag->nb_elements(), 0u);
}

TEST_F(SolidFacetsTest, FollowVertexMovesAndClone) {
    const auto vertex = builder->create_vertex(); // 5
    builder->set_polyhedron_vertex({0, 1}, vertex);
    // The first tetrahedron becomes [4, 5, 2, 3]: 1-2-3 goes, 4-3-2 stays,
    // and its facets 0, 2 and 3 are appended in local order.
    std::vector<Facet> expected(STAR_FACETS.begin() + 1, STAR_FACETS.end());
    expected.push_back({5, 2, 3});
    expected.push_back({4, 5, 3});
    expected.push_back({4, 2, 5});
    EXPECT_EQ(all_facets(), expected);
    const auto clone = mesh->clone();
    EXPECT_EQ(clone->facets().facet_from_vertices({3, 5, 4}), 10u);
    EXPECT_EQ(clone->facets().facet_vertices(11),
              mesh->facets().facet_vertices(11));
}
} // namespace
} // namespace quarn
