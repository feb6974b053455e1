#pragma once

#include <quarn/model/component.h>

namespace quarn {
// A named group of corners, its items.
template <index_t dimension>
class CornerCollection final : public Component<dimension> {
public:
    explicit CornerCollection(const uuid& id) : Component<dimension>(id) {}

    // Returns "CornerCollection".
    static ComponentType component_type_static() {
        return ComponentType{"CornerCollection"};
    }

    ComponentType component_type() const override {
        return component_type_static();
    }
};

// A named group of lines, its items.
template <index_t dimension>
class LineCollection final : public Component<dimension> {
public:
    explicit LineCollection(const uuid& id) : Component<dimension>(id) {}

    // Returns "LineCollection".
    static ComponentType component_type_static() {
        return ComponentType{"LineCollection"};
    }

    ComponentType component_type() const override {
        return component_type_static();
    }
};

// A named group of surfaces, its items.
template <index_t dimension>
class SurfaceCollection final : public Component<dimension> {
public:
    explicit SurfaceCollection(const uuid& id) : Component<dimension>(id) {}

    // Returns "SurfaceCollection".
    static ComponentType component_type_static() {
        return ComponentType{"SurfaceCollection"};
    }

    ComponentType component_type() const override {
        return component_type_static();
    }
};
} // namespace quarn
