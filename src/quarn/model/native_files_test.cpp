/*
 * Typed tests run every case for both Section and BRep. A fixture builds a model through its
 * builder, saves it to a temporary path of its own, and loads it back. The round trip is checked
 * component by component, relation by relation and unique vertex by unique vertex, with spot
 * checks in the meshes, and finally by saving again and comparing bytes. Other cases corrupt,
 * truncate or fill a valid file with relations no model allows, or write to unwritable targets.
 * Each expects an INVALID_INPUT exception whose message names the operation, the file and the
 * problem.
 */
#include <quarn/model/native_files.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/attribute_sparse.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/model/detail/model_traits.h>
#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
// Binary mode keeps the bytes as written; a file that cannot be opened yields an empty string,
// since its stream buffer gives no characters.
std::string read_file(const std::string& path) {
    std::ifstream file{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{file},
            std::istreambuf_iterator<char>{}};
}

// Truncating matters: a shorter corrupted content must fully replace the earlier file, or the
// leftover tail of the previous bytes would be read after it.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream file{path, std::ios::binary | std::ios::trunc};
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Item lists are compared by uuid, in order, so a reordered list fails even with the same members.
template <typename Range>
std::vector<uuid> ids(const Range& range) {
    std::vector<uuid> result;
    for (const auto& component : range) {
        result.push_back(component.id());
    }
    return result;
}

// The uuid, name and activity of the components of a range, in order.
template <typename Range>
std::vector<std::string> descriptions(const Range& range) {
    std::vector<std::string> result;
    for (const auto& component : range) {
        // A missing name prints as "-", so named and unnamed components still give distinct lines.
        result.push_back(concat(component.id(), " ",
                                component.name().value_or("-"), " ",
                                component.is_active() ? "active" : "inactive"));
    }
    return result;
}

// The registrations of a unique vertex, in order, as text.
std::vector<std::string> registrations(const VertexIdentifier& identifier,
                                       index_t unique) {
    std::vector<std::string> result;
    // The registrations keep their order here, so two unique vertices holding the same
    // registrations in another order compare unequal.
    for (const auto& vertex : identifier.component_mesh_vertices(unique)) {
        result.push_back(vertex.string());
    }
    return result;
}

// The implementation, uuid and vertex count of the meshes of a range.
template <typename Range>
std::vector<std::string> mesh_descriptions(const Range& range) {
    std::vector<std::string> result;
    for (const auto& component : range) {
        // This includes the implementation key, so a mesh that reloads under a different
        // implementation fails the comparison even when it has the same vertex count.
        result.push_back(concat(component.mesh_type().get(), " ",
                                component.mesh().id(), " ",
                                component.mesh().nb_vertices()));
    }
    return result;
}

// Holds the model under test, its builder and the file path. It also provides dimension-dispatched
// save, load and point helpers, shared by every typed test below.
template <typename Model>
class NativeFilesTest : public ::testing::Test {
protected:
    static constexpr auto dim = Model::dim;

    // The path combines the test name, the dimension and the model's native extension, so the
    // Section and BRep runs of each test use separate files.
    NativeFilesTest()
        : builder(model),
          path(concat(
              ::testing::TempDir(), "native_files_",
              ::testing::UnitTest::GetInstance()->current_test_info()->name(),
              dim, ".", Model::native_extension())) {}

    // Each test leaves no file behind; a failed removal, such as when no file was written, is
    // ignored.
    ~NativeFilesTest() override { std::remove(path.c_str()); }

    // Dimension 2 is the Section instantiation and 3 the BRep one, which picks the public function
    // that matches the model type.
    static void save(const Model& model, const std::string& path) {
        if constexpr (dim == 2) {
            save_section(model, path);
        } else {
            save_brep(model, path);
        }
    }

    static Model load(const std::string& path) {
        if constexpr (dim == 2) {
            return load_section(path);
        } else {
            return load_brep(path);
        }
    }

    // This is the operation name that prefixes every load exception message, checked as
    // "[load_section]" or "[load_brep]".
    static const char* load_name() {
        return dim == 2 ? "load_section" : "load_brep";
    }

    // The array is value-initialised, so a BRep point gets z = 0 and only x and y are set.
    static Point<dim> point(double x, double y) {
        std::array<double, dim> coordinates{};
        coordinates[0] = x;
        coordinates[1] = y;
        return Point<dim>{coordinates};
    }

