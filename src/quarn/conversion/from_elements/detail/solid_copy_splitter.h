#pragma once

#include <memory>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/model_meshes_mapping.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/conversion/from_elements/wireframe_builder_from_one_mesh.h>
#include <quarn/model/brep.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;

namespace detail {
// Keeps a tetrahedral copy of a solid split in step with the surfaces of a
// BRep built from that solid, so that the blocks can be built from the
// copy: every split of the model that creates unique vertex u creates copy
// vertex u, so copy vertex i stays unique vertex i. Follows which copy
// tetrahedra come from which solid polyhedron and which copy facets are
// surface facets, and carries the model splits into the element mapping.
// Every split batch ends with a clean of the copy, so no replaced
// tetrahedron is left.
//
// Keeps references to the solid, the model, its modifier and the mapping;
// they must outlive the splitter.
class QUARN_CONVERSION_API SolidCopySplitter {
public:
    // Copies `solid`, which must be tetrahedral and have its edge and facet
    // lists, the model's unique vertices standing for its vertices;
    // `surface_facets` are facets of the solid.
    SolidCopySplitter(const SolidMesh<3>& solid,
                      absl::Span<const index_t> surface_facets, BRep& brep,
                      BRepGeometricModifier& modifier,
                      ModelMeshesElementMapping<index_t>& mappings);
    ~SolidCopySplitter();

    // Splits in the copy the edges the model split when it built its
    // surfaces, in the same order (a vertex pair already split is skipped),
    // and carries the model splits into the mapping. Throws
    // QuarnConversionModelException (kind 1) when the copy has no edge on
    // a pair or the copy and the model number a new vertex differently.
    void
    split_single_edge_lines(const std::vector<SingleEdgeLineSplit<3>>& splits);

    // Splits each listed facet of the solid at its barycenter, in the copy
    // and in the surface triangle that the mapping gives for it. Throws
    // QuarnConversionModelException (kind 1) when the copy or the model
    // lacks the facet, or they number the new vertex differently.
    void split_facets(absl::Span<const index_t> facets);

    // Finds the interior surface edges whose two ends lie on boundary
    // lines of that surface bounding fewer than two surfaces, and splits
    // them at their middle in the model and in the copy. Logs an
    // information line when there are some. Throws like split_facets.
    void split_problem_edges();

    // Cuts the copy's adjacency across its surface facets and returns it.
    const SolidMesh<3>& cut_along_surface_facets();

    // Returns, for every copy tetrahedron, the solid polyhedron it comes
    // from.
    const std::vector<index_t>& solid_polyhedra() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace detail
} // namespace quarn
