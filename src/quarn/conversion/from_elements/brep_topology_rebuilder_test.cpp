/*
 * Tests BRepTopologyRebuilder on models of two boxes of tetrahedra parted by a wall. The tests
 * cover a plain round trip, refused requests, cutting the wall apart, the splits made for an
 * isolated inner facet and for a one-edge line, and line_split_weights. Every mesh carries the
 * same linear field twice: as LINEAR, which is interpolable, so copied and interpolated values
 * both stay exact; and as NEAREST, which is not, so at a split vertex it must take one source
 * value. Each rebuild is also checked against a snapshot of the initial model with
 * expect_mapping_contract.
 */
#include <quarn/conversion/from_elements/brep_topology_rebuilder.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/detail/brep_rebuild_transfer.h>
#include <quarn/conversion/from_elements/solid_elements_conversion.h>
#include <quarn/conversion/testing/mapping_contract.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/testing/solid_grids.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/convert_component_mesh.h>

namespace quarn {
namespace {
// Vertex attribute names; REGION names a polyhedron attribute.
constexpr const char* LINEAR = "linear";
constexpr const char* NEAREST = "nearest";
constexpr const char* REGION = "region";

// Linear, so interpolating between vertices reproduces it exactly; for example, point (1, 2, 3)
// gives 1 + 4 + 9 = 14.
double linear_field(const Point<3>& point) {
    return point.value(0) + 2 * point.value(1) + 3 * point.value(2);
}

// The surface between the two blocks.
uuid wall_surface(const BRep& model) {
    // Only the wall touches two blocks; the outer surfaces are incident to one, so the first
    // surface with two incidences is the wall.
    for (const auto& surface : model.surfaces()) {
        if (model.nb_incidences(surface.id()) == 2) {
            return surface.id();
        }
    }
    // ADD_FAILURE marks the test failed without stopping the caller.
    ADD_FAILURE() << "no wall";
    return {};
}

// Gives the vertices of `mesh` the LINEAR (interpolable) and NEAREST (not
// interpolable) attributes, both holding linear_field.
template <typename Mesh>
void set_linear_field(const Mesh& mesh) {
    auto& vertices = mesh.vertex_attribute_manager();
    // Created if missing with default 0. The two flag sets differ only in their second entry,
    // which separates LINEAR (interpolable) from NEAREST.
    const auto linear =
        vertices.template find_or_create_attribute<VariableAttribute, double>(
            LINEAR, 0., {false, true, true});
    const auto nearest =
        vertices.template find_or_create_attribute<VariableAttribute, double>(
            NEAREST, 0., {false, false, true});
    // Both attributes get the same values, so any difference after a rebuild comes from how each
    // one is transferred.
    for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
        linear->set_value(v, linear_field(mesh.point(v)));
        nearest->set_value(v, linear_field(mesh.point(v)));
    }
}

// Two boxes of n^3 unit cubes of tetrahedra side by side, x in [0, 2n],
// parted by the wall x = n: blocks "block_0" (x <= n) and "block_1",
// surfaces and lines
// named after their order, the wall in a collection "walls". Each block
// mesh carries LINEAR (interpolable) and NEAREST (not interpolable) vertex
// attributes holding linear_field, and a polyhedron attribute REGION
// holding the block's order.
BRep two_boxes(index_t n = 1) {
    // A grid of 2n by n by n unit cubes split into tetrahedra; with n = 1, each block holds one
    // cube.
    auto solid = testing::kuhn_grid({2 * n, n, n});
    // The facets in the plane x = n are the only listed elements; no corners or lines are listed.
    const auto wall = testing::facets_in_plane(*solid, 0, double(n));
    auto model =
        std::move(convert_solid_elements_into_brep(*solid, {}, {}, wall).model);
    BRepBuilder builder{model};
    // Names follow iteration order, which lets the round-trip checks pair components by name.
    index_t k = 0;
    for (const auto& surface : model.surfaces()) {
        builder.set_surface_name(surface.id(),
                                 "surface_" + std::to_string(k++));
    }
    k = 0;
    for (const auto& line : model.lines()) {
        builder.set_line_name(line.id(), "line_" + std::to_string(k++));
    }
    for (const auto& block : model.blocks()) {
        const auto& mesh = block.mesh();
        // Classified by the first polyhedron; with n = 1, a tetrahedron of the left cube has its
        // barycenter x in (0, 1), below 1, so order 0.
        const auto order =
            mesh.polyhedron_barycenter(0).value(0) < double(n) ? 0 : 1;
        builder.set_block_name(block.id(), "block_" + std::to_string(order));
        set_linear_field(mesh);
        const auto region =
            mesh.polyhedron_attribute_manager()
                .find_or_create_attribute<VariableAttribute, int>(REGION, -1);
        for (index_t p = 0; p < mesh.nb_polyhedra(); ++p) {
            region->set_value(p, order);
        }
    }
    // The wall alone goes into the collection.
    const auto& walls = builder.add_surface_collection();
    builder.set_surface_collection_name(walls, "walls");
    builder.add_surface_in_surface_collection(
        model.surface(wall_surface(model)), model.surface_collection(walls));
    return model;
}

// Component and element counts: what a rebuild must give back unchanged.
std::array<index_t, 6> summary(const BRep& model) {
    // Entries 4 and 5 add up surface polygons and block polyhedra over all components.
    std::array<index_t, 6> counts{model.nb_corners(),
                                  model.nb_lines(),
                                  model.nb_surfaces(),
                                  model.nb_blocks(),
                                  0,
                                  0};
    for (const auto& surface : model.surfaces()) {
        counts[4] += surface.mesh().nb_polygons();
    }
    for (const auto& block : model.blocks()) {
        counts[5] += block.mesh().nb_polyhedra();
    }
    return counts;
}

template <typename Component>
std::string name_of(const Component& component) {
    // Unnamed components compare as the empty string.
    return std::string{component.name().value_or("")};
}

// Every initial component of the range maps to exactly one new one, of
// the same name and active flag.
template <typename Range, typename Find>
void expect_one_image_each(const Range& initial, const ModelMapping<>& mapping,
                           const char* type, const Find& find) {
    // An ASSERT failure returns from this helper only; the calling test goes on.
    SCOPED_TRACE(type);
    const auto& entry = mapping.at(ComponentType{type});
    for (const auto& component : initial) {
        ASSERT_TRUE(entry.has_mapping_input(component.id()));
        const auto& images = entry.in2out(component.id());
        // Exactly one image: nothing of this type was split or merged.
        ASSERT_EQ(images.size(), 1u) << name_of(component);
        const auto& image = find(images[0]);
        EXPECT_EQ(name_of(image), name_of(component));
        EXPECT_EQ(image.is_active(), component.is_active());
    }
}

// LINEAR at every vertex of the component's mesh is the field there
// (copied or interpolated, both exact for a linear field).
template <typename Component>
void expect_linear_field(const Component& component) {
    const auto& mesh = component.mesh();
    const auto linear =
        mesh.vertex_attribute_manager().template find_attribute<double>(LINEAR);
    for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
        EXPECT_NEAR(linear->value(v), linear_field(mesh.point(v)), 1e-12)
            << name_of(component) << " vertex " << v;
    }
}