    // Fills the model with every kind of content a file must keep, in
    // orders that creation order alone would not give.
    void fill() {
        const std::vector<Point<dim>> points{
            point(0, 0), point(1, 0), point(1, 1), point(0, 1), point(2, 2)};
        // Six unique vertices are created before any component; five points use at most indices 0
        // to 4, so unique vertex 5 never gets a registration.
        builder.create_unique_vertices(6);
        const auto c0 = testing::add_corner(model, builder, points, 0);
        // This corner is created between c0 and c1 and removed below, so the saved corner order is
        // not the raw creation sequence.
        const auto removed = testing::add_corner(model, builder, points, 4);
        const auto c1 = testing::add_corner(model, builder, points, 1);
        builder.set_corner_name(c1, "corner \xe2\x88\x9e");
        // Setting c0 inactive checks that the active flag of corners survives the round trip.
        builder.set_corner_active(c0, false);
        const auto l0 = testing::add_line(model, builder, points, {0, 1});
        const auto l1 = testing::add_line(model, builder, points, {1, 2, 3});
        builder.set_line_name(l0, "fault");
        // s0 names its triangle implementation explicitly, while s1 takes the default for a single
        // quadrilateral {1, 4, 2, 3}, so two mesh implementations go through the file.
        const MeshImpl triangles{
            concat("OpenQuarnTriangulatedSurface", dim, "D")};
        const auto s0 = testing::add_surface(
            model, builder, points, {{0, 1, 2}, {0, 2, 3}}, &triangles);
        const auto s1 =
            testing::add_surface(model, builder, points, {{1, 4, 2, 3}});
        builder.set_surface_active(s1, false);
        // A removed component leaves the others in order.
        builder.remove_corner(model.corner(removed));

        // Enabling edges and adding a variable double on edge 2 and a sparse string on vertex 1
        // puts both edge-list and vertex attributes into the mesh record.
        auto& mesh = model.modifiable_surface(s0).get_modifiable_mesh();
        mesh.enable_edges();
        mesh.edges()
            .edge_attribute_manager()
            .template find_or_create_attribute<VariableAttribute, double>(
                "length", 0)
            ->set_value(2, 1.5);
        mesh.vertex_attribute_manager()
            .template find_or_create_attribute<SparseAttribute, std::string>(
                "label", "none")
            ->set_value(1, "top");
        auto surface_builder = builder.surface_mesh_builder(s0);
        // Triangle 1's edge 0 (vertex 0 to 2) loses its adjacency while triangle 0's edge 2 keeps
        // it, so the loaded adjacency must be read from the file, not rebuilt from the polygons.
        surface_builder->unset_polygon_adjacent({1, 0});

        // The boundary is named, the line collection stays unnamed and empty, and the surface
        // collection is named but empty; empty and unnamed components must round-trip too.
        const auto boundary = builder.add_model_boundary();
        builder.set_model_boundary_name(boundary, "outer");
        const auto corners = builder.add_corner_collection();
        builder.add_line_collection();
        const auto surfaces = builder.add_surface_collection();
        builder.set_surface_collection_name(surfaces, "empty");

        // Relations in an order no rule would rebuild, with a gap.
        const auto& corner0 = model.corner(c0);
        const auto& corner1 = model.corner(c1);
        const auto& line0 = model.line(l0);
        const auto& line1 = model.line(l1);
        const auto& surface0 = model.surface(s0);
        const auto& surface1 = model.surface(s1);
        // Boundary, internal and boundary relations are interleaved across dimensions, so sorting
        // by kind or dimension would change their order.
        builder.add_line_surface_boundary_relationship(line1, surface0);
        builder.add_corner_line_boundary_relationship(corner1, line0);
        builder.add_corner_surface_internal_relationship(corner0, surface1);
        builder.add_corner_line_boundary_relationship(corner0, line0);
        // Removing the third relation leaves a gap in creation order; the loaded relations must
        // list the remaining ones in the same order, without it.
        builder.remove_relation(corner0.id(), surface1.id());
        builder.add_line_surface_internal_relationship(line0, surface1);
        // corner1 goes into the collection before corner0, so the item order is the reverse of the
        // corner order.
        builder.add_corner_in_corner_collection(
            corner1, model.corner_collection(corners));
        builder.add_corner_in_corner_collection(
            corner0, model.corner_collection(corners));
        if constexpr (dim == 2) {
            builder.add_item_in_model_boundary(line1,
                                               model.model_boundary(boundary));
            builder.add_item_in_model_boundary(line0,
                                               model.model_boundary(boundary));
        } else {
            builder.add_item_in_model_boundary(surface1,
                                               model.model_boundary(boundary));
            builder.add_item_in_model_boundary(surface0,
                                               model.model_boundary(boundary));
            // b0 is one tetrahedron whose fourth point is lifted to z = 1; b1 gets no points, and
            // b0 is made inactive, covering both block cases.
            const auto b0 = testing::add_tetrahedral_block(
                model, builder,
                {points[0], points[1], points[2], Point<3>{{0, 0, 1}}},
                {{0, 1, 2, 3}});
            const auto b1 = builder.add_block();
            builder.set_block_name(b1, "empty block");
            builder.set_block_active(b0, false);
            // Facets are enabled on b0 only, and the round trip checks that the loaded first block
            // still has them.
            model.modifiable_block(b0).get_modifiable_mesh().enable_facets();
            builder.add_surface_block_boundary_relationship(surface0,
                                                            model.block(b0));
            builder.add_line_block_internal_relationship(line1,
                                                         model.block(b1));
        }

        // Lists out of registration order: moving a vertex appends it,
        // and unique vertex 5 has no registration at all.
        builder.set_unique_vertex({line1.component_id(), 0}, 4);
        builder.set_unique_vertex({line1.component_id(), 0}, 1);
    }

