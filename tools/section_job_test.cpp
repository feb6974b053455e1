/*
 * Tests run_quarn_section through files written to a folder per test, and read_obj directly. The
 * cases cover a table of malformed files with expected message prefixes, usage errors and
 * unreadable paths, a sample file, and one text using every accepted form. A global environment
 * initialises the library once for the program. SectionJobTest's SetUp creates a folder named
 * after the running test and TearDown removes it.
 */
#include "section_job.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/mesh/surface_edges.h>

#include "obj_reader.h"

namespace quarn {
namespace {
namespace fs = std::filesystem;

// Three vertices of a triangle, lines 1 to 3.
constexpr char TRIANGLE[] = "v 0 0\nv 1 0\nv 0 1\n";

// The 4 x 4 grid of unit squares cut along their diagonal from the lower
// left corner, vertex (i, j) written as 5 j + i + 1; then vertices 26 to
// 28 apart from it. Lines 1 to 60.
std::string grid_text() {
    std::ostringstream text;
    for (int j = 0; j <= 4; ++j) {
        for (int i = 0; i <= 4; ++i) {
            text << "v " << i << " " << j << "\n";
        }
    }
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const auto c = 5 * j + i + 1;
            text << "f " << c << " " << c + 1 << " " << c + 6 << "\n"
                 << "f " << c << " " << c + 6 << " " << c + 5 << "\n";
        }
    }
    // No grid polygon uses vertices 26 to 28, so a case can add a broken polygon on them alone.
    text << "v 6 0\nv 7 0\nv 6 1\n";
    return text.str();
}

// Registers the libraries once for every test of the program.
class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { QuarnConversionModelLibrary::initialize(); }
};

// Registered during static initialisation, before any test runs; the pointer is handed to the test
// framework.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

class SectionJobTest : public ::testing::Test {
protected:
    // Writes `text` to a file of this test and returns its path.
    std::string write(const std::string& text) {
        const auto path = folder_ / "input.obj";
        // Every call rewrites the same input.obj in this test's folder.
        std::ofstream{path, std::ios::binary} << text;
        return path.string();
    }

    struct Run {
        int code;
        std::string out;
        std::string err;
    };

    static Run run(const std::vector<std::string>& arguments) {
        std::ostringstream out;
        std::ostringstream err;
        const auto code = tools::run_quarn_section(arguments, out, err);
        return {code, out.str(), err.str()};
    }

    void SetUp() override {
        // Naming the folder after the test keeps tests from sharing files.
        folder_ =
            fs::path{::testing::TempDir()} /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder_);
    }

    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// Malformed input of quarn-section: each row a file text and the start of
// the message after "quarn-section: <path>", the exit code being 1.
TEST_F(SectionJobTest, MalformedFiles) {
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"index past 32 bits", std::string{TRIANGLE} + "f 1 2 4294967299\n",
         ":4: vertex 4294967299 does not exist: the file has 3 vertices"},
        {"index of the invalid value",
         std::string{TRIANGLE} + "f 1 2 4294967296\n",
         ":4: vertex 4294967296 does not exist"},
        {"index beyond 64 bits",
         std::string{TRIANGLE} + "f 1 2 99999999999999999999999\n",
         ":4: vertex 99999999999999999999999 does not exist"},
        {"decimal index", std::string{TRIANGLE} + "f 1.9 2 3\n",
         ":4: expected an index, got \"1.9\""},
        {"index with letters", std::string{TRIANGLE} + "f 1abc 2 3\n",
         ":4: expected an index, got \"1abc\""},
        {"index 0", std::string{TRIANGLE} + "f 0 1 2\n",
         ":4: vertex index 0: indices count from 1"},
        {"relative index", std::string{TRIANGLE} + "f -1 1 2\n",
         ":4: relative index \"-1\" is not supported"},
        {"trailing slash", std::string{TRIANGLE} + "f 1 2/1/ 3\n",
         ":4: expected an index, got \"2/1/\""},
        {"line of one vertex", std::string{TRIANGLE} + "f 1 2 3\nl 1\n",
         ":5: a line needs at least 2 vertices, got 1"},
        {"line edge no polygon has",
         "v 0 0\nv 1 0\nv 1 1\nv 0 1\nf 1 2 3 4\nl 1 3\n",
         ":6: no polygon edge joins vertices 1 and 3"},
        {"line edge on one vertex", std::string{TRIANGLE} + "f 1 2 3\nl 2 2\n",
         ":5: no polygon edge joins vertices 2 and 2"},
        {"corner out of range", std::string{TRIANGLE} + "f 1 2 3\np 9\n",
         ":5: vertex 9 does not exist: the file has 3 vertices"},
        {"empty corner statement", std::string{TRIANGLE} + "f 1 2 3\np\n",
         ":5: a \"p\" statement needs at least one vertex"},
        {"polygon of two vertices", std::string{TRIANGLE} + "f 1 2\n",
         ":4: a polygon has 3 to 255 vertices, got 2"},
        {"one coordinate", "v 1\n",
         ":1: a vertex has 2 or 3 coordinates, got 1"},
        {"NaN coordinate", "v 1 nan\n",
         ":1: coordinate \"nan\" is not a finite number"},
        {"huge coordinate", "v 1e999 0\n",
         ":1: coordinate \"1e999\" is out of range"},
        {"coordinate with letters", "v 1 2x\n",
         ":1: expected a coordinate, got \"2x\""},
        {"unknown statement", std::string{TRIANGLE} + "F 1 2 3\n",
         ":4: unknown statement \"F\""},
        {"empty file", "", ": no polygon: the file holds no \"f\" statement"},
        {"comments only", "# a\n  # b\n\n",
         ": no polygon: the file holds no \"f\" statement"},
        // The library numbers from 0 and names polygon 32; the tool names
        // the 33rd polygon, on line 61, with the file's vertex numbers.
        {"polygon that cannot be cut, line to split",
         grid_text() + "f 27 27 28\nl 7 13\n",
         ":61: polygon 33 (vertices 27 27 28) cannot be cut into triangles"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto path = write(test.text);
        const auto result = run({path});
        EXPECT_EQ(result.code, 1);
        // Each message must start the error output right after the tool name and path.
        EXPECT_EQ(result.err.rfind("quarn-section: " + path + test.message, 0),
                  0u)
            << result.err;
    }
}

