/*
 * Deactivates components listed as added whose surroundings are inactive. An added line or corner
 * goes inactive when one of its incidences or embedding surfaces is inactive. In a 3D model, an
 * added surface, line or corner also goes inactive when one of its embedding blocks is. Each pass
 * loads the added ids of one component type into a hash set, walks the model's components of that
 * type and calls the builder on the listed ones that match. Components not listed keep their
 * state.
 */
#include <quarn/conversion/topology/detail/added_components_deactivation.h>

#include <absl/container/flat_hash_set.h>

namespace quarn {
namespace internal {
namespace {
// Ids listed for `type`. When the type has no list the set is empty, which makes the caller skip
// its walk.
absl::flat_hash_set<uuid> listed(const ComponentsPerType& added,
                                 const ComponentType& type) {
    const auto it = added.find(type);
    if (it == added.end()) {
        return {};
    }
    return {it->second.begin(), it->second.end()};
}

// Returns true as soon as one component of the range is inactive, and false on an empty range.
template <typename Range>
bool any_inactive(const Range& range) {
    for (const auto& component : range) {
        if (!component.is_active()) {
            return true;
        }
    }
    return false;
}

// Runs `deactivate(component)` on every listed component of `range` for
// which `hangs(component)` holds.
template <typename Range, typename Hangs, typename Deactivate>
void deactivate_listed(const Range& range, const ComponentsPerType& added,
                       const ComponentType& type, const Hangs& hangs,
                       const Deactivate& deactivate) {
    const auto ids = listed(added, type);
    // Returning here avoids walking the whole range when nothing of this type was added.
    if (ids.empty()) {
        return;
    }
    for (const auto& component : range) {
        if (ids.contains(component.id()) && hangs(component)) {
            deactivate(component.id());
        }
    }
}
} // namespace

template <typename Model>
void deactivate_added_components(const Model& model,
                                 ModelBuilder<Model>& builder,
                                 const ComponentsPerType& added) {
    constexpr auto dim = Model::dim;
    const auto deactivate_line = [&builder](const uuid& id) {
        builder.set_line_active(id, false);
    };
    const auto deactivate_corner = [&builder](const uuid& id) {
        builder.set_corner_active(id, false);
    };
    // Lines are handled before corners, so a line this pass deactivates already counts as inactive
    // wherever the corner pass finds it among incidences or embeddings.
    deactivate_listed(
        model.lines(), added, Line<dim>::component_type_static(),
        [&model](const Line<dim>& line) {
            return any_inactive(model.incidences(line)) ||
                   any_inactive(model.embedding_surfaces(line));
        },
        deactivate_line);
    deactivate_listed(
        model.corners(), added, Corner<dim>::component_type_static(),
        [&model](const Corner<dim>& corner) {
            return any_inactive(model.incidences(corner)) ||
                   any_inactive(model.embedding_surfaces(corner));
        },
        deactivate_corner);
    if constexpr (dim == 3) {
        // The 3D pass tests only embedding blocks. A component already deactivated above is simply
        // set inactive again if it also lies in an inactive block.
        const auto in_inactive_block = [&model](const auto& component) {
            return any_inactive(model.embedding_blocks(component));
        };
        deactivate_listed(model.surfaces(), added,
                          Surface<3>::component_type_static(),
                          in_inactive_block, [&builder](const uuid& id) {
                              builder.set_surface_active(id, false);
                          });
        deactivate_listed(model.lines(), added,
                          Line<3>::component_type_static(), in_inactive_block,
                          deactivate_line);
        deactivate_listed(model.corners(), added,
                          Corner<3>::component_type_static(), in_inactive_block,
                          deactivate_corner);
    }
}

// Explicit instantiations for the two exported model types, Section and BRep.
template QUARN_CONVERSION_API void
deactivate_added_components(const Section&, SectionBuilder&,
                            const ComponentsPerType&);
template QUARN_CONVERSION_API void
deactivate_added_components(const BRep&, BRepBuilder&,
                            const ComponentsPerType&);
} // namespace internal
} // namespace quarn
