#include <quarn/basic/singleton.h>

#include <mutex>
#include <string>

#include <absl/container/flat_hash_map.h>

namespace {
struct Registry {
    // Recursive: a singleton's constructor may ask for another one.
    std::recursive_mutex mutex;
    // Keyed by the type's mangled name rather than its type_info address,
    // which may differ between shared libraries.
    absl::flat_hash_map<std::string, std::unique_ptr<quarn::Singleton>>
        instances;
};

Registry& registry() {
    // Never destroyed: singletons may be used during static destruction of
    // other libraries.
    static auto* instance = new Registry;
    return *instance;
}
} // namespace

namespace quarn {
Singleton::Singleton() = default;

Singleton::~Singleton() = default;

Singleton& Singleton::instance(const std::type_info& type, Creator creator) {
    auto& current = registry();
    std::lock_guard<std::recursive_mutex> lock{current.mutex};
    const std::string key{type.name()};
    if (const auto it = current.instances.find(key);
        it != current.instances.end()) {
        return *it->second;
    }
    auto created = creator();
    auto& result = *created;
    current.instances.emplace(key, std::move(created));
    return result;
}
} // namespace quarn
