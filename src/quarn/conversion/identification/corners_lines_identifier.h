#pragma once

#include <memory>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/conversion/identification/corners_lines_builder.h>
#include <quarn/conversion/identification/unique_edges_inventory.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
template <typename Model>
class CornersLinesIdentifierImpl;

// Decides where the corners and lines of a model must be, for a model whose
// component meshes are tied together by unique vertices, and rebuilds its
// Corner and Line components to match: corners on one unique vertex are
// merged, lines are cut at corners, lines no corner separates are glued
// and duplicated lines fused. Every replacement is recorded in the
// mappings record, from the initial components and mesh elements to the
// current ones.
//
// With `regroup_components` false, existing borders stay: every surface
// mesh border edge becomes a line edge and every line end a corner. With
// true, only what the surfaces and lines require is kept: boundary edges
// of the inventory, line edges, corners where the surroundings change.
//
// The identifier keeps references to the model and must not outlive it.
// Instantiated for Section and BRep.
template <typename Model>
class QUARN_CONVERSION_API CornersLinesIdentifier
    : public detail::CornersLinesBuilder<Model> {
public:
    using Mappings = typename TypedModelMappings<Model>::type;
    static constexpr index_t dimension = Model::dim;

    // Creates an identifier of `model` with an empty wireframe, an empty
    // mappings record and no inventory; nothing is read yet.
    CornersLinesIdentifier(Model& model, bool regroup_components);
    ~CornersLinesIdentifier() override;

    // Returns the model builder every change goes through.
    ModelBuilder<Model>& model_builder();

    // Returns the mappings record.
    Mappings& mappings();

    // Moves the mappings record out; the identifier must not record
    // mappings afterwards.
    Mappings steal_mappings();

    // Returns a new inventory of the current surfaces, without storing it.
    UniqueEdgesInventory unique_edges_inventory() const;

    // Computes the inventory of the current surfaces and stores it; run it
    // again after surfaces change, or call
    // read_surroundings_from_meshes().
    void build_unique_edges_inventory();

    // Drops the stored inventory once surfaces have changed: from then on
    // the surfaces around a wireframe edge are read from the meshes around
    // its unique vertices (surfaces_around_unique_edge), with the answers
    // a rebuilt inventory would give. A few polygons per question instead
    // of a pass over every polygon edge, which pays when only line edges
    // are asked about. Building the inventory again ends this.
    void read_surroundings_from_meshes();

    // Runs the whole identification: fills the wireframe and builds its
    // corners and lines, merges the corners on one unique vertex, glues the
    // lines no corner separates (regroup_components only), cuts the lines
    // at corners, repairs the corner-line relationships, fuses duplicated
    // lines and repairs the relationships again. Builds the inventory
    // first when none is stored. The spans name the corners and lines
    // present when the reconstruction started: only their mesh elements
    // (and those already mapped) get mapping entries.
    //
    // Throws QuarnConversionModelException (kind 0) for a corner without
    // exactly one vertex, a mesh vertex without unique vertex, and the
    // base's location exception; kind 1 for the broken expectations of the
    // steps.
    void identify_corners_and_lines(absl::Span<const uuid> initial_corners,
                                    absl::Span<const uuid> initial_lines);

    // Cuts the listed lines at the corners of the wireframe, in the given
    // order: a line through corners is replaced by one line per piece from
    // corner to corner (and one per loop no corner reaches), a closed line
    // through one corner is opened there and keeps the corner as internal
    // corner, an open line between two corners gets them as boundaries.
    // New lines are added to the wireframe, replaced lines leave it.
    // Vertices without edges are left out.
    void split_lines_by_corners(absl::Span<const uuid> initial_lines,
                                absl::Span<const uuid> lines);

    // Glues every chain of lines whose junctions are not corners into one
    // line, then closes every line left without corner whose two ends lie
    // on one unique vertex. Throws QuarnConversionModelException (kind 1)
    // when a glued line would get more than two corners.
    void
    merge_lines_not_bounded_by_corners(absl::Span<const uuid> initial_lines);

    // Tells whether a wireframe vertex must carry a corner: it has not
    // exactly two distinct wireframe edges, or the surfaces around its two
    // edges differ (surfaces and counts), or neither edge lies on a surface
    // and some surface has a mesh vertex on its unique vertex.
    bool should_be_corner(index_t wireframe_vertex) const;

    // Tells whether a wireframe vertex carries a corner or should.
    bool is_corner(index_t wireframe_vertex) const override;

    // Fills the wireframe from the model (corners, lines, then surface
    // boundaries), then builds the missing corners and lines.
    void build_wireframe_step() override;

    // Returns the surfaces around a wireframe edge in the stored inventory
    // (or the meshes, see read_surroundings_from_meshes), with the number
    // of their polygon edges on it.
    SurfacesAroundEdge surfaces_around_edge(index_t wireframe_edge) const;

    // Declares every edge of `line` on the wireframe edge of its unique
    // vertices. Throws QuarnConversionModelException (kind 1) when an edge
    // has none.
    void update_wireframe_edges(const uuid& line);

    // Adds the corners of the model to the wireframe and declares them.
    void add_corners_to_wireframe();

    // Adds the edges of `line` to the wireframe and declares them and its
    // boundary corners; with regroup_components false, builds a corner on
    // each open end.
    void add_line_to_wireframe(const uuid& line);

    // Adds the surface edges that must carry a line to the wireframe.
    void add_surface_boundaries_to_wireframe();

    // Makes each corner of the wireframe a boundary of the lines ending on
    // it (one wireframe edge) and internal to those passing through it.
    void repair_line_corner_relationships();

    // Returns the stored inventory; throws QuarnConversionModelException
    // (kind 1) when none is stored.
    const UniqueEdgesInventory& stored_unique_edges_inventory() const;

private:
    std::unique_ptr<CornersLinesIdentifierImpl<Model>> impl_;
};
} // namespace internal
} // namespace quarn
