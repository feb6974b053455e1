/*
 * Checks the registry as the initialised mesh library fills it. It covers the defaults of mesh
 * types, known keys, the errors thrown for unknown keys and wrong requested types, and the exact
 * message when a mesh has no builder.
 */
#include <quarn/mesh/mesh_factory.h>

#include <gtest/gtest.h>

#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/graph.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/point_set_builder.h>

namespace quarn {
namespace {
// A point set whose implementation has no registered builder.
class UnregisteredPointSet final : public PointSet<3> {
public:
    // Reports a key under which no builder is registered, which sends the builder lookup to its
    // error path.
    MeshImpl impl_name() const override { return MeshImpl{"NoSuchImpl"}; }
    std::unique_ptr<VertexSet> clone_vertex_set() const override {
        return std::make_unique<UnregisteredPointSet>();
    }
};

TEST(MeshFactory, DefaultsByType) {
    EXPECT_EQ(MeshFactory::default_impl(MeshType{"Graph"}),
              MeshImpl{"OpenQuarnGraph"});
    EXPECT_EQ(MeshFactory::default_impl(EdgedCurve<2>::type_name_static()),
              MeshImpl{"OpenQuarnEdgedCurve2D"});
    EXPECT_TRUE(MeshFactory::has_mesh(MeshImpl{"OpenQuarnPointSet2D"}));
    EXPECT_THROW(MeshFactory::default_impl(MeshType{"Teapot"}),
                 OpenQuarnMeshException);
}

TEST(MeshFactory, UnknownKeysAndWrongTypesThrow) {
    try {
        MeshFactory::create(MeshImpl{"NoSuchImpl"});
        FAIL() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_NE(std::string{e.what()}.find("NoSuchImpl"), std::string::npos);
    }
    // A point set is not a Graph, so the dynamic_cast in create_mesh fails and it throws.
    EXPECT_THROW(
        MeshFactory::create_mesh<Graph>(MeshImpl{"OpenQuarnPointSet3D"}),
        OpenQuarnMeshException);
    // A curve is a graph: the generic graph type accepts it.
    EXPECT_NE(
        MeshFactory::create_mesh<Graph>(MeshImpl{"OpenQuarnEdgedCurve3D"}),
        nullptr);
}

TEST(MeshBuilderFactory, MissingBuilderMessage) {
    UnregisteredPointSet mesh;
    try {
        PointSetBuilder<3>::create(mesh);
        FAIL() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        // The text must equal what MeshBuilderFactory::create throws for the key NoSuchImpl.
        EXPECT_STREQ(e.what(),
                     "Cannot create mesh builder with key: NoSuchImpl");
        EXPECT_EQ(e.library(), "Mesh");
    }
}
} // namespace
} // namespace quarn
