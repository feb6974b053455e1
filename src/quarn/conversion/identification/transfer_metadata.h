#pragma once

#include <absl/types/span.h>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
// Gives a corner that replaces `old_corners` their names and active flags:
// the distinct names, in order, joined with "_" (the new corner's name is
// left alone when none of them has one), and active only when every old
// corner is. With no old corner, the new one is set active.
template <typename Model>
QUARN_CONVERSION_API void
transfer_corner_metadata(const Model& model, ModelBuilder<Model>& builder,
                         const uuid& new_corner,
                         absl::Span<const uuid> old_corners);

// Does for a line what transfer_corner_metadata does for a corner.
template <typename Model>
QUARN_CONVERSION_API void
transfer_line_metadata(const Model& model, ModelBuilder<Model>& builder,
                       const uuid& new_line, absl::Span<const uuid> old_lines);

// Does for a surface what transfer_corner_metadata does for a corner.
template <typename Model>
QUARN_CONVERSION_API void
transfer_surface_metadata(const Model& model, ModelBuilder<Model>& builder,
                          const uuid& new_surface,
                          absl::Span<const uuid> old_surfaces);
} // namespace internal
} // namespace quarn
