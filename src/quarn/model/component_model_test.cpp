/*
 * Typed tests run each component-model check on both Section and BRep, through a fixture that owns
 * a model and a builder bound to it. One more test covers the BRep-only blocks. The tests check
 * the ordering and id rules of the adders, which mesh implementation a component gets, and mesh
 * replacement. They also check that removal drops relations, collection memberships and
 * unique-vertex registrations while other components stay.
 */
#include <quarn/model/component_model.h>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace {
// Collects the id of each component of a range in iteration order, so a whole range can be
// compared against an expected vector of ids.
template <typename Range>
std::vector<uuid> ids(const Range& range) {
    std::vector<uuid> result;
    for (const auto& component : range) {
        result.push_back(component.id());
    }
    return result;
}

template <typename Model>
class ComponentModelTest : public ::testing::Test {
protected:
    static constexpr auto dim = Model::dim;

    // builder is declared after model, so model is constructed first and the builder binds to a
    // model that already exists.
    ComponentModelTest() : builder(model) {}

    Model model;
    ModelBuilder<Model> builder;
};

using ModelTypes = ::testing::Types<Section, BRep>;
// Every TYPED_TEST below runs twice, once with Section and once with BRep as the model type.
TYPED_TEST_SUITE(ComponentModelTest, ModelTypes);

TYPED_TEST(ComponentModelTest, AddLookUpAndKeepCreationOrder) {
    auto& model = this->model;
    auto& builder = this->builder;
    const uuid given;
    const auto first = builder.add_line();
    // An adder given an id returns exactly that id.
    EXPECT_EQ(builder.add_line(given), given);
    const auto third = builder.add_line();
    // lines() follows creation order, so the line added with a given id sits between the two lines
    // that got random ids.
    EXPECT_EQ(ids(model.lines()), (std::vector<uuid>{first, given, third}));
    const auto& line = model.line(given);
    EXPECT_TRUE(line.is_active());
    EXPECT_FALSE(line.name().has_value()) << "new components have no name";
    EXPECT_EQ(line.component_id().type(), ComponentType{"Line"});
    // Reusing an id that is already taken throws rather than replacing the existing line.
    EXPECT_THROW(builder.add_line(given), OpenQuarnModelException);
    EXPECT_THROW(model.line(uuid{}), OpenQuarnModelException);

    builder.remove_line(model.line(given));
    // The remaining lines keep their relative order after a removal.
    EXPECT_EQ(ids(model.lines()), (std::vector<uuid>{first, third}));
    EXPECT_FALSE(model.has_line(given));
    EXPECT_EQ(model.nb_lines(), 2u);

    builder.set_line_name(first, "fault");
    builder.set_line_active(first, false);
    EXPECT_EQ(model.line(first).name().value(), "fault");
    EXPECT_FALSE(model.line(first).is_active());
}

TYPED_TEST(ComponentModelTest, MeshImplementationsAndBuilders) {
    constexpr auto dim = TestFixture::dim;
    auto& model = this->model;
    auto& builder = this->builder;
    // The implementation name depends on the dimension: Section builds the 2D name, BRep the 3D
    // one.
    const MeshImpl triangulated{
        concat("OpenQuarnTriangulatedSurface", dim, "D")};
    const auto surface = builder.add_surface(triangulated);
    EXPECT_EQ(model.surface(surface).mesh_type(), triangulated);
    const auto plain = builder.add_surface();
    // A surface added without an implementation gets the polygonal one.
    EXPECT_EQ(model.surface(plain).mesh_type(),
              MeshImpl{concat("OpenQuarnPolygonalSurface", dim, "D")});

    const auto corner = builder.add_corner();
    // The temporary builder edits the model's own corner mesh, so the new point shows at once
    // through model.corner().
    builder.corner_mesh_builder(corner)->create_point(Point<dim>{});
    EXPECT_EQ(model.corner(corner).mesh().nb_vertices(), 1u);
    // The replaced mesh comes back still holding its point, while the corner now holds the new
    // empty mesh.
    auto previous = builder.update_corner_mesh(model.corner(corner),
                                               PointSet<dim>::create());
    EXPECT_EQ(previous->nb_vertices(), 1u);
    EXPECT_EQ(model.corner(corner).mesh().nb_vertices(), 0u);
}

