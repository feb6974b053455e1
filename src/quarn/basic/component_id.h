#pragma once

#include <string>
#include <utility>

#include <quarn/basic/named_type.h>
#include <quarn/basic/uuid.h>

namespace quarn {
// Identifies a model component: its type name and its uuid.
class ComponentID {
public:
    ComponentID() = default;
    ComponentID(ComponentType type, const uuid& id)
        : type_(std::move(type)), id_(id) {}

    // Returns the component type name.
    const ComponentType& type() const { return type_; }

    // Returns the component's uuid.
    const uuid& id() const { return id_; }

    // Returns the text form: type name, a blank, the uuid.
    std::string string() const { return type_.get() + " " + id_.string(); }

    friend bool operator==(const ComponentID& a, const ComponentID& b) {
        return a.id_ == b.id_ && a.type_ == b.type_;
    }
    friend bool operator!=(const ComponentID& a, const ComponentID& b) {
        return !(a == b);
    }
    friend bool operator<(const ComponentID& a, const ComponentID& b) {
        return a.id_ != b.id_ ? a.id_ < b.id_ : a.type_ < b.type_;
    }

    template <typename H>
    friend H AbslHashValue(H h, const ComponentID& cid) {
        return H::combine(std::move(h), cid.id_, cid.type_);
    }

private:
    ComponentType type_;
    uuid id_;
};
} // namespace quarn