void expect_linear_field_on_blocks(const BRep& model) {
    for (const auto& block : model.blocks()) {
        expect_linear_field(block);
    }
}

// Initial block vertices map to new vertices at the same place.
void expect_vertices_in_place(const BRep& initial, const BRep& model,
                              const GenericMapping<MeshVertex>& vertices) {
    // A vertex may have several images, such as both copies of a vertex on a wall made
    // non-conforming; each must sit at the initial point.
    for (const auto& [from, images] : vertices.in2out_map()) {
        const auto& point =
            initial.block(from.component_id).mesh().point(from.vertex);
        for (const auto& image : images) {
            EXPECT_EQ(
                model.block(image.component_id).mesh().point(image.vertex),
                point);
        }
    }
}

TEST(BRepTopologyRebuilder, RoundTripKeepsTopologyMetadataAndAttributes) {
    auto initial = two_boxes();
    {
        // A surface of another mesh type than the rebuild makes.
        BRepBuilder builder{initial};
        // The second block is made inactive so that the transfer of the active flag is checked.
        BRepBuilder{initial}.set_block_active(initial.blocks()[1].id(), false);
        // The loop converts only the first surface other than the wall and then breaks, so one
        // surface differs in mesh type from the rest.
        for (const auto& surface : initial.surfaces()) {
            if (surface.id() != wall_surface(initial)) {
                convert_surface_mesh<BRep>(
                    initial, builder, surface,
                    MeshFactory::default_impl(
                        PolygonalSurface<3>::type_name_static()));
                break;
            }
        }
    }
    // Taken before the rebuilder exists, so the contract check compares against the untouched
    // model.
    const auto snapshot = testing::snapshot_model(initial);
    detail::BRepTopologyRebuilder rebuilder{initial};
    const auto result = rebuilder.rebuild();
    const auto& model = result.model;
    testing::expect_mapping_contract(snapshot, model, result.mappings);
    // No request was recorded, so component, polygon and polyhedron counts must all match.
    EXPECT_EQ(summary(model), summary(initial));

    const auto& components = result.mappings.components;
    expect_one_image_each(initial.surfaces(), components, "Surface",
                          [&model](const uuid& id) -> const Surface<3>& {
                              return model.surface(id);
                          });
    expect_one_image_each(initial.blocks(), components, "Block",
                          [&model](const uuid& id) -> const Block<3>& {
                              return model.block(id);
                          });
    expect_one_image_each(
        initial.lines(), components, "Line",
        [&model](const uuid& id) -> const Line<3>& { return model.line(id); });
    // convert_mesh_types must have given the converted surface back its polygonal implementation.
    for (const auto& surface : initial.surfaces()) {
        const auto& image = model.surface(
            components.at(ComponentType{"Surface"}).in2out(surface.id())[0]);
        EXPECT_EQ(image.mesh().impl_name(), surface.mesh().impl_name())
            << name_of(surface);
    }

    // Boundaries keep their ids and their items, compared by name and in order.
    ASSERT_EQ(model.nb_model_boundaries(), initial.nb_model_boundaries());
    for (const auto& boundary : initial.model_boundaries()) {
        ASSERT_TRUE(model.has_model_boundary(boundary.id()));
        std::vector<std::string> names;
        for (const auto& item : initial.model_boundary_items(boundary)) {
            names.push_back(name_of(item));
        }
        std::vector<std::string> new_names;
        for (const auto& item :
             model.model_boundary_items(model.model_boundary(boundary.id()))) {
            new_names.push_back(name_of(item));
        }
        EXPECT_EQ(new_names, names);
    }
    // The collection comes back once, with its name, holding the image of the wall.
    ASSERT_EQ(model.nb_surface_collections(), 1u);
    const auto& walls = model.surface_collections()[0];
    EXPECT_EQ(walls.name(), std::optional<std::string_view>{"walls"});
    const auto items = model.surface_collection_items(walls);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(name_of(items[0]),
              name_of(initial.surface(wall_surface(initial))));

    expect_vertices_in_place(initial, model,
                             result.mappings.mesh_vertices.blocks);
    expect_linear_field_on_blocks(model);
    // REGION is kept per polyhedron: 0 throughout block_0 and 1 throughout the other block.
    for (const auto& block : model.blocks()) {
        const auto region =
            block.mesh().polyhedron_attribute_manager().find_attribute<int>(
                REGION);
        const auto expected = name_of(block) == "block_0" ? 0 : 1;
        for (index_t p = 0; p < block.mesh().nb_polyhedra(); ++p) {
            EXPECT_EQ(region->value(p), expected) << name_of(block);
        }
    }
}

