#pragma once

#include <string_view>
#include <vector>

#include <quarn/basic/identifier.h>
#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
class VertexSet;

// Base of every mesh builder: vertex creation and deletion, identifier
// edits. Builders are plain mesh editors: they know nothing of models.
class QUARN_MESH_API VertexSetBuilder {
public:
    virtual ~VertexSetBuilder();
    VertexSetBuilder(const VertexSetBuilder&) = delete;
    VertexSetBuilder& operator=(const VertexSetBuilder&) = delete;

    // Appends one vertex (default attribute values) and returns its index.
    index_t create_vertex();

    // Appends `count` vertices and returns the index of the first one.
    index_t create_vertices(index_t count);

    // Deletes the vertices that no element uses; the others keep their
    // relative order. Returns, for every old vertex, its new index or
    // NO_ID.
    std::vector<index_t> delete_isolated_vertices();

    // Replaces the mesh uuid.
    void set_id(const uuid& id);

    // Sets the mesh name.
    void set_name(std::string_view name);

protected:
    explicit VertexSetBuilder(VertexSet& mesh);

    // Deletes the flagged vertices from the attributes and the mesh kind's
    // storage and returns the old-to-new table. Throws
    // OpenQuarnMeshException (kind 0) when the flag count is not the vertex
    // count. Callers make sure no element uses a flagged vertex.
    std::vector<index_t> remove_vertices(const std::vector<bool>& to_delete);

    // Moves the vertex attribute values of vertex i to old2new[i], a
    // permutation the caller has checked; the mesh kind moves the rest.
    void permute_vertex_attributes(const std::vector<index_t>& old2new);

private:
    VertexSet& mesh_;
};
} // namespace quarn
