#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <quarn/basic/basic_export.h>
#include <quarn/basic/logger.h>

namespace quarn {
// Collects the lines logged while it exists instead of writing them, and
// sets the threshold to `level` meanwhile; restores the previous sink and
// threshold when destroyed. Meant for tests that check what was logged.
// Captures do not nest across threads: create one at a time.
class QUARN_BASIC_API LogCapture {
public:
    struct Line {
        Logger::Level level;
        std::string message;
    };

    explicit LogCapture(Logger::Level level = Logger::Level::trace);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns the lines captured so far, in logging order.
    std::vector<Line> lines() const;

    // Returns the captured messages of `level`, in logging order.
    std::vector<std::string> messages(Logger::Level level) const;

    // Tells whether a captured line of `level` contains `text`.
    bool contains(Logger::Level level, std::string_view text) const;

    // Forgets the lines captured so far.
    void clear();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