TEST_F(SectionJobTest, MissingOrUnreadableFileAndUsage) {
    // A path inside the existing test folder, so only the file itself is missing.
    const auto missing = (folder_ / "missing.obj").string();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        std::string message;
    } cases[] = {
        {"directory",
         {folder_.string()},
         1,
         "quarn-section: " + folder_.string() + ": is a directory"},
        {"missing file",
         {missing},
         1,
         "quarn-section: " + missing + ": cannot be opened"},
        {"no argument", {}, 2, "usage: quarn-section <mesh.obj>"},
        {"two arguments",
         {missing, missing},
         2,
         "usage: quarn-section <mesh.obj>"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto result = run(test.arguments);
        EXPECT_EQ(result.code, test.code);
        EXPECT_EQ(result.err.rfind(test.message, 0), 0u) << result.err;
        // All these cases fail before the input line is printed, so out stays empty.
        EXPECT_TRUE(result.out.empty());
    }
}

TEST_F(SectionJobTest, SampleFileConverts) {
    // Only the start of the output and the presence of a surface line are checked.
    const auto result = run({QUARN_DATA_DIR "/section.obj"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.err.empty());
    EXPECT_EQ(result.out.rfind("input: ", 0), 0u);
    EXPECT_NE(result.out.find("surface 0: "), std::string::npos);
}

TEST(ObjReader, ReadsEveryFormOfTheSubset) {
    // The text uses a dropped z, a '+' sign, a "\r\n" ending, a trailing comment, an ignored "vt",
    // all three slash forms, a leading tab, a chain along the shared diagonal and a corner
    // statement.
    std::istringstream text{"# two triangles\n"
                            "v 0 0 5\n"
                            "v +1 0\r\n"
                            "v 1 1\n"
                            "v 0 1 # upper left\n"
                            "vt 0 0\n"
                            "f 1/1/1 2//2 3/3\n"
                            "\tf 1 3 4\n"
                            "l 1 3\n"
                            "p 2 4\n"};
    const auto input = tools::read_obj(text, "text");
    ASSERT_EQ(input.mesh->nb_vertices(), 4u);
    EXPECT_EQ(input.mesh->point(1), Point<2>({1, 0}));
    ASSERT_EQ(input.mesh->nb_polygons(), 2u);
    EXPECT_EQ(input.mesh->polygon_vertices(0), (PolygonVertices{0, 1, 2}));
    EXPECT_EQ(input.polygon_lines, (std::vector<std::size_t>{7, 8}));
    // The triangles share written vertices 1 and 3, so they are adjacent across that side.
    EXPECT_EQ(input.mesh->polygon_adjacent({0, 2}), 1u);
    ASSERT_EQ(input.line_edges.size(), 1u);
    const auto& ends = input.mesh->edges().edge_vertices(input.line_edges[0]);
    // The edge's ends may be stored in either order, so the test compares their minimum and
    // maximum.
    EXPECT_EQ(std::min(ends[0], ends[1]), 0u);
    EXPECT_EQ(std::max(ends[0], ends[1]), 2u);
    // "p 2 4" becomes the 0-based vertices 1 and 3.
    EXPECT_EQ(input.corner_vertices, (std::vector<index_t>{1, 3}));
}
} // namespace
} // namespace quarn