TEST(BRepTopologyRebuilder, RefusedRequestsLeaveTheRebuilderUsable) {
    const auto initial = two_boxes();
    // An equal model with uuids of its own, so its components are foreign to the rebuilder.
    const auto other = two_boxes();
    detail::BRepTopologyRebuilder rebuilder{initial};
    // Baseline for checking that the refused calls changed nothing.
    const auto first = summary(rebuilder.rebuild().model);

    testing::expect_invalid_input<QuarnConversionModelException>(
        [&] {
            rebuilder.remove_conformity_on_model_surface(other.surfaces()[0]);
        },
        "[BRepTopologyRebuilder::remove_conformity_on_model_surface] Cannot "
        "remove conformity: Surface is not part of initial BRep.");
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&] {
            rebuilder.add_block_facets_to_topology(other.blocks()[0], {{0, 0}});
        },
        "[BRepTopologyRebuilder::add_block_facets_to_topology] Block");
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&] {
            // {0, 0} is valid but {6, 0} is not, because block_0 of two_boxes() is one cube of 6
            // tetrahedra numbered 0 to 5. The whole call is refused.
            rebuilder.add_block_facets_to_topology(initial.blocks()[0],
                                                   {{0, 0}, {6, 0}});
        },
        "[BRepTopologyRebuilder::add_block_facets_to_topology] Facet 0 of "
        "polyhedron 6");
    testing::expect_invalid_input<QuarnConversionModelException>(
        [&] {
            // A tetrahedron has facets 0 to 3, so 4 is out of range.
            rebuilder.add_block_facets_to_topology(initial.blocks()[0],
                                                   {{0, 4}});
        },
        "[BRepTopologyRebuilder::add_block_facets_to_topology] Facet 4 of "
        "polyhedron 0");
    // Nothing of the refused calls stayed, and rebuilding again works on
    // a fresh solid.
    EXPECT_EQ(summary(rebuilder.rebuild().model), first);
}

