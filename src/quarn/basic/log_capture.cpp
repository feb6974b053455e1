/*
 * Implements LogCapture by installing a sink that appends each logged line to a mutex-guarded
 * vector and by setting the logger threshold; the destructor restores the saved sink and
 * threshold. The public queries work on a copy of the vector taken under the lock, so filtering
 * happens outside it.
 */
#include <quarn/basic/log_capture.h>

#include <mutex>

namespace quarn {
class LogCapture::Impl {
public:
    // The current level is saved before set_level below, so the destructor can put it back.
    explicit Impl(Logger::Level level) : previous_level_(Logger::level()) {
        previous_sink_ = Logger::set_sink(
            [this](Logger::Level line_level, std::string_view message) {
                // Locked because the sink is called from whichever thread logs.
                std::lock_guard<std::mutex> lock{mutex_};
                lines_.push_back({line_level, std::string{message}});
            });
        Logger::set_level(level);
    }

    ~Impl() {
        // Each capture gives back the sink it replaced, so nested captures unwind in reverse
        // order.
        Logger::set_sink(std::move(previous_sink_));
        Logger::set_level(previous_level_);
    }

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock{mutex_};
        // Returns a copy so callers iterate without holding the lock.
        return lines_;
    }

    void clear() {
        std::lock_guard<std::mutex> lock{mutex_};
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Logger::Sink previous_sink_;
    Logger::Level previous_level_;
};

LogCapture::LogCapture(Logger::Level level)
    : impl_(std::make_unique<Impl>(level)) {}

LogCapture::~LogCapture() = default;

std::vector<LogCapture::Line> LogCapture::lines() const {
    return impl_->lines();
}

std::vector<std::string> LogCapture::messages(Logger::Level level) const {
    std::vector<std::string> result;
    for (auto& line : impl_->lines()) {
        if (line.level == level) {
            // The lines are a local copy, so moving the messages out leaves the captured lines
            // intact.
            result.push_back(std::move(line.message));
        }
    }
    return result;
}

bool LogCapture::contains(Logger::Level level, std::string_view text) const {
    for (const auto& line : impl_->lines()) {
        if (line.level == level &&
            line.message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void LogCapture::clear() {
    impl_->clear();
}
} // namespace quarn
