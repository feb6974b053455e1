#pragma once

#include <string>
#include <utility>

#include <quarn/basic/component_id.h>
#include <quarn/basic/index.h>

namespace quarn {
// A vertex of a component's mesh ("cmv" in messages).
struct ComponentMeshVertex {
    ComponentMeshVertex() = default;
    ComponentMeshVertex(ComponentID component, index_t mesh_vertex)
        : component_id(std::move(component)), vertex(mesh_vertex) {}

    // Returns the text form: type name, a blank, the uuid, a blank, the
    // vertex index in decimal.
    std::string string() const {
        return component_id.string() + " " + std::to_string(vertex);
    }

    friend bool operator==(const ComponentMeshVertex& a,
                           const ComponentMeshVertex& b) {
        return a.vertex == b.vertex && a.component_id == b.component_id;
    }
    friend bool operator!=(const ComponentMeshVertex& a,
                           const ComponentMeshVertex& b) {
        return !(a == b);
    }
    friend bool operator<(const ComponentMeshVertex& a,
                          const ComponentMeshVertex& b) {
        return a.component_id != b.component_id
                   ? a.component_id < b.component_id
                   : a.vertex < b.vertex;
    }

    template <typename H>
    friend H AbslHashValue(H h, const ComponentMeshVertex& cmv) {
        return H::combine(std::move(h), cmv.component_id, cmv.vertex);
    }

    ComponentID component_id;
    index_t vertex{NO_ID};
};
} // namespace quarn