TYPED_TEST(ComponentModelTest, RemovalCleansRelationsAndRegistrations) {
    auto& model = this->model;
    auto& builder = this->builder;
    const auto& corner = model.corner(builder.add_corner());
    const auto& line = model.line(builder.add_line());
    const auto& surface = model.surface(builder.add_surface());
    const auto& boundary = model.model_boundary(builder.add_model_boundary());
    const auto& collection =
        model.line_collection(builder.add_line_collection());
    builder.add_corner_line_boundary_relationship(corner, line);
    builder.add_line_surface_internal_relationship(line, surface);
    builder.add_corner_surface_internal_relationship(corner, surface);
    builder.add_line_in_line_collection(line, collection);
    builder.line_mesh_builder(line.id())->create_vertices(2);
    // Unique vertex 0 is shared by line vertex 0 and corner vertex 0, and unique vertex 1 belongs
    // to line vertex 1 only. Removing the line must therefore leave {corner, 0} under 0 and
    // nothing under 1.
    builder.create_unique_vertices(2);
    builder.set_unique_vertex({line.component_id(), 0}, 0);
    builder.set_unique_vertex({corner.component_id(), 0}, 0);
    builder.set_unique_vertex({line.component_id(), 1}, 1);

    EXPECT_EQ(ids(model.boundaries(line)), (std::vector<uuid>{corner.id()}));
    EXPECT_EQ(ids(model.internal_lines(surface)),
              (std::vector<uuid>{line.id()}));
    EXPECT_EQ(model.nb_embedding_surfaces(corner), 1u);
    EXPECT_TRUE(model.embedding_lines(corner).empty())
        << "typed queries filter by type";
    EXPECT_EQ(ids(model.line_collection_items(collection)),
              (std::vector<uuid>{line.id()}));
    EXPECT_TRUE(model.model_boundary_items(boundary).empty());

    // The ids are copied before the removal, since line refers to the removed component
    // afterwards.
    const auto line_id = line.id();
    const auto corner_id = corner.component_id();
    builder.remove_line(line);
    // The line was the corner's only incidence, so the count drops to zero.
    EXPECT_EQ(model.nb_incidences(corner_id.id()), 0u);
    EXPECT_EQ(model.nb_internal_lines(model.surface(surface.id())), 0u);
    // The collection survives, but it no longer lists the line as an item.
    EXPECT_EQ(model.nb_items(collection.id()), 0u);
    EXPECT_EQ(model.component_mesh_vertices(0),
              (std::vector<ComponentMeshVertex>{{corner_id, 0}}));
    EXPECT_TRUE(model.component_mesh_vertices(1).empty());
    EXPECT_FALSE(model.has_line(line_id));

    // Removing a collection keeps its former items.
    const auto& corners =
        model.corner_collection(builder.add_corner_collection());
    builder.add_corner_in_corner_collection(model.corner(corner_id.id()),
                                            corners);
    builder.remove_corner_collection(corners);
    EXPECT_TRUE(model.has_corner(corner_id.id()));
    // The corner survives, but no collection lists it any more.
    EXPECT_EQ(model.nb_collections(corner_id.id()), 0u);
}

TEST(BRep, BlocksAndTheirRelations) {
    BRep brep;
    BRepBuilder builder{brep};
    // A block takes a solid implementation in the same way a surface takes a surface
    // implementation.
    const auto& block =
        brep.block(builder.add_block(MeshImpl{"OpenQuarnTetrahedralSolid3D"}));
    EXPECT_EQ(block.mesh_type(), MeshImpl{"OpenQuarnTetrahedralSolid3D"});
    const auto& surface = brep.surface(builder.add_surface());
    const auto& internal = brep.surface(builder.add_surface());
    const auto& boundary = brep.model_boundary(builder.add_model_boundary());
    builder.add_surface_block_boundary_relationship(surface, block);
    builder.add_surface_block_internal_relationship(internal, block);
    builder.add_surface_in_model_boundary(surface, boundary);
    EXPECT_EQ(ids(brep.boundaries(block)), (std::vector<uuid>{surface.id()}));
    EXPECT_EQ(ids(brep.incidences(surface)), (std::vector<uuid>{block.id()}));
    EXPECT_EQ(ids(brep.internal_surfaces(block)),
              (std::vector<uuid>{internal.id()}));
    EXPECT_EQ(brep.nb_embedding_blocks(internal), 1u);
    EXPECT_EQ(ids(brep.model_boundary_items(boundary)),
              (std::vector<uuid>{surface.id()}));
    // Removing the block drops the surface's incidence, but both surfaces stay in the BRep.
    builder.remove_block(block);
    EXPECT_EQ(brep.nb_blocks(), 0u);
    EXPECT_EQ(brep.nb_incidences(surface.id()), 0u);
    // A BRep built by moving keeps the components of the source.
    BRep moved{std::move(brep)};
    EXPECT_EQ(moved.nb_surfaces(), 2u);
}
} // namespace
} // namespace quarn
