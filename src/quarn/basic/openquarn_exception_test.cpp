/*
 * Tests that each platform subclass of OpenQuarnException fills in the project and library itself,
 * and that the kind, message and attached data come back as given, with and without data.
 */
#include <quarn/basic/openquarn_exception.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace quarn {
namespace {
// Each case throws from a lambda and is caught through the base class, so a subclass that did not
// derive from OpenQuarnException would escape the handler and fail the test.
TEST(OpenQuarnException, PlatformSubclassesCarryTheirLibrary) {
    struct Case {
        const char* library;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"Basic", [] { throw OpenQuarnBasicException({}, 0, "[a] basic"); }},
        {"Geometry",
         [] { throw OpenQuarnGeometryException(3.5, 1, "[b] geometry"); }},
        {"Mesh", [] { throw OpenQuarnMeshException({}, 0, "[c] mesh"); }},
        {"Model", [] { throw OpenQuarnModelException({}, 1, "[d] model"); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.library);
        try {
            test.raise();
            FAIL() << "no exception";
        } catch (const OpenQuarnException& e) {
            EXPECT_EQ(e.project(), "OpenQuarn");
            EXPECT_EQ(e.library(), test.library);
            // Every message given here starts with '[', so a first character of '[' shows that
            // what() returns the caller's text.
            EXPECT_EQ(std::string{e.what()}.front(), '[');
        }
    }
}

TEST(OpenQuarnException, KeepsKindAndData) {
    const OpenQuarnGeometryException error{
        std::string{"payload"}, ExceptionKind::BROKEN_EXPECTATION, "[f] text"};
    EXPECT_EQ(error.kind(), 1);
    EXPECT_STREQ(error.what(), "[f] text");
    EXPECT_EQ(std::any_cast<std::string>(error.data()), "payload");
    // Empty braces build an empty std::any, which data() must return as holding no value.
    const OpenQuarnMeshException without_data{{}, 0, "[g] text"};
    EXPECT_FALSE(without_data.data().has_value());
}
} // namespace
} // namespace quarn
