#pragma once

#include <vector>

#include <absl/container/flat_hash_set.h>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
namespace internal {
// The corners, lines and surfaces of a model when a reconstruction started,
// in the model's order, and its blocks (known to contains() only: the
// identification steps never take them as initial).
class QUARN_CONVERSION_API InitialComponents {
public:
    // Records the current corners, lines and surfaces of `model`.
    // Instantiated for Section and BRep.
    template <typename Model>
    static InitialComponents of(const Model& model);

    const std::vector<uuid>& corners() const { return corners_; }
    const std::vector<uuid>& lines() const { return lines_; }
    const std::vector<uuid>& surfaces() const { return surfaces_; }

    // Tells whether `id` was a corner, line, surface or block at the start.
    bool contains(const uuid& id) const { return all_.contains(id); }

private:
    std::vector<uuid> corners_;
    std::vector<uuid> lines_;
    std::vector<uuid> surfaces_;
    // Corners, lines, surfaces and blocks.
    absl::flat_hash_set<uuid> all_;
};
} // namespace internal
} // namespace quarn
