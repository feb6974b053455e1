#include <quarn/mesh/point_inside_closed_surface.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/testing/expect_exception.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/aabb_tree_creation.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace {
constexpr auto INSIDE = Position::inside;
constexpr auto OUTSIDE = Position::outside;
constexpr auto ON_BOUNDARY = Position::on_boundary;

Point<3> at(double x, double y, double z) {
    return Point<3>({x, y, z});
}

// Builds surfaces shell by shell; each shell gets its own vertices, as in
// boundary meshes copied side by side.
class Shells {
public:
    Shells()
        : mesh_(SurfaceMesh<3>::create()),
          builder_(SurfaceMeshBuilder<3>::create(*mesh_)) {}

    // Adds the box [low, high] as 6 quads or 12 triangles, faces outwards
    // except those listed in `reversed`, optionally without its top face.
    Shells& add_box(const Point<3>& low, const Point<3>& high, bool quads,
                    std::vector<int> reversed = {}, bool open_top = false) {
        const auto first = mesh_->nb_vertices();
        for (const auto z : {low.value(2), high.value(2)}) {
            builder_->create_point(at(low.value(0), low.value(1), z));
            builder_->create_point(at(high.value(0), low.value(1), z));
            builder_->create_point(at(high.value(0), high.value(1), z));
            builder_->create_point(at(low.value(0), high.value(1), z));
        }
        const std::array<std::array<index_t, 4>, 6> faces{{{0, 3, 2, 1},
                                                           {4, 5, 6, 7},
                                                           {0, 1, 5, 4},
                                                           {1, 2, 6, 5},
                                                           {2, 3, 7, 6},
                                                           {3, 0, 4, 7}}};
        for (int face = 0; face < 6; ++face) {
            if (open_top && face == 1) {
                continue;
            }
            std::vector<index_t> vertices;
            for (const auto local : faces[face]) {
                vertices.push_back(first + local);
            }
            if (std::find(reversed.begin(), reversed.end(), face) !=
                reversed.end()) {
                std::reverse(vertices.begin(), vertices.end());
            }
            if (quads) {
                builder_->create_polygon(vertices);
            } else {
                builder_->create_polygon(
                    {vertices[0], vertices[1], vertices[2]});
                builder_->create_polygon(
                    {vertices[0], vertices[2], vertices[3]});
            }
        }
        return *this;
    }

    // Adds a closed prism of `sides` sides around the z axis, of radius 1
    // from z = 0 to z = 1: two polygons of `sides` vertices and quads.
    Shells& add_prism(index_t sides) {
        const auto first = mesh_->nb_vertices();
        for (const auto z : {0., 1.}) {
            for (index_t i = 0; i < sides; ++i) {
                const auto angle = 2. * M_PI * i / sides;
                builder_->create_point(at(std::cos(angle), std::sin(angle), z));
            }
        }
        std::vector<index_t> bottom;
        std::vector<index_t> top;
        for (index_t i = 0; i < sides; ++i) {
            bottom.push_back(first + sides - 1 - i);
            top.push_back(first + sides + i);
            const auto next = (i + 1) % sides;
            builder_->create_polygon({first + i, first + next,
                                      first + sides + next, first + sides + i});
        }
        builder_->create_polygon(bottom);
        builder_->create_polygon(top);
        return *this;
    }

    // Adds a sphere of radius `radius` around the origin: quads between
    // parallels, triangles at the poles.
    Shells& add_sphere(double radius, index_t meridians, index_t parallels) {
        const auto first = mesh_->nb_vertices();
        const auto south = builder_->create_point(at(0., 0., -radius));
        for (index_t ring = 1; ring < parallels; ++ring) {
            const auto polar = M_PI * ring / parallels;
            for (index_t i = 0; i < meridians; ++i) {
                const auto azimuth = 2. * M_PI * i / meridians;
                builder_->create_point(
                    at(radius * std::sin(polar) * std::cos(azimuth),
                       radius * std::sin(polar) * std::sin(azimuth),
                       -radius * std::cos(polar)));
            }
        }
        const auto north = builder_->create_point(at(0., 0., radius));
        const auto vertex = [&](index_t ring, index_t i) {
            return first + 1 + (ring - 1) * meridians + i % meridians;
        };
        for (index_t i = 0; i < meridians; ++i) {
            builder_->create_polygon({south, vertex(1, i + 1), vertex(1, i)});
            builder_->create_polygon({north, vertex(parallels - 1, i),
                                      vertex(parallels - 1, i + 1)});
            for (index_t ring = 1; ring + 1 < parallels; ++ring) {
                builder_->create_polygon({vertex(ring, i), vertex(ring, i + 1),
                                          vertex(ring + 1, i + 1),
                                          vertex(ring + 1, i)});
            }
        }
        return *this;
    }

