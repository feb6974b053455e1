/*
 * Groups the items with exactly one incidence (lines in 2D, surfaces in 3D) into model boundaries.
 * Items that share any boundary component are joined through a union-find over candidate indices.
 * Each resulting group becomes one model boundary, named boundary_0, boundary_1, and so on, in the
 * order of its first candidate.
 */
#include <quarn/model/build_model_boundaries.h>

#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/concat.h>

namespace quarn {
namespace detail {
template <typename Model>
void build_model_boundaries(Model& model, ModelBuilder<Model>& builder) {
    // A model that already has model boundaries is left as it is, so a second call adds nothing.
    if (model.nb_model_boundaries() != 0) {
        return;
    }
    using Item = typename Model::BoundaryItem;
    std::vector<const Item*> candidates;
    auto items = [&model]() {
        if constexpr (Model::dim == 2) {
            return model.lines();
        } else {
            return model.surfaces();
        }
    }();
    for (const auto& item : items) {
        if (model.nb_incidences(item.id()) == 1) {
            candidates.push_back(&item);
        }
    }
    if (candidates.empty()) {
        return;
    }
    // Union of candidates sharing a boundary (corner or line).
    std::vector<index_t> group(candidates.size());
    for (index_t i = 0; i < group.size(); ++i) {
        group[i] = i;
    }
    const auto find = [&group](index_t i) {
        while (group[i] != i) {
            // Path halving: each step points i at its grandparent, which shortens later searches.
            group[i] = group[group[i]];
            i = group[i];
        }
        return i;
    };
    absl::flat_hash_map<uuid, index_t> first_with_boundary;
    for (index_t i = 0; i < candidates.size(); ++i) {
        for (const auto& boundary : model.boundaries(candidates[i]->id())) {
            const auto [it, inserted] =
                first_with_boundary.try_emplace(boundary.id(), i);
            // A boundary seen before links this candidate to the first candidate that had it. E.g.
            // candidates 0 and 2 sharing a line merge under root 0.
            if (!inserted) {
                const auto a = find(i);
                const auto b = find(it->second);
                // The lower root wins: groups keep the order of their first
                // candidate.
                group[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    absl::flat_hash_map<index_t, uuid> boundary_of_group;
    for (index_t i = 0; i < candidates.size(); ++i) {
        const auto root = find(i);
        auto it = boundary_of_group.find(root);
        if (it == boundary_of_group.end()) {
            const auto& id = builder.add_model_boundary();
            builder.set_model_boundary_name(
                id, concat("boundary_", boundary_of_group.size()));
            it = boundary_of_group.emplace(root, id).first;
        }
        builder.add_item_in_model_boundary(*candidates[i],
                                           model.model_boundary(it->second));
    }
}

template QUARN_MODEL_API void build_model_boundaries(Section&, SectionBuilder&);
template QUARN_MODEL_API void build_model_boundaries(BRep&, BRepBuilder&);
} // namespace detail
} // namespace quarn
