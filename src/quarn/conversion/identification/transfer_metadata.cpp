/*
 * Copies names and active flags from replaced corners, lines or surfaces onto the component
 * replacing them. One generic helper holds the rule. Each public function only passes it three
 * lambdas: one reads an old component and two write the new one through the builder. The distinct
 * names are joined with "_" in the order they are first met, and the new component is active only
 * if every old one is.
 */
#include <quarn/conversion/identification/transfer_metadata.h>

#include <string>

#include <quarn/basic/linked_hash_set.h>

namespace quarn {
namespace internal {
namespace {
// One rule for every component type: `component(id)` reads an old
// component, `set_name` and `set_active` edit the new one.
template <typename Get, typename SetName, typename SetActive>
void transfer_metadata(absl::Span<const uuid> old_components, Get component,
                       SetName set_name, SetActive set_active) {
    // Keeps the first-seen order and drops repeats, so the names f1, f1, f2 give "f1_f2".
    LinkedHashSet<std::string> names;
    // Starts true, so an empty list of old components sets the new one active.
    bool active = true;
    for (const auto& id : old_components) {
        const auto& old = component(id);
        // An unnamed old component adds nothing.
        if (const auto name = old.name()) {
            names.insert(std::string{*name});
        }
        // Once one old component is inactive, the flag stays false.
        active = active && old.is_active();
    }
    // With no name at all, set_name is never called, so the new component keeps any name it had.
    if (!names.empty()) {
        std::string joined;
        for (const auto& name : names) {
            // Each name is followed by '_'. The last '_' is dropped below, so "a_b_" becomes
            // "a_b". Here joined is never empty, because names is not.
            joined.append(name).push_back('_');
        }
        joined.pop_back();
        set_name(joined);
    }
    // Always written, even when no name was transferred.
    set_active(active);
}
} // namespace

template <typename Model>
void transfer_corner_metadata(const Model& model, ModelBuilder<Model>& builder,
                              const uuid& new_corner,
                              absl::Span<const uuid> old_corners) {
    transfer_metadata(
        old_corners,
        [&model](const uuid& id) -> const Corner<Model::dim>& {
            return model.corner(id);
        },
        [&](const std::string& name) {
            builder.set_corner_name(new_corner, name);
        },
        [&](bool active) { builder.set_corner_active(new_corner, active); });
}

template <typename Model>
void transfer_line_metadata(const Model& model, ModelBuilder<Model>& builder,
                            const uuid& new_line,
                            absl::Span<const uuid> old_lines) {
    transfer_metadata(
        old_lines,
        [&model](const uuid& id) -> const Line<Model::dim>& {
            return model.line(id);
        },
        [&](const std::string& name) { builder.set_line_name(new_line, name); },
        [&](bool active) { builder.set_line_active(new_line, active); });
}

template <typename Model>
void transfer_surface_metadata(const Model& model, ModelBuilder<Model>& builder,
                               const uuid& new_surface,
                               absl::Span<const uuid> old_surfaces) {
    transfer_metadata(
        old_surfaces,
        [&model](const uuid& id) -> const Surface<Model::dim>& {
            return model.surface(id);
        },
        [&](const std::string& name) {
            builder.set_surface_name(new_surface, name);
        },
        [&](bool active) { builder.set_surface_active(new_surface, active); });
}

// Instantiations for each component type with Section (2D) and BRep (3D).
template QUARN_CONVERSION_API void
transfer_corner_metadata(const Section&, SectionBuilder&, const uuid&,
                         absl::Span<const uuid>);
template QUARN_CONVERSION_API void
transfer_corner_metadata(const BRep&, BRepBuilder&, const uuid&,
                         absl::Span<const uuid>);
template QUARN_CONVERSION_API void
transfer_line_metadata(const Section&, SectionBuilder&, const uuid&,
                       absl::Span<const uuid>);
template QUARN_CONVERSION_API void
transfer_line_metadata(const BRep&, BRepBuilder&, const uuid&,
                       absl::Span<const uuid>);
template QUARN_CONVERSION_API void
transfer_surface_metadata(const Section&, SectionBuilder&, const uuid&,
                          absl::Span<const uuid>);
template QUARN_CONVERSION_API void
transfer_surface_metadata(const BRep&, BRepBuilder&, const uuid&,
                          absl::Span<const uuid>);
} // namespace internal
} // namespace quarn