    // model is declared before builder, so it is constructed first and the builder's constructor
    // receives a model that already exists.
    Model model;
    ModelBuilder<Model> builder;
    const std::string path;
};

using ModelTypes = ::testing::Types<Section, BRep>;
// Every TYPED_TEST below runs once with Section and once with BRep.
TYPED_TEST_SUITE(NativeFilesTest, ModelTypes);

TYPED_TEST(NativeFilesTest, RoundTripKeepsEverything) {
    auto& model = this->model;
    this->fill();
    this->save(model, this->path);
    const auto loaded = this->load(this->path);

    EXPECT_EQ(descriptions(loaded.corners()), descriptions(model.corners()));
    EXPECT_EQ(descriptions(loaded.lines()), descriptions(model.lines()));
    EXPECT_EQ(descriptions(loaded.surfaces()), descriptions(model.surfaces()));
    EXPECT_EQ(mesh_descriptions(loaded.corners()),
              mesh_descriptions(model.corners()));
    EXPECT_EQ(mesh_descriptions(loaded.surfaces()),
              mesh_descriptions(model.surfaces()));
    EXPECT_EQ(descriptions(loaded.model_boundaries()),
              descriptions(model.model_boundaries()));
    EXPECT_EQ(descriptions(loaded.corner_collections()),
              descriptions(model.corner_collections()));
    EXPECT_EQ(descriptions(loaded.line_collections()),
              descriptions(model.line_collections()));
    EXPECT_EQ(descriptions(loaded.surface_collections()),
              descriptions(model.surface_collections()));
    if constexpr (TestFixture::dim == 3) {
        EXPECT_EQ(descriptions(loaded.blocks()), descriptions(model.blocks()));
        EXPECT_EQ(mesh_descriptions(loaded.blocks()),
                  mesh_descriptions(model.blocks()));
        // blocks()[0] is b0, the block whose facets fill() enabled.
        EXPECT_TRUE(loaded.blocks()[0].mesh().are_facets_enabled());
    }

    // Relations are compared index by index, which holds only if the file keeps creation order.
    const auto relations = model.all_relations();
    const auto loaded_relations = loaded.all_relations();
    ASSERT_EQ(loaded_relations.size(), relations.size());
    for (std::size_t k = 0; k < relations.size(); ++k) {
        EXPECT_EQ(loaded_relations[k].from, relations[k].from) << k;
        EXPECT_EQ(loaded_relations[k].to, relations[k].to) << k;
        EXPECT_EQ(loaded_relations[k].type, relations[k].type) << k;
    }
    // The boundary items were added in the reverse of component order, so equal id lists show the
    // item order was saved.
    const auto& boundary = loaded.model_boundaries()[0];
    EXPECT_EQ(ids(loaded.model_boundary_items(boundary)),
              ids(model.model_boundary_items(model.model_boundaries()[0])));
    EXPECT_EQ(
        ids(loaded.corner_collection_items(loaded.corner_collections()[0])),
        ids(model.corner_collection_items(model.corner_collections()[0])));

    // The count includes unique vertex 5, which has no registration, so empty entries must be
    // written and read too.
    ASSERT_EQ(loaded.nb_unique_vertices(), model.nb_unique_vertices());
    for (index_t unique = 0; unique < model.nb_unique_vertices(); ++unique) {
        EXPECT_EQ(registrations(loaded, unique), registrations(model, unique))
            << "unique vertex " << unique;
    }

    // The meshes come back whole (the mesh layer tests each part): spot
    // checks of adjacency, edge list and attributes.
    const auto& surface = loaded.surfaces()[0].mesh();
    // Edge 0 of triangle 1 lost its adjacency in fill(), while edge 2 of triangle 0 (vertex 2 to
    // 0) still faces triangle 1.
    EXPECT_FALSE(surface.polygon_adjacent({1, 0}));
    EXPECT_EQ(surface.polygon_adjacent({0, 2}), 1u);
    ASSERT_TRUE(surface.are_edges_enabled());
    // Edge 2 carries the 1.5 set in fill(); this needs the edge list to come back with its
    // numbering.
    EXPECT_EQ(surface.edges()
                  .edge_attribute_manager()
                  .template find_attribute<double>("length")
                  ->value(2),
              1.5);
    EXPECT_EQ(surface.vertex_attribute_manager()
                  .template find_attribute<std::string>("label")
                  ->value(1),
              "top");

    // Saving the loaded model gives the same file: nothing the format
    // holds was lost or reordered.
    const auto bytes = read_file(this->path);
    // Resaving the loaded model and getting identical bytes shows that order and content are
    // stable across a save–load–save cycle.
    this->save(loaded, this->path);
    EXPECT_EQ(read_file(this->path), bytes);
}

