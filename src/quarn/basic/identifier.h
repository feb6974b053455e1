#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <quarn/basic/uuid.h>

namespace quarn {
// An object identified by a uuid, with an optional name: meshes and model
// components. The identifier is set at creation; changes go through an
// IdentifierBuilder.
class Identifier {
public:
    // Returns the uuid.
    const uuid& id() const { return id_; }

    // Returns the name, empty when none was given.
    std::optional<std::string_view> name() const {
        if (!name_) {
            return std::nullopt;
        }
        return std::string_view{*name_};
    }

protected:
    Identifier() = default;
    ~Identifier() = default;
    Identifier(const Identifier&) = default;
    Identifier& operator=(const Identifier&) = default;
    Identifier(Identifier&&) noexcept = default;
    Identifier& operator=(Identifier&&) noexcept = default;

private:
    friend class IdentifierBuilder;

    uuid id_;
    std::optional<std::string> name_;
};

// Edits the uuid and name of an Identifier.
class IdentifierBuilder {
public:
    explicit IdentifierBuilder(Identifier& identifier)
        : identifier_(identifier) {}

    // Replaces the uuid.
    void set_id(const uuid& id) { identifier_.id_ = id; }

    // Sets the name.
    void set_name(std::string_view name) {
        identifier_.name_ = std::string{name};
    }

    // Removes the name.
    void unset_name() { identifier_.name_.reset(); }

private:
    Identifier& identifier_;
};
} // namespace quarn
