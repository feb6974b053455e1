// fuzz_make_seeds <folder>: writes the seed corpus of every fuzz target,
// made by the library itself, into <folder>/<target>/: native Section and
// BRep files holding every kind of content the format knows, OBJ texts of
// every statement form, and encoded inputs of the surface conversion.
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/mesh/attribute_constant.h>
#include <quarn/mesh/attribute_sparse.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/model/brep.h>
#include <quarn/model/detail/model_io.h>
#include <quarn/model/detail/model_traits.h>
#include <quarn/model/section.h>
#include <quarn/model/testing/model_fixtures.h>

#include "surface_elements_bytes.h"

namespace {
namespace fs = std::filesystem;
using quarn::index_t;

// Creates the target folder and any missing parents first, so each seed can go straight into a
// fresh `<root>/<target>` path; the file is opened in binary mode and truncated, so a second run
// overwrites an older seed byte for byte.
void write(const fs::path& folder, const std::string& name,
           const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream file{folder / name, std::ios::binary | std::ios::trunc};
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Serialises a model into memory with the same writer the native format uses, so each loader seed
// is exactly what the library itself would save.
template <typename Model>
std::string saved(const Model& model) {
    std::ostringstream stream;
    quarn::detail::write_model(model, stream, "fuzz_make_seeds");
    return stream.str();
}

// Gives the vertices of `mesh` attributes of every value type and storage
// kind native files know.
void add_attributes(quarn::AttributeManager& attributes) {
    using namespace quarn;
    // Each attribute gets a default and, for some, one changed value at index 0 or 1, so that a
    // saved file holds both defaults and overrides. Callers must therefore pass a manager of at
    // least two elements; the triangulated surface has four vertices and the polyhedral block has
    // two polyhedra.
    attributes
        .find_or_create_attribute<VariableAttribute, double>("height", 1.5)
        ->set_value(0, -2.);
    attributes
        .find_or_create_attribute<VariableAttribute, std::string>("label",
                                                                  "none")
        ->set_value(1, "top \xe2\x88\x9e");
    attributes
        .find_or_create_attribute<VariableAttribute, std::vector<index_t>>(
            "list", {})
        ->set_value(0, {3, 1, 4});
    attributes
        .find_or_create_attribute<VariableAttribute, std::array<double, 3>>(
            "normal", {0, 0, 1});
    // A default-constructed uuid as the default value, so the uuid type is present even though no
    // element sets it.
    attributes.find_or_create_attribute<VariableAttribute, uuid>("owner",
                                                                 uuid{});
    attributes.find_or_create_attribute<SparseAttribute, int>("rank", -1)
        ->set_value(1, 7);
    attributes.find_or_create_attribute<SparseAttribute, bool>("flag", false)
        ->set_value(0, true);
    attributes.find_or_create_attribute<ConstantAttribute, float>("scale",
                                                                  2.5f);
    attributes.find_or_create_attribute<ConstantAttribute, index_t>("region",
                                                                    4);
    attributes
        .find_or_create_attribute<VariableAttribute, std::array<double, 2>>(
            "uv", {0.5, 0.5});
}

// A small model of every component and relation kind, with names,
// inactive components, collections, attributes and an edge list.
template <typename Model>
Model rich_model() {
    constexpr auto dim = Model::dim;
    using quarn::Point;
    // Builds a point of the model's dimension; `z` is dropped for two-dimensional models.
    const auto point = [](double x, double y, double z = 0) {
        std::array<double, Model::dim> coordinates{};
        coordinates[0] = x;
        coordinates[1] = y;
        // Guarded at compile time because a two-dimensional array has no index 2.
        if constexpr (Model::dim == 3) {
            coordinates[2] = z;
        }
        return Point<Model::dim>{coordinates};
    };
    // Five shared points; the corners, lines and surfaces below index into this list, for example
    // line `{1, 2, 3}` runs through (1, 0), (1, 1) and (0, 1).
    const std::vector<Point<dim>> points{point(0, 0), point(1, 0), point(1, 1),
                                         point(0, 1), point(2, 2)};
    Model model;
    quarn::ModelBuilder<Model> builder{model};
    builder.create_unique_vertices(6);
    namespace fixtures = quarn::testing;
    const auto c0 = fixtures::add_corner(model, builder, points, 0);
    const auto c1 = fixtures::add_corner(model, builder, points, 1);
    builder.set_corner_name(c1, "corner");
    builder.set_corner_active(c0, false);
    const auto l0 = fixtures::add_line(model, builder, points, {0, 1});
    const auto l1 = fixtures::add_line(model, builder, points, {1, 2, 3});
    builder.set_line_name(l0, "fault");
    // The mesh type name is built from the dimension, so the same code gives a triangulated
    // surface in both the Section and the BRep. `s1` passes no type, and its single polygon has
    // four vertices.
    const quarn::MeshImpl triangles{
        quarn::concat("OpenQuarnTriangulatedSurface", dim, "D")};
    const auto s0 = fixtures::add_surface(model, builder, points,
                                          {{0, 1, 2}, {0, 2, 3}}, &triangles);
    const auto s1 =
        fixtures::add_surface(model, builder, points, {{1, 4, 2, 3}});
    builder.set_surface_active(s1, false);
    // The edge list is enabled before the attributes are added, so the seed carries edge
    // attributes. Setting "length" on edge 2 needs at least three edges; the two triangles give
    // five.
    auto& mesh = model.modifiable_surface(s0).get_modifiable_mesh();
    mesh.enable_edges();
    add_attributes(mesh.vertex_attribute_manager());
    mesh.edges()
        .edge_attribute_manager()
        .template find_or_create_attribute<quarn::VariableAttribute, double>(
            "length", 0)
        ->set_value(2, 1.5);
    const auto boundary = builder.add_model_boundary();
    builder.set_model_boundary_name(boundary, "outer");
    const auto corners = builder.add_corner_collection();
    const auto lines = builder.add_line_collection();
    builder.add_surface_collection();
    const auto& line0 = model.line(l0);
    const auto& line1 = model.line(l1);
    // Every relation kind that both models share is used once. `c1` bounds `l0` and also lies
    // inside `l1`, so one corner appears in two relation kinds.
    builder.add_corner_line_boundary_relationship(model.corner(c0), line0);
    builder.add_corner_line_boundary_relationship(model.corner(c1), line0);
    builder.add_corner_line_internal_relationship(model.corner(c1), line1);
    builder.add_line_surface_boundary_relationship(line1, model.surface(s0));
    builder.add_line_surface_internal_relationship(line0, model.surface(s1));
    builder.add_corner_surface_internal_relationship(model.corner(c0),
                                                     model.surface(s1));
    builder.add_corner_in_corner_collection(model.corner(c1),
                                            model.corner_collection(corners));
    builder.add_line_in_line_collection(line1, model.line_collection(lines));
    // Model boundaries take lines in a Section and surfaces in a BRep, so the item added depends
    // on the dimension. Only the BRep gets blocks.
    if constexpr (dim == 2) {
        builder.add_item_in_model_boundary(line1,
                                           model.model_boundary(boundary));
    } else {
        builder.add_item_in_model_boundary(model.surface(s0),
                                           model.model_boundary(boundary));
        // Two tetrahedra on five points; they share the face (1, 2, 3).
        const auto b0 = fixtures::add_tetrahedral_block(
            model, builder,
            {points[0], points[1], points[2], point(0, 0, 1), point(1, 1, 1)},
            {{0, 1, 2, 3}, {1, 2, 3, 4}});
        // Enabling facets makes the saved block carry its facet list as well.
        model.modifiable_block(b0).get_modifiable_mesh().enable_facets();
        builder.add_surface_block_boundary_relationship(model.surface(s0),
                                                        model.block(b0));
        // A prism and a pyramid on its top: two layouts.
        const auto b1 =
            builder.add_block(quarn::MeshImpl{"OpenQuarnPolyhedralSolid3D"});
        builder.set_block_name(b1, "prism");
        auto solid = builder.block_mesh_builder(b1);
        for (const auto& p :
             {point(0, 0, 2), point(1, 0, 2), point(0, 1, 2), point(0, 0, 3),
              point(1, 0, 3), point(0, 1, 3), point(0.3, 0.3, 4)}) {
            solid->create_point(p);
        }
        // The facet indices are positions in the polyhedron's own vertex list, not mesh vertex
        // numbers. Here facets 0 and 1 are the two triangles and facets 2 to 4 are the quads.
        solid->create_polyhedron(
            std::vector<index_t>{0, 1, 2, 3, 4, 5},
            {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}});
        // Uses vertices 3, 4 and 5, the prism's top triangle, plus apex 6; its first facet is that
        // triangle again, so the two cells touch there once adjacencies are computed.
        solid->create_polyhedron(std::vector<index_t>{3, 4, 5, 6},
                                 {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}});
        solid->compute_polyhedron_adjacencies();
        auto& prism = model.modifiable_block(b1).get_modifiable_mesh();
        prism.enable_edges();
        add_attributes(prism.polyhedron_attribute_manager());
        builder.add_line_block_internal_relationship(line0, model.block(b1));
    }
    return model;
}