// An empty model still writes every section tag with zero counts, and it must reload as empty.
TYPED_TEST(NativeFilesTest, EmptyModelRoundTrips) {
    this->save(this->model, this->path);
    const auto loaded = this->load(this->path);
    EXPECT_EQ(loaded.nb_corners(), 0u);
    EXPECT_EQ(loaded.nb_unique_vertices(), 0u);
    EXPECT_TRUE(loaded.all_relations().empty());
}

// The registration names mesh vertex 3 of a corner whose mesh has no points, so the save drops it
// and warns.
TYPED_TEST(NativeFilesTest, DanglingRegistrationsAreLeftOutWithAWarning) {
    auto& model = this->model;
    auto& builder = this->builder;
    const auto corner = builder.add_corner();
    builder.create_unique_vertices(1);
    // The corner mesh has no vertex 3.
    builder.set_unique_vertex({model.corner(corner).component_id(), 3}, 0);
    {
        // The capture's scope ends before the load, so only warnings from the save are checked.
        LogCapture capture{Logger::Level::warn};
        this->save(model, this->path);
        EXPECT_TRUE(capture.contains(Logger::Level::warn, "registrations"));
    }
    const auto loaded = this->load(this->path);
    // The unique vertex itself survives the save; only its dangling registration is missing after
    // the load.
    EXPECT_EQ(loaded.nb_unique_vertices(), 1u);
    EXPECT_TRUE(loaded.component_mesh_vertices(0).empty());
}

TYPED_TEST(NativeFilesTest, WriteFailuresThrow) {
    this->fill();
    // Each case pairs a target with the text the error message must contain: a missing folder
    // fails at open, and the device fails at write.
    const std::vector<std::pair<std::string, std::string>> cases{
        {::testing::TempDir() + "no_such_folder/model", "cannot be opened"},
        // Accepts the open, refuses every write.
        {"/dev/full", "refused"},
    };
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.first);
        try {
            this->save(this->model, failing.first);
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnModelException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
            const std::string message = e.what();
            // The message must quote the target path, since it starts with Cannot save followed by
            // the quoted file name.
            EXPECT_NE(message.find(concat("Cannot save \"", failing.first)),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find(failing.second), std::string::npos)
                << message;
        }
    }
}

// ---- Malformed files ---------------------------------------------------

// Returns the offset of the first occurrence of `text` in `bytes`.
std::size_t offset_of(const std::string& bytes, const std::string& text) {
    // A missing text fails the calling test through the EXPECT, which reports the text that was
    // searched for.
    const auto offset = bytes.find(text);
    EXPECT_NE(offset, std::string::npos) << text;
    return offset;
}

// Writes the value little-endian, least significant byte first, as the format stores u32 fields.
void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        bytes[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    }
}

