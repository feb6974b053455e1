#pragma once

#include <memory>
#include <utility>

#include <quarn/basic/component_id.h>
#include <quarn/basic/identifier.h>
#include <quarn/basic/index.h>
#include <quarn/basic/named_type.h>
#include <quarn/model/model_export.h>

namespace quarn {
namespace detail {
template <typename Component>
class ComponentStore;
} // namespace detail

// Base of every model component: an identifier, an active flag (true for
// a new component) and a component type name.
template <index_t dimension>
class QUARN_MODEL_API Component : public Identifier {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Returns the component type name ("Corner", "Line", ...).
    virtual ComponentType component_type() const = 0;

    // Returns the type name and uuid together.
    ComponentID component_id() const { return {component_type(), id()}; }

    // Tells whether the component is active.
    bool is_active() const { return active_; }

protected:
    explicit Component(const uuid& id) { IdentifierBuilder{*this}.set_id(id); }

private:
    template <typename>
    friend class detail::ComponentStore;

    bool active_{true};
};

// A component that owns a mesh of type Mesh.
template <index_t dimension, typename Mesh>
class QUARN_MODEL_API MeshComponent : public Component<dimension> {
public:
    // Returns the component's mesh.
    const Mesh& mesh() const { return *mesh_; }

    // Returns the component's mesh for edition (through a mesh builder).
    Mesh& modifiable_mesh() { return *mesh_; }

    // Returns the implementation key of the mesh.
    MeshImpl mesh_type() const { return mesh_->impl_name(); }

protected:
    MeshComponent(const uuid& id, std::unique_ptr<Mesh> mesh)
        : Component<dimension>(id), mesh_(std::move(mesh)) {}

private:
    template <typename>
    friend class detail::ComponentStore;

    std::unique_ptr<Mesh> mesh_;
};
} // namespace quarn
