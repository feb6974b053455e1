/*
 * Exercises point sets through their builder: creating points, deleting vertices with renumbering
 * that carries attribute values along, rejecting bad coordinates and out-of-range indices, and
 * deep cloning. Each test builds a mesh of the default implementation and edits it only through a
 * PointSetBuilder created for that mesh.
 */
#include <quarn/mesh/point_set.h>

#include <cmath>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>

#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/point_set_builder.h>

namespace quarn {
namespace {
// Deleting vertices 1 and 2 of four gives old2new {0, NO_ID, NO_ID, 1}, so the point at x = 3
// becomes vertex 1 and its tag of 30 moves with it.
TEST(PointSet, PointsAndAttributesFollowDeletion) {
    auto mesh = PointSet<3>::create();
    EXPECT_EQ(mesh->type_name(), MeshType{"PointSet3D"});
    EXPECT_EQ(mesh->impl_name(), MeshImpl{"OpenQuarnPointSet3D"});
    auto builder = PointSetBuilder<3>::create(*mesh);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(builder->create_point(Point<3>({double(i), 0., 0.})),
                  static_cast<index_t>(i));
    }
    auto tag = mesh->vertex_attribute_manager()
                   .find_or_create_attribute<VariableAttribute, int>("tag", -1);
    tag->set_value(3, 30);
    const auto old2new = builder->delete_vertices({false, true, true, false});
    EXPECT_EQ(old2new, (std::vector<index_t>{0, NO_ID, NO_ID, 1}));
    ASSERT_EQ(mesh->nb_vertices(), 2u);
    EXPECT_EQ(mesh->point(1), Point<3>({3., 0., 0.}));
    EXPECT_EQ(tag->value(1), 30);
    // The returned old2new map is the identity {0, 1}, meaning no vertex was deleted.
    EXPECT_EQ(builder->delete_isolated_vertices(), (std::vector<index_t>{0, 1}))
        << "point set vertices are never isolated";
}

TEST(PointSet, RejectsBadPointsAndIndices) {
    auto mesh = PointSet<2>::create();
    auto builder = PointSetBuilder<2>::create(*mesh);
    // A NaN coordinate is refused, and the vertex count stays at zero.
    EXPECT_THROW(builder->create_point(Point<2>({std::nan(""), 0.})),
                 OpenQuarnMeshException);
    EXPECT_EQ(mesh->nb_vertices(), 0u) << "nothing created on failure";
    builder->create_vertex();
    EXPECT_EQ(mesh->point(0), Point<2>{}) << "new vertices are at the origin";
    // With a single vertex, index 1 is out of range for both writing and reading, and two deletion
    // flags do not match the vertex count of one.
    EXPECT_THROW(builder->set_point(1, Point<2>{}), OpenQuarnMeshException);
    EXPECT_THROW(mesh->point(1), OpenQuarnMeshException);
    EXPECT_THROW(builder->delete_vertices({true, false}),
                 OpenQuarnMeshException);
}

TEST(PointSet, CloneIsDeepAndKeepsIdentity) {
    auto mesh = PointSet<3>::create();
    auto builder = PointSetBuilder<3>::create(*mesh);
    builder->set_name("corner");
    builder->create_point(Point<3>({1., 2., 3.}));
    mesh->vertex_attribute_manager()
        .find_or_create_attribute<VariableAttribute, double>("w", 0.)
        ->set_value(0, 2.5);
    auto copy = mesh->clone();
    // The clone keeps the mesh id, its name and its implementation, not just its geometry and
    // attributes.
    EXPECT_EQ(copy->id(), mesh->id());
    EXPECT_EQ(copy->name().value(), "corner");
    EXPECT_EQ(copy->impl_name(), mesh->impl_name());
    EXPECT_EQ(copy->point(0), mesh->point(0));
    EXPECT_EQ(
        copy->vertex_attribute_manager().find_attribute<double>("w")->value(0),
        2.5);
    // Moving the copy's point leaves the original's point unchanged, which shows the copy shares
    // no storage with it.
    PointSetBuilder<3>::create(*copy)->set_point(0, Point<3>{});
    EXPECT_EQ(mesh->point(0), Point<3>({1., 2., 3.}));
}
} // namespace
} // namespace quarn
