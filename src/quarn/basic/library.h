#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <quarn/basic/basic_export.h>
#include <quarn/basic/singleton.h>

namespace quarn {
// Base of a library's registration object: one instance per process,
// obtained through the singleton registry, whose do_initialize runs once
// per process however many times call_initialize is called.
class QUARN_BASIC_API Library : public Singleton {
public:
    ~Library() override;

    // Runs do_initialize the first time it is called in the process,
    // recording `name`; later calls return at once. Concurrent first calls
    // wait for the one that runs. When do_initialize throws, the exception
    // propagates and the next call tries again.
    void call_initialize(std::string_view name);

    // Tells whether do_initialize has completed.
    bool is_initialized() const;

    // Returns the name given to the first successful call_initialize, empty
    // before.
    const std::string& name() const;

protected:
    Library();

private:
    // Registers what the library provides (factories, sub-libraries).
    virtual void do_initialize() = 0;

    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
