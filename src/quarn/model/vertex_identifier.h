#pragma once

#include <memory>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/component_mesh_vertex.h>
#include <quarn/basic/index.h>
#include <quarn/model/component_mesh_vertices.h>
#include <quarn/model/model_export.h>

namespace quarn {
// The unique vertices of a model: each stands for one place shared by the
// vertices of several component meshes. Unique vertices are numbered from
// 0; the component mesh vertices of one are listed in registration order.
class QUARN_MODEL_API VertexIdentifier {
public:
    VertexIdentifier();
    ~VertexIdentifier();
    VertexIdentifier(VertexIdentifier&&) noexcept;
    VertexIdentifier& operator=(VertexIdentifier&&) noexcept;

    // Returns the number of unique vertices.
    index_t nb_unique_vertices() const;

    // Returns the component mesh vertices registered on `unique_vertex`,
    // in registration order (a re-keyed vertex keeps its place), valid
    // until the next registration change. Throws OpenQuarnModelException
    // (kind 0) when out of range. O(1).
    ComponentMeshVertices component_mesh_vertices(index_t unique_vertex) const;

    // Returns the vertices of `component`'s mesh registered on
    // `unique_vertex`, in registration order.
    std::vector<index_t> component_mesh_vertices(index_t unique_vertex,
                                                 const uuid& component) const;

    // Returns the unique vertex of a component mesh vertex, NO_ID when it
    // has none.
    index_t unique_vertex(const ComponentMeshVertex& vertex) const;

    // Tells whether a vertex of a component of type `type` is registered
    // on `unique_vertex`.
    bool has_component_mesh_vertices(index_t unique_vertex,
                                     const ComponentType& type) const;

    // Returns, for each vertex of `component`'s mesh up to the highest
    // registered one, its unique vertex or NO_ID.
    std::vector<index_t> unique_vertices(const uuid& component) const;

private:
    friend class VertexIdentifierBuilder;

    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Edits a VertexIdentifier; reached through the model builders.
class QUARN_MODEL_API VertexIdentifierBuilder {
public:
    explicit VertexIdentifierBuilder(VertexIdentifier& identifier);

    // Appends `count` unique vertices without registrations and returns the
    // index of the first one.
    index_t create_unique_vertices(index_t count);

    // Appends one unique vertex and returns its index.
    index_t create_unique_vertex();

    // Registers `vertex` on `unique_vertex`, moving it when it was on
    // another one (it is appended to the new list, never duplicated).
    // Throws OpenQuarnModelException (kind 0) when `unique_vertex` is out
    // of range.
    void set_unique_vertex(const ComponentMeshVertex& vertex,
                           index_t unique_vertex);

    // Registers the mesh vertices of several components at once, as
    // set_unique_vertex would in component order, then vertex order:
    // vertex v of components[c] goes on unique_vertices[first_entries[c] +
    // v], for first_entries[c] + v below first_entries[c + 1]; NO_ID leaves
    // the vertex out. Lists outgrowing their inline room get it at once,
    // in unique vertex order. Throws OpenQuarnModelException (kind 0),
    // before any change, when `first_entries` does not split
    // `unique_vertices` into one range per component, a unique vertex is
    // out of range, or a component appears twice or already has a
    // registered vertex.
    void set_unique_vertices(absl::Span<const ComponentID> components,
                             absl::Span<const index_t> first_entries,
                             absl::Span<const index_t> unique_vertices);

    // Removes the registration of `vertex`, if any.
    void unset_unique_vertex(const ComponentMeshVertex& vertex);

    // Re-registers the mesh vertices of `component` after its mesh was
    // renumbered: vertex v becomes old2new[v] on the same unique vertex
    // and at the same place of its list; NO_ID drops the registration.
    // Works from a snapshot, so permutations are safe. Throws
    // OpenQuarnModelException (kind 0) when two registered vertices map to
    // one new index or a registered vertex has no entry.
    void update_unique_vertices(const ComponentID& component,
                                const std::vector<index_t>& old2new);

    // Removes the unique vertices without registration; the others keep
    // their relative order. Returns, for every old unique vertex, its new
    // index or NO_ID.
    std::vector<index_t> delete_isolated_vertices();

    // Removes every registration of `component`'s mesh vertices.
    void unregister_component(const uuid& component);

    // Replaces the content by a copy of `other`.
    void copy_identifier(const VertexIdentifier& other);

private:
    VertexIdentifier& identifier_;
};
} // namespace quarn