// The 3 x 3 grid of unit squares cut along their diagonal, as OBJ text,
// vertex (i, j) written as 4 j + i + 1.
std::string grid_obj() {
    std::ostringstream text;
    text << "# made by fuzz_make_seeds\n";
    // Vertices with odd `i` are written with two coordinates and the others with three, so both
    // `v` forms appear in the text.
    for (int j = 0; j <= 3; ++j) {
        for (int i = 0; i <= 3; ++i) {
            text << "v " << i << " " << j << (i % 2 == 0 ? " 0\n" : "\n");
        }
    }
    text << "vt 0 0\n";
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const auto c = 4 * j + i + 1;
            // The first face of each square mixes the `v/t`, `v//n` and `v/t/n` index forms; the
            // second uses plain indices. For square (1, 1), c = 6 and the faces are 6 7 11 and 6
            // 11 10.
            text << "f " << c << "/1 " << c + 1 << "//1 " << c + 5 << "/1/1\n"
                 << "f " << c << " " << c + 5 << " " << c + 4 << "\n";
        }
    }
    // Adds a line statement, a point statement and a trailing comment after a statement.
    text << "l 6 11 12 # a chain\np 6 1\n";
    return text.str();
}

// The same grid as surface conversion input: vertex (i, j) is 4 j + i,
// at grid point j * 16 + i.
std::vector<std::uint8_t> grid_points() {
    std::vector<std::uint8_t> points;
    for (int j = 0; j <= 3; ++j) {
        for (int i = 0; i <= 3; ++i) {
            // Each value packs the grid position as 16 j + i; for example vertex (1, 2) is index 9
            // and gets the value 33.
            points.push_back(static_cast<std::uint8_t>(16 * j + i));
        }
    }
    return points;
}

