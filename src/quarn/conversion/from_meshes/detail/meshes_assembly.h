#pragma once

#include <functional>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
template <index_t dimension>
class PointSet;
template <index_t dimension>
class EdgedCurve;
template <index_t dimension>
class SurfaceMesh;

namespace detail {
// The input meshes of a model assembly, kept by reference.
template <index_t dimension>
struct MeshesToAssemble {
    absl::Span<const std::reference_wrapper<const PointSet<dimension>>>
        point_sets;
    absl::Span<const std::reference_wrapper<const EdgedCurve<dimension>>>
        curves;
    absl::Span<const std::reference_wrapper<const SurfaceMesh<dimension>>>
        surfaces;
    // Distance within which input vertices are joined; 0: the
    // default_tolerance of the box of every input point.
    double tolerance{0.};
};

// Adds to `model` (without components yet) one corner per point set, one
// line per curve and one surface per surface mesh, in span order, each
// with the input mesh's uuid, name and a copy of its mesh, and registers
// every mesh vertex on a unique vertex: input vertices closer than the
// tolerance, transitively, share one (colocation by a hash grid, linear
// time); a chain of close vertices may so span more than the tolerance,
// but never joins the two ends of an input edge longer than the tolerance:
// such a chain is regrouped into vertices at most the tolerance wide (and
// a warning logged).
// Nothing else is done: the topology is not rebuilt. Throws
// QuarnConversionModelException (kind 0), before changing the model, when
// two input meshes share a uuid or the tolerance is negative or not
// finite, and the platform's geometry exception
// (kind 0) on a non-finite coordinate. Instantiated for Section and BRep.
template <typename Model>
QUARN_CONVERSION_API void
assemble_meshes(Model& model, const MeshesToAssemble<Model::dim>& meshes);
} // namespace detail
} // namespace quarn
