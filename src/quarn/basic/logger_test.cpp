/*
 * Tests Logger through LogCapture: threshold filtering, concatenation of message pieces, nested
 * captures restoring the threshold, and the off level.
 */
#include <quarn/basic/logger.h>

#include <gtest/gtest.h>

#include <quarn/basic/log_capture.h>

namespace quarn {
namespace {

TEST(Logger, CaptureSeesLinesAtOrAboveItsLevel) {
    LogCapture capture{Logger::Level::info};
    // Debug is below the info threshold, so this line is dropped and only two lines are captured.
    Logger::log_debug("hidden");
    Logger::log_info("count ", 3);
    // Pieces are joined with no separators, and 1.5 renders as "1.5".
    Logger::log_warn("moved vertex ", 7, " to ", 1.5);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, Logger::Level::info);
    EXPECT_EQ(lines[0].message, "count 3");
    EXPECT_TRUE(capture.contains(Logger::Level::warn, "moved vertex 7 to 1.5"));
    EXPECT_FALSE(capture.contains(Logger::Level::debug, "hidden"));
    capture.clear();
    EXPECT_TRUE(capture.lines().empty());
}

TEST(Logger, CaptureRestoresThePreviousState) {
    const auto before = Logger::level();
    {
        LogCapture outer{Logger::Level::warn};
        {
            // The inner capture replaces the outer's sink and threshold; leaving the block brings
            // back warn and the outer sink.
            LogCapture inner{Logger::Level::trace};
            Logger::log_trace("inner");
            EXPECT_EQ(inner.messages(Logger::Level::trace),
                      std::vector<std::string>{"inner"});
        }
        // The threshold is warn again, so this trace line is dropped and only "outer" is captured.
        Logger::log_trace("dropped");
        Logger::log_warn("outer");
        EXPECT_EQ(outer.lines().size(), 1u);
        EXPECT_EQ(outer.messages(Logger::Level::warn),
                  std::vector<std::string>{"outer"});
    }
    EXPECT_EQ(Logger::level(), before);
}

TEST(Logger, OffDisablesEveryLevel) {
    LogCapture capture{Logger::Level::off};
    Logger::log_warn("nothing");
    // off disables even warn, the highest real level.
    EXPECT_FALSE(Logger::is_enabled(Logger::Level::warn));
    EXPECT_TRUE(capture.lines().empty());
}
} // namespace
} // namespace quarn
