#pragma once

#include <functional>

#include <absl/types/span.h>

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
template <index_t dimension>
class PointSet;
template <index_t dimension>
class EdgedCurve;
template <index_t dimension>
class SurfaceMesh;

// Result of a conversion of separate meshes into a model.
template <typename Model>
struct MeshesConversion {
    // The new model.
    Model model;
    // From each input mesh (component uuid = the input mesh's uuid, index
    // in the input mesh) to the model: which components each input mesh
    // became, and where its vertices and elements (corner vertices, line
    // edges, surface polygons) are now. An input element without entry is
    // in the component with the input mesh's uuid, at the same index.
    typename TypedModelMappings<Model>::type mappings;
};

// Options of the conversions of separate meshes.
struct MeshesConversionOptions {
    // Distance within which input vertices are joined into one unique
    // vertex. 0, the default, takes a millionth of the largest extent of
    // the input points (default_tolerance), so that the same meshes in
    // other units or at another place give the same model.
    double tolerance{0.};
};

// Converts separate meshes into a BRep: every point set becomes corners,
// every edged curve lines and every surface mesh surfaces; vertices closer
// than the tolerance are joined (transitively: a chain of close vertices
// may span more, but the two ends of an input edge longer than the
// tolerance stay apart), corners and lines are put where the meshes meet,
// surfaces are split along lines, then the blocks (closed volumes bounded
// by the surfaces) and the model boundaries are built. Blocks and model
// boundaries do not appear in the mappings. The meshes are not changed;
// any span may be empty.
//
// Throws QuarnConversionModelException (kind 0) when no mesh has a vertex
// ("[ModelBuilderFromUniqueVertices::check_unique_vertices] No unique
// vertices in input model"), two meshes share a uuid or the tolerance is
// negative or not finite, and the platform's
// geometry exception (kind 0) on a non-finite coordinate. Degenerate,
// duplicated and non-manifold elements are repaired and logged.
//
// Cost: linear in the input elements while each mesh holds few separate
// pieces: about 1.1 µs and 160 bytes of peak heap per triangle for 1 M
// triangles in 1060 face meshes; 0.5 to 1.0 µs per triangle for a 1 M-
// triangle soup in one mesh, whose peak heap with the sharp features that
// follow is 320 to 340 bytes per triangle (bench/meshes_conversion_bench.cpp
// and bench/sharp_features_bench.cpp, Release build, one core of a 2-core
// AMD EPYC server). A mesh made of many disconnected pieces costs far more:
// the work per piece grows with the size of the mesh.
QUARN_CONVERSION_API MeshesConversion<BRep> convert_meshes_into_brep(
    absl::Span<const std::reference_wrapper<const PointSet<3>>> point_sets,
    absl::Span<const std::reference_wrapper<const EdgedCurve<3>>> curves,
    absl::Span<const std::reference_wrapper<const SurfaceMesh<3>>> surfaces,
    const MeshesConversionOptions& options = {});

// Converts separate meshes into a Section, as convert_meshes_into_brep
// does without blocks: corners, lines, surfaces and the model boundary
// the reconstruction makes of the lines bounding one surface. Cost: about
// 0.5 µs and 170 bytes of peak heap per triangle for 1 M triangles in 1024
// square meshes (bench/meshes_conversion_bench.cpp), with the same caveat
// on meshes of many pieces.
QUARN_CONVERSION_API MeshesConversion<Section> convert_meshes_into_section(
    absl::Span<const std::reference_wrapper<const PointSet<2>>> point_sets,
    absl::Span<const std::reference_wrapper<const EdgedCurve<2>>> curves,
    absl::Span<const std::reference_wrapper<const SurfaceMesh<2>>> surfaces,
    const MeshesConversionOptions& options = {});
} // namespace quarn
