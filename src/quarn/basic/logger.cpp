/*
 * Implements the process-wide Logger on top of spdlog. One lazily built state object holds the
 * atomic threshold, a default stderr logger and an optional user sink. log() checks the threshold,
 * takes a shared copy of the sink under a mutex, and calls it outside the lock; when no sink is
 * set it falls back to spdlog.
 */
#include <quarn/basic/logger.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace {
using quarn::Logger;

// Maps each level to the spdlog level of the same name; the return after the switch covers values
// outside the enum.
spdlog::level::level_enum to_spdlog(Logger::Level level) {
    switch (level) {
    case Logger::Level::trace:
        return spdlog::level::trace;
    case Logger::Level::debug:
        return spdlog::level::debug;
    case Logger::Level::info:
        return spdlog::level::info;
    case Logger::Level::warn:
        return spdlog::level::warn;
    case Logger::Level::off:
        return spdlog::level::off;
    }
    return spdlog::level::off;
}

// The logger state lives in one function-local object so that logging works
// during static initialisation of other libraries.
struct State {
    State()
        : default_logger(std::make_shared<spdlog::logger>(
              "quarn",
              std::make_shared<spdlog::sinks::stderr_color_sink_mt>())) {
        // The spdlog logger accepts everything, so only the Logger threshold in is_enabled filters
        // lines.
        default_logger->set_level(spdlog::level::trace);
        // Prints the level name in brackets, then the message, e.g. "[info] count 3".
        default_logger->set_pattern("[%l] %v");
    }

    std::atomic<Logger::Level> level{Logger::Level::info};
    std::shared_ptr<spdlog::logger> default_logger;
    std::mutex sink_mutex;
    // Shared so that a line being written keeps its sink alive while
    // another thread replaces it.
    std::shared_ptr<const Logger::Sink> sink;
};

State& state() {
    // The function-local static is built on first use, and C++11 makes that initialisation
    // thread-safe.
    static State instance;
    return instance;
}
} // namespace

namespace quarn {
void Logger::set_level(Level level) {
    state().level.store(level);
}

Logger::Level Logger::level() {
    return state().level.load();
}

bool Logger::is_enabled(Level level) {
    // off is never enabled although it has the highest value. Other levels pass when at or above
    // the threshold: with info (2), warn (3) passes and debug (1) does not.
    return level != Level::off && level >= state().level.load();
}

void Logger::log(Level level, std::string_view message) {
    if (!is_enabled(level)) {
        return;
    }
    auto& current = state();
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard<std::mutex> lock{current.sink_mutex};
        // The pointer is copied under the lock and called after release, so a sink that logs or
        // replaces the sink does not block on sink_mutex.
        sink = current.sink;
    }
    if (sink) {
        (*sink)(level, message);
        return;
    }
    // Passing the message as the argument of "{}" keeps braces inside it from being read as format
    // fields.
    current.default_logger->log(
        to_spdlog(level), "{}",
        std::string_view{message.data(), message.size()});
}

Logger::Sink Logger::set_sink(Sink sink) {
    auto& current = state();
    std::shared_ptr<const Sink> replacement;
    if (sink) {
        // An empty function becomes a null pointer, which log() reads as use the default logger.
        replacement = std::make_shared<const Sink>(std::move(sink));
    }
    std::lock_guard<std::mutex> lock{current.sink_mutex};
    auto previous = std::exchange(current.sink, std::move(replacement));
    // Returns a copy of the previous function, or an empty Sink when none was set.
    return previous ? *previous : Sink{};
}
} // namespace quarn