// Each case edits one part of a valid file and expects a loading error whose message starts with
// the operation and the file, then names the problem.
TYPED_TEST(NativeFilesTest, MalformedFilesThrowNamingTheFileAndProblem) {
    this->fill();
    this->save(this->model, this->path);
    const auto valid = read_file(this->path);
    const auto corrupt =
        [&valid](const std::function<void(std::string&)>& edit) {
            auto bytes = valid;
            edit(bytes);
            return bytes;
        };
    // The other model type's magic makes a Section test read a BRep header and the reverse, so the
    // loader must recognise a valid file of the wrong kind.
    const auto other_magic =
        TestFixture::dim == 2 ? std::string{"OQ-BREP"} : std::string{"OQ-SCTN"};
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "Unexpected end of data reading the magic bytes"},
        {corrupt([](std::string& b) { b[0] = 'X'; }), "unknown magic bytes"},
        {corrupt([&](std::string& b) { b.replace(0, 7, other_magic); }),
         "The file holds a"},
        {corrupt([](std::string& b) { put_u32(b, 8, 2); }),
         "Format version 2 is not supported"},
        // A count no file of this size could hold.
        {corrupt([](std::string& b) {
             // The count follows the 4-byte tag; 0xFFFFFFF0 is 4294967280 components, more than
             // the remaining bytes could hold.
             put_u32(b, offset_of(b, "CRNR") + 4, 0xFFFFFFF0u);
         }),
         "announces 4294967280 mesh components"},
        {corrupt([](std::string& b) {
             b[offset_of(b, "OpenQuarnPointSet") + 9] = 'X';
         }),
         "Unknown mesh implementation key"},
        // The first relation's first component, a one-byte varint.
        {corrupt([](std::string& b) { b[offset_of(b, "RELS") + 9] = 0x7F; }),
         "is invalid"},
        {corrupt([](std::string& b) { b[b.size() - 1] ^= 0x01; }),
         "Checksum mismatch"},
        {corrupt([](std::string& b) { b += '\0'; }), "bytes left"},
    };
    for (const auto& malformed : cases) {
        SCOPED_TRACE(malformed.second);
        write_file(this->path, malformed.first);
        try {
            this->load(this->path);
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnModelException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
            const std::string message = e.what();
            // rfind with position 0 returning 0 means the message starts with this prefix.
            EXPECT_EQ(
                message.rfind(concat("[", this->load_name(), "] Cannot load \"",
                                     this->path, "\": "),
                              0),
                0u)
                << message;
            EXPECT_NE(message.find(malformed.second), std::string::npos)
                << message;
        }
    }
    // A missing file and a directory both fail before any content is read.
    EXPECT_THROW(this->load(this->path + ".missing"), OpenQuarnModelException);
    EXPECT_THROW(this->load(::testing::TempDir()), OpenQuarnModelException);
}