TEST(BRepTopologyRebuilder, RemovingConformityPartsTheTwoSides) {
    const auto initial = two_boxes();
    const auto wall = wall_surface(initial);
    const auto snapshot = testing::snapshot_model(initial);
    detail::BRepTopologyRebuilder rebuilder{initial};
    rebuilder.remove_conformity_on_model_surface(initial.surface(wall));
    // Asked twice: the request is recorded once, so the result is the same as after one call.
    rebuilder.remove_conformity_on_model_surface(initial.surface(wall));
    const auto result = rebuilder.rebuild();
    const auto& model = result.model;
    testing::expect_mapping_contract(snapshot, model, result.mappings);

    // One wall per side, each with the wall's two triangles; the closed
    // line around the wall is doubled too.
    const auto& surfaces =
        result.mappings.components.at(ComponentType{"Surface"});
    // The wall of two_boxes() is a unit square of two triangles; each side keeps both triangles
    // and bounds one block.
    ASSERT_EQ(surfaces.in2out(wall).size(), 2u);
    for (const auto& side : surfaces.in2out(wall)) {
        EXPECT_EQ(model.surface(side).mesh().nb_polygons(), 2u);
        EXPECT_EQ(model.incidences(model.surface(side)).size(), 1u);
    }
    // The wall became two surfaces, so the model has one more surface than the initial one.
    EXPECT_EQ(model.nb_surfaces(), initial.nb_surfaces() + 1);
    ASSERT_EQ(initial.nb_lines(), 1u);
    EXPECT_EQ(model.nb_lines(), 2u);
    ASSERT_EQ(model.nb_blocks(), 2u);
    // The blocks share no place any more.
    const auto& left = model.blocks()[0];
    const auto& right = model.blocks()[1];
    // No unique vertex may have mesh vertices in both blocks.
    for (index_t u = 0; u < model.nb_unique_vertices(); ++u) {
        EXPECT_FALSE(!model.component_mesh_vertices(u, left.id()).empty() &&
                     !model.component_mesh_vertices(u, right.id()).empty())
            << "unique vertex " << u;
    }
    // Each of the wall's 4 vertices gets a second unique vertex.
    EXPECT_EQ(model.nb_unique_vertices(), initial.nb_unique_vertices() + 4);
    expect_vertices_in_place(initial, model,
                             result.mappings.mesh_vertices.blocks);
    expect_linear_field_on_blocks(model);
}

