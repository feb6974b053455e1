#pragma once

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/geometry/nn_search.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
template <index_t dimension>
class EdgedCurve;

namespace detail {
template <typename Model>
class CornersLinesBuilder;
} // namespace detail

namespace internal {
class InitialComponents;

// In a model whose surfaces are all triangulated, gives every line made
// of a single edge inside a surface a vertex of its own: the edge is split
// at a point far from every unique vertex (see
// determine_new_location_on_edge), together with every surface triangle
// and block element on it, all new vertices on one new unique vertex.
// Then the replaced elements are cleaned away and the surfaces are cut
// along their internal lines. A model with a polygonal surface is left
// alone. The wireframe of `corners_lines` follows the split lines.
//
// Replaced, renumbered and copied elements and vertices are recorded in
// `mappings` (line, surface and block parts), following every component
// the splits reach. Throws QuarnConversionModelException (kind 1) when no
// split point is found or the wireframe does not match a split line.
// Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void repair_model_non_manifold_edges(
    Model& model, ModelBuilder<Model>& builder,
    detail::CornersLinesBuilder<Model>& corners_lines,
    typename TypedModelMappings<Model>::type& mappings,
    const InitialComponents& initial);

// Returns the first point (p1 (n - i) + p0 i) / n, for n from 2 to 19 and
// i from 1 to n - 1, whose closest point in `search` is farther than
// GLOBAL_EPSILON, p0 and p1 being the points of the edge's ends: the
// midpoint, then the third nearer to p1, and so on. Throws
// QuarnConversionModelException (kind 1, p0 as data) when none is.
// Instantiated for dimensions 2 and 3.
template <index_t dimension>
QUARN_CONVERSION_API Point<dimension>
determine_new_location_on_edge(const EdgedCurve<dimension>& curve, index_t edge,
                               const NNSearch<dimension>& search);
} // namespace internal
} // namespace quarn
