#pragma once

#include <memory>
#include <typeinfo>

#include <quarn/basic/basic_export.h>

namespace quarn {
// Base of the process-wide objects held by the singleton registry. The
// registry is shared by every library of the process, so one type has one
// instance whichever shared library asks for it.
class QUARN_BASIC_API Singleton {
public:
    virtual ~Singleton();
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // Returns the instance of T, creating and registering it on first use.
    // Lookup and creation happen under the registry's lock; T's constructor
    // may itself ask for other singletons. T derives from Singleton and is
    // default-constructible by Singleton (make it a friend when the
    // constructor is private).
    template <typename T>
    static T& instance() {
        return static_cast<T&>(instance(typeid(T), &create<T>));
    }

protected:
    Singleton();

private:
    using Creator = std::unique_ptr<Singleton> (*)();

    template <typename T>
    static std::unique_ptr<Singleton> create() {
        return std::unique_ptr<Singleton>{new T};
    }

    static Singleton& instance(const std::type_info& type, Creator creator);
};
} // namespace quarn