TEST(BRepTopologyRebuilder, SplitVerticesTakeInterpolatedValues) {
    // With n = 2 each block has 2 by 2 by 2 cubes, enough for an inner facet whose edges all lie
    // inside.
    const auto initial = two_boxes(2);
    const auto& block = initial.blocks()[0];
    const auto& mesh = block.mesh();
    // A facet inside the box sharing no edge with its border: a surface
    // facet alone, which the rebuild splits at its barycenter, and the two
    // tetrahedra on its sides with it.
    std::set<std::pair<index_t, index_t>> border_edges;
    const auto edges_of = [&mesh](const PolyhedronFacet& facet) {
        const auto vertices = mesh.polyhedron_facet_vertices(facet);
        std::vector<std::pair<index_t, index_t>> edges;
        for (index_t k = 0; k < 3; ++k) {
            const auto a = vertices[k];
            const auto b = vertices[(k + 1) % 3];
            edges.emplace_back(std::min(a, b), std::max(a, b));
        }
        return edges;
    };
    // Collects every edge of a border facet as a sorted pair, so both vertex orders match.
    for (index_t p = 0; p < mesh.nb_polyhedra(); ++p) {
        for (local_index_t f = 0; f < 4; ++f) {
            if (mesh.is_polyhedron_facet_on_border({p, f})) {
                for (const auto& edge : edges_of({p, f})) {
                    border_edges.insert(edge);
                }
            }
        }
    }
    std::optional<PolyhedronFacet> inner;
    for (index_t p = 0; p < mesh.nb_polyhedra() && !inner; ++p) {
        for (local_index_t f = 0; f < 4 && !inner; ++f) {
            // Starts true only for a facet with a neighbor, that is a facet not on the border; any
            // border edge then makes it false.
            bool alone = mesh.polyhedron_adjacent({p, f}).has_value();
            for (const auto& edge : edges_of({p, f})) {
                alone = alone && border_edges.count(edge) == 0;
            }
            if (alone) {
                inner = PolyhedronFacet{p, f};
            }
        }
    }
    ASSERT_TRUE(inner);
    std::vector<double> facet_values;
    // The values of the three facet vertices, the only ones NEAREST may take at a split vertex.
    for (const auto v : mesh.polyhedron_facet_vertices(*inner)) {
        facet_values.push_back(linear_field(mesh.point(v)));
    }
    const auto snapshot = testing::snapshot_model(initial);
    detail::BRepTopologyRebuilder rebuilder{initial};
    rebuilder.add_block_facets_to_topology(block, {*inner});
    const auto result = rebuilder.rebuild();
    const auto& model = result.model;
    testing::expect_mapping_contract(snapshot, model, result.mappings);
    EXPECT_EQ(model.nb_surfaces(), initial.nb_surfaces() + 1);

    const auto& image =
        model.block(result.mappings.components.at(ComponentType{"Block"})
                        .in2out(block.id())[0]);
    const auto& new_mesh = image.mesh();
    // The barycenter, twice: the block mesh is cut along the new surface,
    // inside which it lies.
    ASSERT_EQ(new_mesh.nb_vertices(), mesh.nb_vertices() + 2);
    // The expected 4 matches each of the two tetrahedra beside the facet becoming three: 2 × 2
    // more polyhedra.
    ASSERT_EQ(new_mesh.nb_polyhedra(), mesh.nb_polyhedra() + 4);
    const auto& mapped = result.mappings.mesh_vertices.blocks;
    index_t nb_split = 0;
    const auto nearest =
        new_mesh.vertex_attribute_manager().find_attribute<double>(NEAREST);
    for (index_t v = 0; v < new_mesh.nb_vertices(); ++v) {
        // Vertices with an initial origin are skipped; the rest are split vertices.
        if (mapped.has_mapping_output({image.id(), v})) {
            continue;
        }
        ++nb_split;
        // Not interpolable: the value of one facet vertex (of largest
        // weight), not the blend.
        EXPECT_NE(std::find(facet_values.begin(), facet_values.end(),
                            nearest->value(v)),
                  facet_values.end())
            << nearest->value(v);
    }
    // Both copies of the barycenter.
    EXPECT_EQ(nb_split, 2u);
    expect_linear_field_on_blocks(model);
}