    // Adds a triangle of three collinear points.
    Shells& add_needle(const Point<3>& from, const Point<3>& to) {
        const auto a = builder_->create_point(from);
        const auto b = builder_->create_point(to);
        const auto c = builder_->create_point((from + to) * .5);
        builder_->create_polygon({a, b, c});
        return *this;
    }

    const SurfaceMesh<3>& mesh() const { return *mesh_; }

    // Returns the position of `point`, through a tree built once.
    Position position(const Point<3>& point) {
        if (!tree_) {
            tree_ = std::make_unique<AABBTree<3>>(create_aabb_tree(*mesh_));
        }
        return is_point_inside_closed_surface(point, *mesh_, *tree_);
    }

private:
    std::unique_ptr<SurfaceMesh<3>> mesh_;
    std::unique_ptr<SurfaceMeshBuilder<3>> builder_;
    std::unique_ptr<AABBTree<3>> tree_;
};

struct Expected {
    const char* where;
    Point<3> point;
    Position position;
};

void check(Shells& shells, const std::vector<Expected>& expected) {
    for (const auto& [where, point, position] : expected) {
        SCOPED_TRACE(where);
        EXPECT_EQ(shells.position(point), position);
    }
}

TEST(PointInsideClosedSurface, UnitCubeOfQuadsOrTriangles) {
    // Reversing faces must not matter: parity ignores orientation.
    for (const auto quads : {true, false}) {
        for (const auto& reversed :
             std::vector<std::vector<int>>{{}, {1, 2}, {0, 1, 2, 3, 4, 5}}) {
            SCOPED_TRACE(quads ? "quads" : "triangles");
            SCOPED_TRACE(reversed.size());
            Shells cube;
            cube.add_box(at(0, 0, 0), at(1, 1, 1), quads, reversed);
            const auto tiny = GLOBAL_EPSILON / 2;
            check(cube,
                  {
                      {"centre", at(.5, .5, .5), INSIDE},
                      {"near a corner", at(.01, .98, .99), INSIDE},
                      {"on the diagonal of a face", at(.3, .3, .5), INSIDE},
                      {"far away", at(10, -3, 2), OUTSIDE},
                      {"on a face", at(.5, .5, 1), ON_BOUNDARY},
                      {"on an edge", at(1, 1, .5), ON_BOUNDARY},
                      {"on a corner", at(0, 0, 0), ON_BOUNDARY},
                      {"within epsilon outside", at(.5, .5, 1 + tiny),
                       ON_BOUNDARY},
                      {"within epsilon inside", at(.5, tiny, .5), ON_BOUNDARY},
                      {"just beyond epsilon", at(.5, .5, 1 - 1e-6), INSIDE},
                  });
        }
    }
}

TEST(PointInsideClosedSurface, SeveralShellsCountByParity) {
    // Nested: the space between the shells is inside, the space within the
    // inner shell is outside (two crossings).
    Shells nested;
    nested.add_box(at(0, 0, 0), at(4, 4, 4), true)
        .add_box(at(1, 1, 1), at(3, 3, 3), false, {0, 4});
    check(nested, {{"between the shells", at(.5, 2, 2), INSIDE},
                   {"within the inner shell", at(2, 2, 2), OUTSIDE},
                   {"on the inner shell", at(1, 2, 2), ON_BOUNDARY}});

    // Apart: a gap inside the tree's box, and points in the planes of the
    // faces of both boxes.
    Shells apart;
    apart.add_box(at(0, 0, 0), at(1, 1, 1), true)
        .add_box(at(2, 0, 0), at(3, 1, 1), false);
    check(apart, {{"first box", at(.5, .5, .5), INSIDE},
                  {"second box", at(2.5, .5, .5), INSIDE},
                  {"gap", at(1.5, .5, .5), OUTSIDE},
                  {"gap, in the plane of faces", at(1.5, 0, 1), OUTSIDE}});

    // Overlapping (a self-intersecting surface): the overlap is outside.
    Shells overlapping;
    overlapping.add_box(at(0, 0, 0), at(2, 2, 2), false)
        .add_box(at(1, 1, 1), at(3, 3, 3), true);
    check(overlapping, {{"first only", at(.5, .5, .5), INSIDE},
                        {"overlap", at(1.5, 1.5, 1.5), OUTSIDE},
                        {"second only", at(2.5, 2.5, 2.5), INSIDE}});
}