// A model that no file may hold: each row adds one relation no model can
// have to corner 0, line 1, surface 2, [block 3,] a model boundary and a
// corner collection, numbered in file order after them, and expects the
// load to refuse it. Saving keeps whatever the model holds.
TYPED_TEST(NativeFilesTest, RelationsNoModelCanHaveAreRefused) {
    using Model = TypeParam;
    constexpr auto dim = TestFixture::dim;
    struct Ids {
        ComponentID corner;
        ComponentID line;
        ComponentID surface;
        ComponentID boundary;
        ComponentID collection;
    };
    const auto boundary_number = dim == 2 ? "3" : "4";
    const auto collection_number = dim == 2 ? "4" : "5";
    const struct {
        const char* name;
        std::function<void(ModelBuilder<Model>&, const Ids&)> relate;
        std::string message;
    } cases[] = {
        {"line bounding itself",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             b.add_boundary_relation(ids.line, ids.line);
         },
         "Relation 0 makes Line 1 a boundary of itself"},
        {"surface bounding a corner",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             b.add_boundary_relation(ids.surface, ids.corner);
         },
         "Relation 0 makes Surface 2 a boundary of Corner 0, which no model "
         "allows"},
        {"corner and line bounding each other",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             // The first relation, corner bounding line, is allowed, so the error names relation
             // 1, the reverse one.
             b.add_boundary_relation(ids.corner, ids.line);
             b.add_boundary_relation(ids.line, ids.corner);
         },
         "Relation 1 makes Line 1 a boundary of Corner 0, which no model "
         "allows"},
        {"corner bounding a surface",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             // A boundary goes up exactly one dimension, so corner to surface is refused even
             // though an internal relation may skip a dimension.
             b.add_boundary_relation(ids.corner, ids.surface);
         },
         "Relation 0 makes Corner 0 a boundary of Surface 2, which no model "
         "allows"},
        {"surface internal to a line",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             // Internal relations must go up at least one dimension; surface to line goes down.
             b.add_internal_relation(ids.surface, ids.line);
         },
         "Relation 0 makes Surface 2 internal to Line 1, which no model "
         "allows"},
        {"line internal to itself",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             b.add_internal_relation(ids.line, ids.line);
         },
         "Relation 0 makes Line 1 internal to itself"},
        {"corner listed as an item of a line",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             // Items may go only into model boundaries or collections, never into a line.
             b.add_item_in_collection(ids.corner, ids.line);
         },
         "Relation 0 makes Corner 0 an item of Line 1, which no model allows"},
        {"line in a corner collection",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             b.add_item_in_collection(ids.line, ids.collection);
         },
         concat("Relation 0 makes Line 1 an item of CornerCollection ",
                collection_number, ", which no model allows")},
        {"corner in a model boundary",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             b.add_item_in_collection(ids.corner, ids.boundary);
         },
         concat("Relation 0 makes Corner 0 an item of ModelBoundary ",
                boundary_number, ", which no model allows")},
        {"collection bounding a surface",
         [](ModelBuilder<Model>& b, const Ids& ids) {
             // A collection takes part only as an item holder, so it may not bound anything.
             b.add_boundary_relation(ids.collection, ids.surface);
         },
         concat("Relation 0 makes CornerCollection ", collection_number,
                " a boundary of Surface 2, which no model allows")},
    };
    const std::vector<Point<dim>> points{TestFixture::point(0, 0),
                                         TestFixture::point(1, 0),
                                         TestFixture::point(0, 1)};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Model model;
        ModelBuilder<Model> builder{model};
        builder.create_unique_vertices(3);
        Ids ids;
        ids.corner =
            model.corner(testing::add_corner(model, builder, points, 0))
                .component_id();
        ids.line = model.line(testing::add_line(model, builder, points, {0, 1}))
                       .component_id();
        ids.surface = model
                          .surface(testing::add_surface(model, builder, points,
                                                        {{0, 1, 2}}))
                          .component_id();
        if constexpr (dim == 3) {
            // The block is added only so that BRep numbering has a block 3; it needs no mesh.
            builder.add_block();
        }
        ids.boundary =
            model.model_boundary(builder.add_model_boundary()).component_id();
        ids.collection =
            model.corner_collection(builder.add_corner_collection())
                .component_id();
        test.relate(builder, ids);
        // The save writes the invalid relation as it is; only the load checks it.
        this->save(model, this->path);
        try {
            this->load(this->path);
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnModelException& e) {
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
            // The inner "[read_model]" prefix follows the file name, so the whole prefix up to the
            // relation message is checked.
            EXPECT_EQ(std::string{e.what()}.rfind(
                          concat("[", this->load_name(), "] Cannot load \"",
                                 this->path, "\": [read_model] ", test.message),
                          0),
                      0u)
                << e.what();
        }
    }
}

// Cutting a valid file at many offsets must always throw, never return a partial model.
TYPED_TEST(NativeFilesTest, TruncatedFilesThrowAtEveryCut) {
    this->fill();
    this->save(this->model, this->path);
    const auto valid = read_file(this->path);
    // Every cut in the header and the first records, then a stride over
    // the rest, and the last bytes.
    std::vector<std::size_t> cuts;
    // Every cut is tried in the first 128 bytes, covering the header and the first records, then
    // every seventh byte after that.
    for (std::size_t cut = 0; cut < valid.size(); cut += cut < 128 ? 1 : 7) {
        cuts.push_back(cut);
    }
    // The last 8 bytes are the "END." tag and the CRC, so each cut inside them is tried too.
    for (std::size_t cut = valid.size() - 8; cut < valid.size(); ++cut) {
        cuts.push_back(cut);
    }
    for (const auto cut : cuts) {
        SCOPED_TRACE(cut);
        write_file(this->path, valid.substr(0, cut));
        try {
            this->load(this->path);
            ADD_FAILURE() << "no exception";
        } catch (const OpenQuarnModelException& e) {
            // Only the kind is checked here, since the message depends on the field in which the
            // cut falls.
            EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        }
    }
}
} // namespace
} // namespace quarn