TEST(BRepTopologyRebuilder, SplitLineEdgeTakesInterpolatedValues) {
    // With n = 3 the wall is a 3 by 3 square, whose four interior vertices have y and z in (0, 3).
    auto initial = two_boxes(3);
    const auto& wall = initial.surface(wall_surface(initial));
    const auto& wall_mesh = wall.mesh();
    // A wall edge between two vertices inside the wall: as a line of one
    // edge touching no other line, the rebuild splits it at its middle, in
    // the line, the wall and the tetrahedra around it.
    const auto inside = [&wall_mesh](index_t v) {
        const auto& point = wall_mesh.point(v);
        return point.value(1) > 0. && point.value(1) < 3. &&
               point.value(2) > 0. && point.value(2) < 3.;
    };
    std::array<index_t, 2> ends{NO_ID, NO_ID};
    // Stops at the first polygon that has an edge with both ends interior.
    for (index_t p = 0; p < wall_mesh.nb_polygons() && ends[0] == NO_ID; ++p) {
        const auto vertices = wall_mesh.polygon_vertices(p);
        for (index_t k = 0; k < vertices.size(); ++k) {
            const auto next = vertices[(k + 1) % vertices.size()];
            if (inside(vertices[k]) && inside(next)) {
                ends = {vertices[k], next};
                break;
            }
        }
    }
    ASSERT_NE(ends[0], NO_ID);
    BRepBuilder builder{initial};
    // A new line of one edge over that wall edge. It shares the wall's unique vertices at both
    // ends and lies inside the wall.
    const auto line_id = builder.add_line();
    const auto& line = initial.line(line_id);
    {
        auto curve = EdgedCurve<3>::create();
        auto curve_builder = EdgedCurveBuilder<3>::create(*curve);
        for (const auto v : ends) {
            curve_builder->create_point(wall_mesh.point(v));
        }
        curve_builder->create_edge(0, 1);
        builder.update_line_mesh(line, std::move(curve));
    }
    for (index_t k = 0; k < 2; ++k) {
        builder.set_unique_vertex(
            {line.component_id(), k},
            initial.unique_vertex({wall.component_id(), ends[k]}));
    }
    builder.add_line_surface_internal_relationship(line, wall);
    // two_boxes() puts the fields only on blocks; here the line and the wall carry them too.
    set_linear_field(line.mesh());
    set_linear_field(wall_mesh);
    // The only values NEAREST may take at the split vertex.
    const std::array<double, 2> end_values{
        linear_field(wall_mesh.point(ends[0])),
        linear_field(wall_mesh.point(ends[1]))};

    const auto snapshot = testing::snapshot_model(initial);
    detail::BRepTopologyRebuilder rebuilder{initial};
    const auto result = rebuilder.rebuild();
    const auto& model = result.model;
    testing::expect_mapping_contract(snapshot, model, result.mappings);
    const auto& components = result.mappings.components;
    const auto& lines = components.at(ComponentType{"Line"});
    ASSERT_EQ(lines.in2out(line_id).size(), 1u);
    const auto& image = model.line(lines.in2out(line_id)[0]);
    // Split at its middle, the line has two edges and three vertices.
    ASSERT_EQ(image.mesh().nb_edges(), 2u);
    ASSERT_EQ(image.mesh().nb_vertices(), 3u);
    expect_linear_field(image);
    const auto nearest =
        image.mesh().vertex_attribute_manager().find_attribute<double>(NEAREST);
    index_t nb_split = 0;
    for (index_t v = 0; v < 3; ++v) {
        if (result.mappings.mesh_vertices.lines.has_mapping_output(
                {image.id(), v})) {
            continue;
        }
        ++nb_split;
        // Equal weights: one end's value, not the mean.
        EXPECT_TRUE(nearest->value(v) == end_values[0] ||
                    nearest->value(v) == end_values[1])
            << nearest->value(v);
    }
    // Only the middle vertex is new.
    EXPECT_EQ(nb_split, 1u);
    // Every image of the wall keeps exact LINEAR values after the split.
    for (const auto& id :
         components.at(ComponentType{"Surface"}).in2out(wall.id())) {
        expect_linear_field(model.surface(id));
    }
    expect_linear_field_on_blocks(model);
}

TEST(BRepTopologyRebuilder, LineSplitWeights) {
    // The edge runs from a = (0, 0, 0) to b = (4, 0, 0), a length of 4.
    const Point<3> a{{0., 0., 0.}};
    const Point<3> b{{4., 0., 0.}};
    struct Case {
        const char* what;
        Point<3> point;
        Point<3> second_end;
        std::vector<double> weights;
    };
    // The expected weights fall linearly with distance. At x = 1 on a length of 4, a gets 1 - 1/4
    // = 0.75 and b gets 0.25; at x = 2 each end gets 0.5.
    const std::vector<Case> cases{
        {"a quarter from a", Point<3>{{1., 0., 0.}}, b, {0.75, 0.25}},
        {"middle", Point<3>{{2., 0., 0.}}, b, {0.5, 0.5}},
        // A zero-length edge: equal weights, no division by zero.
        {"no length", a, a, {0.5, 0.5}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto weights =
            detail::line_split_weights({a, test.second_end}, test.point);
        ASSERT_EQ(weights.size(), 2u);
        EXPECT_DOUBLE_EQ(weights[0], test.weights[0]);
        EXPECT_DOUBLE_EQ(weights[1], test.weights[1]);
    }
}
} // namespace
} // namespace quarn
