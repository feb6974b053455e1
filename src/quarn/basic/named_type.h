#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quarn {
// A string with a meaning of its own: values of different named types
// cannot be mixed up. Construction is explicit.
template <typename Tag>
class NamedType {
public:
    NamedType() = default;
    explicit NamedType(std::string value) : value_(std::move(value)) {}
    explicit NamedType(std::string_view value) : value_(value) {}
    explicit NamedType(const char* value) : value_(value) {}

    // Returns the underlying text.
    const std::string& get() const { return value_; }

    friend bool operator==(const NamedType& a, const NamedType& b) {
        return a.value_ == b.value_;
    }
    friend bool operator!=(const NamedType& a, const NamedType& b) {
        return a.value_ != b.value_;
    }
    friend bool operator<(const NamedType& a, const NamedType& b) {
        return a.value_ < b.value_;
    }

    template <typename H>
    friend H AbslHashValue(H h, const NamedType& named) {
        return H::combine(std::move(h), named.value_);
    }

private:
    std::string value_;
};

// Type name of a model component: "Corner", "Line", "Surface", "Block",
// "ModelBoundary", and the collection type names.
using ComponentType = NamedType<struct ComponentTypeTag>;

// Name of a mesh type, e.g. "TriangulatedSurface3D".
using MeshType = NamedType<struct MeshTypeTag>;

// Key of a mesh implementation, e.g. "OpenQuarnPolygonalSurface3D": the key
// under which mesh and builder factories register it.
using MeshImpl = NamedType<struct MeshImplTag>;
} // namespace quarn

namespace std {
template <typename Tag>
struct hash<quarn::NamedType<Tag>> {
    size_t operator()(const quarn::NamedType<Tag>& named) const noexcept {
        return hash<string>{}(named.get());
    }
};
} // namespace std
