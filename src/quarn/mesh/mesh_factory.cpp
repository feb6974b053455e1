/*
 * Keeps the process-wide tables behind MeshFactory and MeshBuilderFactory: mesh creators by
 * implementation key, the default implementation of each mesh type, and builder creators by key.
 * All three tables sit in one Registry reached through registry() and share one shared mutex.
 * Registrations lock it exclusively and lookups lock it shared, so lookups may overlap each other
 * but never a registration. The create methods copy the creator out under the lock and call it
 * only after the lock is released.
 */
#include <quarn/mesh/mesh_factory.h>

#include <mutex>
#include <shared_mutex>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/singleton.h>
#include <quarn/mesh/vertex_set_builder.h>

namespace {
using quarn::MeshImpl;
using quarn::MeshType;

// Every access in this file locks `mutex` before touching any table.
class Registry : public quarn::Singleton {
public:
    // Mutable so the lookups, which hold the registry by const reference, can still lock it.
    mutable std::shared_mutex mutex;
    absl::flat_hash_map<MeshImpl, quarn::MeshFactory::Creator> meshes;
    absl::flat_hash_map<MeshType, MeshImpl> defaults;
    absl::flat_hash_map<MeshImpl, quarn::MeshBuilderFactory::Creator> builders;
};

Registry& registry() {
    // Resolved once per library: the registry object itself lives in the
    // process-wide singleton registry.
    static auto& instance = quarn::Singleton::instance<Registry>();
    return instance;
}
} // namespace

namespace quarn {
// Both maps use insert_or_assign, so registering a key again replaces its creator. When
// is_default, the type's earlier default is replaced too, so the last default registered for a
// type wins. A registration that is not a default leaves the defaults table as it is.
void MeshFactory::register_mesh(const MeshType& type, const MeshImpl& impl,
                                Creator creator, bool is_default) {
    auto& current = registry();
    std::unique_lock<std::shared_mutex> lock{current.mutex};
    current.meshes.insert_or_assign(impl, creator);
    if (is_default) {
        current.defaults.insert_or_assign(type, impl);
    }
}

bool MeshFactory::has_mesh(const MeshImpl& impl) {
    const auto& current = registry();
    std::shared_lock<std::shared_mutex> lock{current.mutex};
    return current.meshes.contains(impl);
}

// Returns a copy taken under the lock rather than a reference into the map, which a later
// registration could move.
MeshImpl MeshFactory::default_impl(const MeshType& type) {
    const auto& current = registry();
    std::shared_lock<std::shared_mutex> lock{current.mutex};
    const auto it = current.defaults.find(type);
    if (it == current.defaults.end()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[MeshFactory::default_impl] No implementation of mesh "
                   "type ",
                   type.get(), " is registered (is the library initialized?)"));
    }
    return it->second;
}

std::unique_ptr<VertexSet> MeshFactory::create(const MeshImpl& impl) {
    // The creator is read in an inner scope so the shared lock ends before the creator is called;
    // the creator thus never runs with the mutex held.
    Creator creator = nullptr;
    {
        const auto& current = registry();
        std::shared_lock<std::shared_mutex> lock{current.mutex};
        const auto it = current.meshes.find(impl);
        if (it != current.meshes.end()) {
            creator = it->second;
        }
    }
    if (creator == nullptr) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[MeshFactory::create] Unknown mesh implementation key: ",
                   impl.get(), " (is the library initialized?)"));
    }
    return creator();
}

void MeshBuilderFactory::register_builder(const MeshImpl& impl,
                                          Creator creator) {
    auto& current = registry();
    std::unique_lock<std::shared_mutex> lock{current.mutex};
    current.builders.insert_or_assign(impl, creator);
}

std::unique_ptr<VertexSetBuilder> MeshBuilderFactory::create(VertexSet& mesh) {
    // The key is the mesh's own impl_name(), read before any lock is taken.
    const auto impl = mesh.impl_name();
    Creator creator = nullptr;
    {
        const auto& current = registry();
        std::shared_lock<std::shared_mutex> lock{current.mutex};
        const auto it = current.builders.find(impl);
        if (it != current.builders.end()) {
            creator = it->second;
        }
    }
    // The tests match this message verbatim, so its text must not change.
    if (creator == nullptr) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("Cannot create mesh builder with key: ", impl.get()));
    }
    return creator(mesh);
}
} // namespace quarn
