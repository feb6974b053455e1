/*
 * Defines keys that name one vertex or one element of a component mesh by the component uuid and
 * an index. Both types compare by value, order by component and then by index, and feed Abseil
 * hashing through AbslHashValue. The DenseKey specialisations expose the uuid as group and the
 * index as position, and rebuild a key from the two. Containers that check DenseKey can use this
 * to store these keys by group and position.
 */
#pragma once

#include <utility>

#include <quarn/basic/detail/dense_key.h>
#include <quarn/basic/index.h>
#include <quarn/basic/uuid.h>

namespace quarn {
// A vertex of the mesh of the component identified by `component_id`.
struct MeshVertex {
    // A default key holds a default uuid and the index NO_ID.
    MeshVertex() = default;
    MeshVertex(const uuid& component, index_t mesh_vertex)
        : component_id(component), vertex(mesh_vertex) {}

    friend bool operator==(const MeshVertex& a, const MeshVertex& b) {
        return a.vertex == b.vertex && a.component_id == b.component_id;
    }
    friend bool operator!=(const MeshVertex& a, const MeshVertex& b) {
        return !(a == b);
    }
    friend bool operator<(const MeshVertex& a, const MeshVertex& b) {
        // Orders by component first, then by index: (c, 3) < (c, 8), while keys of different
        // components are ordered by uuid whatever their indices.
        return a.component_id != b.component_id
                   ? a.component_id < b.component_id
                   : a.vertex < b.vertex;
    }

    template <typename H>
    friend H AbslHashValue(H h, const MeshVertex& mv) {
        // Component and index are hashed together, so keys equal under operator== hash alike.
        return H::combine(std::move(h), mv.component_id, mv.vertex);
    }

    uuid component_id;
    index_t vertex{NO_ID};
};

// An element of the mesh of the component identified by `component_id`:
// a corner vertex, a line edge, a surface polygon or a block polyhedron.
struct MeshElement {
    MeshElement() = default;
    MeshElement(const uuid& component, index_t mesh_element)
        : component_id(component), element(mesh_element) {}

    friend bool operator==(const MeshElement& a, const MeshElement& b) {
        return a.element == b.element && a.component_id == b.component_id;
    }
    friend bool operator!=(const MeshElement& a, const MeshElement& b) {
        return !(a == b);
    }
    friend bool operator<(const MeshElement& a, const MeshElement& b) {
        // Same ordering as MeshVertex, using the element index.
        return a.component_id != b.component_id
                   ? a.component_id < b.component_id
                   : a.element < b.element;
    }

    template <typename H>
    friend H AbslHashValue(H h, const MeshElement& me) {
        return H::combine(std::move(h), me.component_id, me.element);
    }

    uuid component_id;
    index_t element{NO_ID};
};

namespace detail {
template <>
struct DenseKey<MeshVertex> : std::true_type {
    static const uuid& group(const MeshVertex& key) { return key.component_id; }
    static index_t position(const MeshVertex& key) { return key.vertex; }
    static MeshVertex make(const uuid& component, index_t vertex) {
        return {component, vertex};
    }
};

template <>
struct DenseKey<MeshElement> : std::true_type {
    static const uuid& group(const MeshElement& key) {
        return key.component_id;
    }
    static index_t position(const MeshElement& key) { return key.element; }
    static MeshElement make(const uuid& component, index_t element) {
        return {component, element};
    }
};
} // namespace detail
} // namespace quarn
