#pragma once

#include <memory>

#include <quarn/basic/concat.h>
#include <quarn/basic/named_type.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/mesh_export.h>
#include <quarn/mesh/vertex_set.h>

namespace quarn {
// Process-wide registry of mesh implementations: each is registered under
// its key with the mesh type it implements; one implementation per type is
// the type's default. Registration happens when the mesh library is
// initialised. Lookups may run concurrently.
class QUARN_MESH_API MeshFactory {
public:
    using Creator = std::unique_ptr<VertexSet> (*)();

    // Registers the implementation `impl` of mesh type `type`; when
    // `is_default`, it becomes the type's default. Registering a key again
    // replaces its creator.
    static void register_mesh(const MeshType& type, const MeshImpl& impl,
                              Creator creator, bool is_default);

    // Tells whether `impl` is registered.
    static bool has_mesh(const MeshImpl& impl);

    // Returns the default implementation of `type`. Throws
    // OpenQuarnMeshException (kind 0) when the type has none (unknown type,
    // or the library is not initialised).
    static MeshImpl default_impl(const MeshType& type);

    // Returns a new empty mesh of implementation `impl`. Throws
    // OpenQuarnMeshException (kind 0) when `impl` is not registered.
    static std::unique_ptr<VertexSet> create(const MeshImpl& impl);

    // Returns a new empty mesh of implementation `impl` as a Mesh. Throws
    // OpenQuarnMeshException (kind 0) when `impl` is not registered or is
    // not a Mesh.
    template <typename Mesh>
    static std::unique_ptr<Mesh> create_mesh(const MeshImpl& impl) {
        auto mesh = create(impl);
        if (auto* typed = dynamic_cast<Mesh*>(mesh.get())) {
            mesh.release();
            return std::unique_ptr<Mesh>{typed};
        }
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[MeshFactory::create_mesh] The implementation ", impl.get(),
                   " is a ", mesh->type_name().get(),
                   ", not the requested mesh type"));
    }
};

class VertexSetBuilder;

// Process-wide registry of mesh builders, by mesh implementation key.
// Lookups may run concurrently.
class QUARN_MESH_API MeshBuilderFactory {
public:
    using Creator = std::unique_ptr<VertexSetBuilder> (*)(VertexSet&);

    // Registers the builder creator of implementation `impl`.
    static void register_builder(const MeshImpl& impl, Creator creator);

    // Returns a builder for `mesh`, chosen by its impl_name(). Throws
    // OpenQuarnMeshException (kind 0) "Cannot create mesh builder with key:
    // <key>" when none is registered.
    static std::unique_ptr<VertexSetBuilder> create(VertexSet& mesh);

    // Returns a builder for `mesh` as a Builder. Throws like create(), and
    // when the registered builder is not a Builder.
    template <typename Builder>
    static std::unique_ptr<Builder> create_builder(VertexSet& mesh) {
        auto builder = create(mesh);
        if (auto* typed = dynamic_cast<Builder*>(builder.get())) {
            builder.release();
            return std::unique_ptr<Builder>{typed};
        }
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[MeshBuilderFactory::create_builder] The builder of ",
                   mesh.impl_name().get(),
                   " is not of the requested builder type"));
    }
};
} // namespace quarn