TEST(PointInsideClosedSurface, LargePolygonsAndDegenerateOnes) {
    // Prism of 12 sides: the caps are 12-gons cut into fans.
    Shells prism;
    prism.add_prism(12);
    check(prism, {{"axis", at(0, 0, .5), INSIDE},
                  {"near the rim", at(.95, 0, .01), INSIDE},
                  {"corner of the box", at(.99, .99, .5), OUTSIDE},
                  {"centre of a cap", at(0, 0, 1), ON_BOUNDARY}});

    // A collinear triangle inside a cube discards the rays that pass near
    // it, nothing more.
    Shells cube;
    cube.add_box(at(0, 0, 0), at(1, 1, 1), false)
        .add_needle(at(.2, .2, .2), at(.8, .8, .8));
    check(cube, {{"beside the needle", at(.5, .4, .6), INSIDE},
                 {"on the needle", at(.5, .5, .5), ON_BOUNDARY}});
}

TEST(PointInsideClosedSurface, SphereAgreesWithTheDistanceToItsCentre) {
    // The faceted sphere lies between radii 0.99 and 1; points closer than
    // that to the sphere are skipped.
    Shells sphere;
    sphere.add_sphere(1., 48, 24);
    std::mt19937 random{17};
    std::uniform_real_distribution<double> coordinate{-1.1, 1.1};
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        const auto point =
            at(coordinate(random), coordinate(random), coordinate(random));
        const auto radius = Vector<3>{point}.length();
        if (radius > .98 && radius < 1.01) {
            continue;
        }
        ASSERT_EQ(sphere.position(point), radius < 1 ? INSIDE : OUTSIDE)
            << point.string();
        ++checked;
    }
    EXPECT_GT(checked, 2500);
}

TEST(PointInsideClosedSurface, OpenSurfacesAnswerOrThrow) {
    // Without its top, the cube is no closed surface: rays leaving through
    // the hole disagree with the others. Every call must end with an
    // answer or the documented exception.
    Shells open;
    open.add_box(at(0, 0, 0), at(1, 1, 1), false, {}, true);
    EXPECT_EQ(open.position(at(5, 5, 5)), OUTSIDE);
    int refused = 0;
    for (const auto z : {.05, .3, .5, .7, .9, .99}) {
        for (const auto x : {.01, .5, .9}) {
            try {
                open.position(at(x, .5, z));
            } catch (const OpenQuarnMeshException& e) {
                EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
                EXPECT_EQ(
                    std::string{e.what()}.rfind(
                        "[is_point_inside_closed_surface] Cannot decide", 0),
                    0u)
                    << e.what();
                EXPECT_EQ(std::any_cast<Point<3>>(e.data()), at(x, .5, z));
                ++refused;
            }
        }
    }
    RecordProperty("refused", refused);
}

TEST(PointInsideClosedSurface, NeitherUnitsNorPlaceMatter) {
    // Faces 5e8 away, where rounding errors reach 1e-7: the crossings are
    // decided exactly, so the answers are those of the unit box.
    Shells huge;
    huge.add_box(at(-5e8, -5e8, -5e8), at(5e8, 5e8, 5e8), true);
    EXPECT_EQ(huge.position(at(1, 2, 3)), INSIDE);
    EXPECT_EQ(huge.position(at(6e8, 0, 0)), OUTSIDE);
    // A box of a ten-thousandth far from the origin: what was within the
    // absolute tolerance of the surface is far from it at this scale.
    Shells tiny;
    const auto corner = at(5e6, 4e6, 1e3);
    tiny.add_box(corner, corner + at(1e-4, 1e-4, 1e-4), true);
    EXPECT_EQ(tiny.position(corner + at(5e-5, 5e-5, 5e-5)), INSIDE);
    EXPECT_EQ(tiny.position(corner + at(5e-5, 5e-5, 3e-4)), OUTSIDE);
    EXPECT_EQ(tiny.position(corner + at(5e-5, 5e-5, 0.)), ON_BOUNDARY);
}

TEST(PointInsideClosedSurface, RefusesBadInput) {
    const auto expect_refused = [](const std::function<void()>& action,
                                   const std::string& prefix) {
        testing::expect_invalid_input<OpenQuarnMeshException>(action, prefix);
    };
    Shells empty;
    expect_refused([&] { empty.position(at(0, 0, 0)); },
                   "[is_point_inside_closed_surface] The surface has no "
                   "polygon");
    Shells cube;
    cube.add_box(at(0, 0, 0), at(1, 1, 1), true);
    expect_refused([&] { cube.position(at(std::nan(""), 0, 0)); },
                   "[is_point_inside_closed_surface] Point has a coordinate "
                   "that is not finite");
    Shells other;
    other.add_box(at(0, 0, 0), at(1, 1, 1), false);
    const auto tree = create_aabb_tree(other.mesh());
    expect_refused(
        [&] {
            is_point_inside_closed_surface(at(.5, .5, .5), cube.mesh(), tree);
        },
        "[is_point_inside_closed_surface] The tree has 12 elements for 6 "
        "polygons");
}
} // namespace
} // namespace quarn
