#pragma once

#include <memory>

#include <absl/types/span.h>

#include <quarn/conversion/from_elements/wireframe_builder_from_one_mesh.h>
#include <quarn/model/section.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

namespace detail {
// Turns one surface mesh and two lists of its elements (vertices that must
// be corners, edges of its edge list that must be line edges) into a
// complete Section: corners, lines (the mesh border always becomes
// lines), one surface per group of polygons connected across non-line
// edges, model boundaries, and the mappings from the input mesh.
//
// The input mesh is changed: its edge list is enabled and the adjacency
// across listed line edges is cut.
class QUARN_CONVERSION_API SectionFromSurfaceElementsBuilder
    : public WireframeBuilderFromOneMesh<Section, SurfaceMesh<2>> {
public:
    // What build_section_with_surface_mesh() returns.
    struct Result {
        // Input vertex to its final unique vertex (vertices left without
        // registration have none).
        GenericMapping<index_t> unique_vertices;
        // See WireframeBuilderFromOneMesh::mappings().
        ModelMeshesElementMapping<index_t> mesh_elements;
    };

    // Keeps references to both; throws QuarnConversionModelException
    // (kind 0) when a listed index is out of range.
    SectionFromSurfaceElementsBuilder(Section& section, SurfaceMesh<2>& mesh,
                                      absl::Span<const index_t> corners,
                                      absl::Span<const index_t> lines);
    ~SectionFromSurfaceElementsBuilder() override;

    // Runs the whole conversion. Throws QuarnConversionModelException
    // (kind 0) naming the first polygon that cannot be cut into triangles
    // when a line made of one edge has to be split, which needs a
    // triangulated copy of the input mesh. The element mapping moves into
    // the result (a copy would double the peak memory of a large mesh):
    // mappings() is empty afterwards.
    Result build_section_with_surface_mesh();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace detail
} // namespace quarn
