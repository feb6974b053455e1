/*
 * Records which components a model has at the start. Corner, line and surface ids are appended to
 * their own vectors in the model's iteration order. Every one of those ids goes into a single hash
 * set, and so does each block id when the model is three-dimensional. contains() answers from that
 * set.
 */
#include <quarn/conversion/common/detail/initial_components.h>

#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace internal {
template <typename Model>
InitialComponents InitialComponents::of(const Model& model) {
    InitialComponents initial;
    const auto record = [&initial](const auto& range, std::vector<uuid>& ids) {
        for (const auto& component : range) {
            ids.push_back(component.id());
            initial.all_.insert(component.id());
        }
    };
    record(model.corners(), initial.corners_);
    record(model.lines(), initial.lines_);
    record(model.surfaces(), initial.surfaces_);
    // Block ids reach only the set, so the three vectors stay the same shape for Section and BRep.
    if constexpr (Model::dim == 3) {
        for (const auto& block : model.blocks()) {
            initial.all_.insert(block.id());
        }
    }
    return initial;
}

template QUARN_CONVERSION_API InitialComponents
InitialComponents::of(const Section&);
template QUARN_CONVERSION_API InitialComponents
InitialComponents::of(const BRep&);
} // namespace internal
} // namespace quarn
