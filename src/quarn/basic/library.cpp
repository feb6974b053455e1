/*
 * Holds a Library's once-only state in Impl. call_once runs do_initialize, then records the name
 * and sets the flag, so is_initialized turns true only after a run that did not throw.
 */
#include <quarn/basic/library.h>

#include <atomic>
#include <mutex>

#include <quarn/basic/logger.h>

namespace quarn {
class Library::Impl {
public:
    std::once_flag once;
    std::atomic<bool> initialized{false};
    std::string name;
};

Library::Library() : impl_(std::make_unique<Impl>()) {}

Library::~Library() = default;

void Library::call_initialize(std::string_view name) {
    std::call_once(impl_->once, [this, name] {
        Logger::log_debug("Initializing library ", name);
        do_initialize();
        // A throw from do_initialize skips these steps and lets call_once run again on the next
        // call.
        impl_->name = std::string{name};
        impl_->initialized.store(true);
    });
}

bool Library::is_initialized() const {
    return impl_->initialized.load();
}

const std::string& Library::name() const {
    return impl_->name;
}
} // namespace quarn
