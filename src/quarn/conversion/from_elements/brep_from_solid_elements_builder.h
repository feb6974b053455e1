#pragma once

#include <memory>

#include <absl/types/span.h>

#include <quarn/basic/model_meshes_mapping.h>
#include <quarn/conversion/from_elements/wireframe_builder_from_one_mesh.h>
#include <quarn/model/brep.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;

namespace detail {
// Turns one solid mesh and three lists of its elements (vertices that must
// be corners, edges of its edge list that must be line edges, facets of its
// facet list that must be surface facets) into a complete BRep: corners,
// lines, surfaces, blocks, their relationships, model boundaries and the
// mappings from the solid.
//
// Lines are the listed edges and every edge lying in one listed facet or
// in three or more; corners the listed vertices and the line vertices
// where that count changes or where lines branch or end. Surfaces are the
// groups of listed facets joined across non-line edges.
//
// The solid is changed: its edge and facet lists are enabled, and its
// adjacency is cut across the surface facets unless a tetrahedral copy is
// cut instead (see build_brep_with_block_mesh).
class QUARN_CONVERSION_API BRepFromSolidElementsBuilder
    : public WireframeBuilderFromOneMesh<BRep, SolidMesh<3>> {
public:
    // What the builds return.
    template <typename ElementMapping>
    struct Result {
        // Input vertex to its final unique vertex (vertices left without
        // registration have none).
        GenericMapping<index_t> unique_vertices;
        // Input vertex to (corner, 0), input edge to (line, line edge),
        // input facet to (surface, polygon), and with block meshes input
        // polyhedron to (block, block polyhedron).
        ElementMapping mesh_elements;
    };

    // Keeps references to both. Throws QuarnConversionModelException
    // (kind 0), before the solid's adjacency is touched, when the solid has
    // no polyhedron, has polyhedra sharing facets but no adjacency at all,
    // or a listed index is out of range.
    BRepFromSolidElementsBuilder(BRep& brep, SolidMesh<3>& solid,
                                 absl::Span<const index_t> corners,
                                 absl::Span<const index_t> lines,
                                 absl::Span<const index_t> surfaces);
    ~BRepFromSolidElementsBuilder() override;

    // Builds the model with block meshes; the facets on the solid's border
    // become surface facets too. A tetrahedral solid is copied, the copy
    // split wherever the surfaces are (internal single-edge lines, surface
    // triangles alone, surface edges whose sides a block mesh could not
    // tell apart) and cut into the block meshes; the solid itself keeps
    // its adjacency. Any other solid is cut and used as it is, with the
    // warning "[build_brep_with_block_mesh], we can only assure the
    // validity of the result if the solid is a tetrahedral solid".
    Result<BRepMeshesElementMapping<index_t>> build_brep_with_block_mesh();

    // Builds the model with blocks found from the surfaces, without meshes
    // (the solid's border is a surface only where its facets are listed).
    Result<ModelMeshesElementMapping<index_t>> build_brep_without_block_mesh();

protected:
    // A listed corner vertex; else, for a wireframe vertex with two
    // wireframe edges, whether their solid edges lie in different numbers
    // of surface facets; else true. Throws QuarnConversionModelException
    // (kind 1) when a wireframe edge has no solid edge.
    bool is_corner(index_t wireframe_vertex) const override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace detail
} // namespace quarn