std::vector<std::vector<std::uint8_t>> grid_triangles() {
    std::vector<std::vector<std::uint8_t>> triangles;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // The same two triangles per square as the OBJ text, but zero-based: c goes up to 10,
            // so the largest index used, c + 5, is 15, the last of the 16 points.
            const auto c = static_cast<std::uint8_t>(4 * j + i);
            triangles.push_back({c, static_cast<std::uint8_t>(c + 1),
                                 static_cast<std::uint8_t>(c + 5)});
            triangles.push_back({c, static_cast<std::uint8_t>(c + 5),
                                 static_cast<std::uint8_t>(c + 4)});
        }
    }
    return triangles;
}
} // namespace

int main(int argc, char** argv) {
    // Returns 2 on wrong usage, before any library set-up or file is touched.
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_seeds <folder>\n";
        return 2;
    }
    const fs::path root{argv[1]};
    // Must run before any model is built or saved.
    quarn::QuarnConversionModelLibrary::initialize();
    using quarn::fuzz::encode_surface_elements;

    // Each folder is named after the target that reads it; both model kinds get an empty model and
    // a rich one.
    const auto sections = root / "section_loader";
    write(sections, "empty", saved(quarn::Section{}));
    write(sections, "rich", saved(rich_model<quarn::Section>()));
    const auto breps = root / "brep_loader";
    write(breps, "empty", saved(quarn::BRep{}));
    write(breps, "rich", saved(rich_model<quarn::BRep>()));

    const auto objs = root / "obj_reader";
    write(objs, "grid", grid_obj());
    // Two quads on two-coordinate vertices, with one line and one point statement.
    write(objs, "quads",
          "v 0 0\nv 1 0\nv 2 0\nv 0 1\nv 1 1\nv 2 1\n"
          "f 1 2 5 4\nf 2 3 6 5\nl 2 5\np 1 3\n");

    const auto conversions = root / "surface_conversion";
    const auto points = grid_points();
    auto triangles = grid_triangles();
    // An inner line of one edge, which is split in two.
    write(conversions, "grid_inner_edge",
          encode_surface_elements(0, points, triangles, {}, {{5, 10}}));
    // A chain from border to border through an inner corner.
    write(conversions, "grid_chain",
          encode_surface_elements(0, points, triangles, {5},
                                  {{1, 5}, {5, 10}, {10, 11}}));
    // These two differ from the first seed only in the leading argument, and the last one also
    // names a corner.
    write(conversions, "grid_triangulated",
          encode_surface_elements(1, points, triangles, {}, {{5, 10}}));
    write(conversions, "grid_without_adjacency",
          encode_surface_elements(2, points, triangles, {0}, {{5, 10}}));
    // Quads with a line closing a region.
    write(conversions, "quads",
          encode_surface_elements(0, {0, 1, 2, 16, 17, 18},
                                  {{0, 1, 4, 3}, {1, 2, 5, 4}}, {}, {{1, 4}}));
    // A polygon repeating a vertex while a line must be split: refused.
    auto with_bad_polygon = points;
    // The three appended points become indices 16, 17 and 18, so the triangle (17, 17, 18) below
    // repeats vertex 17 while the 5–10 line still has to be split.
    with_bad_polygon.insert(with_bad_polygon.end(), {0x06, 0x07, 0x16});
    triangles.push_back({17, 17, 18});
    write(
        conversions, "bad_polygon_and_split",
        encode_surface_elements(0, with_bad_polygon, triangles, {}, {{5, 10}}));
    // Printed only after every seed has been written.
    std::cout << "seeds written to " << root.string() << std::endl;
    return 0;
}
