#pragma once

#include <memory>

#include <quarn/basic/identifier.h>
#include <quarn/basic/index.h>
#include <quarn/basic/named_type.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
// Base of every mesh: an identified set of vertices numbered from 0, with
// their attributes. The vertex count is the vertex attribute manager's
// element count.
//
// Attribute managers are reachable for writing from a const mesh: callers
// that only read the geometry may still create and fill attributes.
class QUARN_MESH_API VertexSet : public Identifier {
public:
    virtual ~VertexSet();
    VertexSet(const VertexSet&) = delete;
    VertexSet& operator=(const VertexSet&) = delete;

    // Returns the number of vertices.
    index_t nb_vertices() const { return vertex_attributes_.nb_elements(); }

    // Returns the manager of the vertex attributes.
    AttributeManager& vertex_attribute_manager() const {
        return vertex_attributes_;
    }

    // Returns the mesh type name, e.g. "TriangulatedSurface3D".
    virtual MeshType type_name() const = 0;

    // Returns the key of this mesh's implementation, e.g.
    // "OpenQuarnTriangulatedSurface3D".
    virtual MeshImpl impl_name() const = 0;

    // Throws OpenQuarnMeshException (kind 0) naming `operation` unless
    // `vertex` is a vertex of this mesh.
    void check_vertex(index_t vertex, const char* operation) const;

    // Returns a deep copy of the same implementation: identifier,
    // vertices, elements with the same numbering, adjacency, enabled
    // element lists and all attributes. Each mesh kind offers a typed
    // clone() on top of it.
    virtual std::unique_ptr<VertexSet> clone_vertex_set() const = 0;

protected:
    VertexSet();

    // Copies the identifier and the vertex attributes of `other`, for
    // clones.
    void copy_vertex_set(const VertexSet& other);

private:
    friend class VertexSetBuilder;

    // Appends `count` vertices to the per-vertex storage of the mesh kind;
    // the attribute manager is already resized. Kinds with per-vertex data
    // (points, incidences) extend it.
    virtual void on_vertices_created(index_t count);

    // Deletes the vertices flagged in `to_delete` from the per-vertex
    // storage of the mesh kind and renumbers the vertex references of its
    // elements with `old2new`; only vertices that no element uses are ever
    // deleted. The attribute manager is already compacted.
    virtual void on_vertices_deleted(const std::vector<bool>& to_delete,
                                     const std::vector<index_t>& old2new);

    // Tells whether `vertex` may be deleted by delete_isolated_vertices:
    // no element uses it. Kinds without elements (point sets) keep every
    // vertex.
    virtual bool is_vertex_isolated(index_t vertex) const;

    mutable AttributeManager vertex_attributes_;
};
} // namespace quarn
