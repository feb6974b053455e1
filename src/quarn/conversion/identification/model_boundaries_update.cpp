/*
 * Maintains the model boundaries of a Section, built from lines, or a BRep, built from surfaces.
 * One function gathers candidates that have exactly one incidence and belong to no model boundary
 * into a new boundary. The other strips items whose incidence count is not one and deletes the
 * boundaries left empty. Both read through the const model while editing through the builder, so
 * they collect identifiers first and make the edits after each scan.
 */
#include <quarn/conversion/identification/model_boundaries_update.h>

#include <algorithm>

namespace quarn {
namespace internal {
namespace {
template <typename Model>
auto boundary_candidates(const Model& model) {
    // Chosen at compile time: lines for two-dimensional models, surfaces for all others.
    if constexpr (Model::dim == 2) {
        return model.lines();
    } else {
        return model.surfaces();
    }
}

bool is_in_model_boundary(const Relationships& relationships,
                          const uuid& item) {
    // The ModelBoundary<2> type is used for both model kinds; an item counts as bounded if any of
    // its collections has that type.
    const auto type = ModelBoundary<2>::component_type_static();
    const auto collections = relationships.collections(item);
    return std::any_of(collections.begin(), collections.end(),
                       [&type](const ComponentID& collection) {
                           return collection.type() == type;
                       });
}
} // namespace

template <typename Model>
std::optional<uuid> build_new_model_boundary(const Model& model,
                                             ModelBuilder<Model>& builder) {
    // Candidates are gathered before any builder call, so an empty selection creates no boundary
    // at all.
    std::vector<const typename Model::BoundaryItem*> selected;
    for (const auto& candidate : boundary_candidates(model)) {
        if (model.nb_incidences(candidate.id()) == 1 &&
            !is_in_model_boundary(model, candidate.id())) {
            selected.push_back(&candidate);
        }
    }
    if (selected.empty()) {
        return std::nullopt;
    }
    const auto id = builder.add_model_boundary();
    builder.set_model_boundary_name(id, "new_model_boundary");
    // The new boundary is looked up in the model because add_item_in_model_boundary takes the
    // boundary object, not its identifier.
    const auto& boundary = model.model_boundary(id);
    for (const auto* item : selected) {
        builder.add_item_in_model_boundary(*item, boundary);
    }
    return id;
}

template <typename Model>
std::vector<uuid>
remove_obsolete_model_boundaries(const Model& model,
                                 ModelBuilder<Model>& builder) {
    for (const auto& boundary : model.model_boundaries()) {
        // Item identifiers are gathered per boundary before relations are removed, so the item
        // range is not altered while it is iterated.
        std::vector<uuid> obsolete;
        for (const auto& item : model.model_boundary_items(boundary)) {
            if (model.nb_incidences(item.id()) != 1) {
                obsolete.push_back(item.id());
            }
        }
        for (const auto& item : obsolete) {
            builder.remove_relation(item, boundary.id());
        }
    }
    std::vector<uuid> removed;
    // Runs only after every obsolete relation is gone, so a boundary counts as empty only once all
    // its bad items have left.
    for (const auto& boundary : model.model_boundaries()) {
        if (model.nb_items(boundary.id()) == 0) {
            removed.push_back(boundary.id());
        }
    }
    for (const auto& id : removed) {
        builder.remove_model_boundary(model.model_boundary(id));
    }
    return removed;
}

template QUARN_CONVERSION_API std::optional<uuid>
build_new_model_boundary(const Section&, SectionBuilder&);
template QUARN_CONVERSION_API std::optional<uuid>
build_new_model_boundary(const BRep&, BRepBuilder&);
template QUARN_CONVERSION_API std::vector<uuid>
remove_obsolete_model_boundaries(const Section&, SectionBuilder&);
template QUARN_CONVERSION_API std::vector<uuid>
remove_obsolete_model_boundaries(const BRep&, BRepBuilder&);
} // namespace internal
} // namespace quarn
