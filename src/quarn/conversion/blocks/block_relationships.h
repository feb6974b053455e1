#pragma once

#include <vector>

#include <quarn/basic/uuid.h>

namespace quarn {
// The definition of one block: the components around and inside it.
struct BlockRelationships {
    // Surfaces that have the block on exactly one side.
    std::vector<uuid> boundary_surfaces;
    // Surfaces that have the block on both sides, or float inside it.
    std::vector<uuid> internal_surfaces;
    // Free lines (bounding nothing, embedded in no surface) inside it.
    std::vector<uuid> internal_lines;
    // Free corners (bounding nothing, embedded in no surface) inside it.
    std::vector<uuid> internal_corners;
};
} // namespace quarn
