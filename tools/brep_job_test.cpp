/*
 * Tests the quarn-brep job end to end. run() calls run_quarn_brep with captured streams and
 * returns the exit status and both outputs. The tests look for expected substrings in the summary,
 * check the message prefixes thrown by read_obj_meshes, and check the usage and missing-file exit
 * codes.
 */
#include "brep_job.h"

#include <sstream>

#include <gtest/gtest.h>

#include <quarn/conversion/common/quarn_conversion_model_library.h>

namespace quarn {
namespace tools {
namespace {
// One run of the job: its exit code and everything it wrote on each stream.
struct Run {
    int status;
    std::string out;
    std::string err;
};

Run run(const std::vector<std::string>& arguments) {
    // The library is initialised on every call, so each test can call run without any shared
    // setup.
    QuarnConversionModelLibrary::initialize();
    std::ostringstream out;
    std::ostringstream err;
    const auto status = run_quarn_brep(arguments, out, err);
    return {status, out.str(), err.str()};
}

TEST(QuarnBRep, SampleGivesTwoBlocksSharingAFace) {
    const auto result = run({QUARN_DATA_DIR "/two_boxes.obj"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto& out = result.out;
    EXPECT_NE(out.find("input: 0 point sets, 0 curves, 11 surfaces"),
              std::string::npos);
    EXPECT_NE(out.find("BRep: 12 corners, 20 lines, 11 surfaces, 2 blocks, 1 "
                       "model boundaries"),
              std::string::npos)
        << out;
    // The shared face bounds both blocks.
    std::size_t shared = 0;
    // Each search restarts one character past the previous hit. On the last line, end can be npos,
    // and substr then takes the rest of the text.
    for (auto at = out.find("bounded by"); at != std::string::npos;
         at = out.find("bounded by", at + 1)) {
        const auto end = out.find('\n', at);
        // The comparison yields a bool, so each line naming the face adds exactly 0 or 1.
        shared +=
            out.substr(at, end - at).find("'shared_x1'") != std::string::npos;
    }
    EXPECT_EQ(shared, 2u);
    // Corners and lines are all added, while the 11 surfaces come through unchanged.
    EXPECT_NE(out.find("mappings (added / unchanged / removed): Corner 12/0/0; "
                       "Line 20/0/0; Surface 0/11/0;"),
              std::string::npos)
        << out;
}

TEST(QuarnBRep, BadInputIsReported) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases{
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "in:3: index '3'"},
        {"v 0 0 nan\n", "in:1: a coordinate is not finite"},
        {"v 0 0 0x\n", "in:1: a vertex has three numbers"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\nl 1 2\n",
         "in:4: object 'a' mixes polygons, chains and points"},
        {"v 0 0 0\n", "in: no mesh"},
        {"v 0 0 0\nw 1\n", "in:2: unknown statement 'w'"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "in:3: a polygon has 3 to 255"},
    };
    // rfind(message, 0) only tries position 0, so it returns 0 exactly when message is a prefix of
    // the error text.
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        std::istringstream stream{text};
        try {
            read_obj_meshes(stream, "in");
            // Reached only when read_obj_meshes returns normally, which counts as a failure for
            // every case.
            ADD_FAILURE() << "no error";
        } catch (const ObjMeshesError& error) {
            EXPECT_EQ(std::string{error.what()}.rfind(message, 0), 0u)
                << error.what();
        }
    }
    // No argument is a usage error (code 2); a path that cannot be opened gives code 1 with the
    // reason on err.
    EXPECT_EQ(run({}).status, 2);
    const auto missing = run({"/nonexistent/meshes.obj"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot be opened"), std::string::npos);
}
} // namespace
} // namespace tools
} // namespace quarn
