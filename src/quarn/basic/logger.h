#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <quarn/basic/basic_export.h>
#include <quarn/basic/concat.h>

namespace quarn {
// Process-wide logger of the platform and the libraries built on it. Each
// call writes one line; calls are thread-safe. Messages are concatenations
// of their pieces (see concat); nothing is built when
// the level is disabled. By default lines go to the standard error stream
// and the threshold is info.
class QUARN_BASIC_API Logger {
public:
    enum class Level { trace = 0, debug = 1, info = 2, warn = 3, off = 4 };

    // Receives every line at or above the threshold.
    using Sink = std::function<void(Level, std::string_view)>;

    // Sets the threshold: lines below it are dropped.
    static void set_level(Level level);

    // Returns the threshold.
    static Level level();

    // Tells whether lines of `level` are written.
    static bool is_enabled(Level level);

    // Writes one line at `level`.
    static void log(Level level, std::string_view message);

    // Sends the lines to `sink` instead of the standard error stream; an
    // empty sink restores the standard error stream. Returns the sink in
    // place before.
    static Sink set_sink(Sink sink);

    template <typename... Args>
    static void log_trace(const Args&... args) {
        log_pieces(Level::trace, args...);
    }
    template <typename... Args>
    static void log_debug(const Args&... args) {
        log_pieces(Level::debug, args...);
    }
    template <typename... Args>
    static void log_info(const Args&... args) {
        log_pieces(Level::info, args...);
    }
    template <typename... Args>
    static void log_warn(const Args&... args) {
        log_pieces(Level::warn, args...);
    }

private:
    template <typename... Args>
    static void log_pieces(Level level, const Args&... args) {
        if (is_enabled(level)) {
            log(level, concat(args...));
        }
    }
};
} // namespace quarn
