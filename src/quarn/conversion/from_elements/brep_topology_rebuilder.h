#pragma once

#include <memory>
#include <vector>

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/mesh/element_identifiers.h>
#include <quarn/model/brep.h>

namespace quarn {
namespace detail {
// Rebuilds the topology of a BRep from its block meshes: the block meshes
// are merged into one solid, the solid elements lying on the initial
// corners, lines and surfaces (and on the block facets a caller adds) are
// listed, and BRepFromSolidElementsBuilder makes a new model from them.
// The new model takes the names, active flags, collections, model
// boundaries and mesh types of the initial components it comes from, and
// their mesh attributes (interpolated on the vertices that splits create).
//
// Keeps a reference to the initial model, which must outlive the rebuilder
// and is never changed. Memory: one copy of all block meshes is kept.
//
// Cost of rebuild(): about 3.2 µs and 640 bytes of peak heap per
// tetrahedron for 511 k tetrahedra in 50 blocks with two surfaces made
// non-conforming (bench/brep_topology_rebuilder_bench.cpp, Release build,
// 2-core AMD EPYC server).
class QUARN_CONVERSION_API BRepTopologyRebuilder {
public:
    // What rebuild() returns.
    struct Result {
        // From the initial model to the new one: every initial component,
        // mesh element and mesh vertex to what it became (no entry is
        // sparse here: the new model has components of its own).
        BRepMappings mappings;
        // The new model.
        BRep model;
    };

    // Merges the block meshes of `initial` into one solid. Throws
    // OpenQuarnModelException (kind 0) when a block mesh vertex has no
    // unique vertex.
    explicit BRepTopologyRebuilder(const BRep& initial);
    ~BRepTopologyRebuilder();

    // Makes the given facets of `block`'s mesh surface facets of the
    // rebuilt model. Throws QuarnConversionModelException (kind 0), keeping
    // nothing of the call, when the block is not one of the initial model
    // or a facet is out of range.
    void add_block_facets_to_topology(const Block<3>& block,
                                      std::vector<PolyhedronFacet> facets);

    // Cuts the rebuilt model along `surface`: the blocks on its two sides
    // no longer share vertices there, and each side becomes a surface of
    // its own. Recorded once however often it is asked. Throws
    // QuarnConversionModelException (kind 0, data the surface mesh's first
    // point) "[BRepTopologyRebuilder::remove_conformity_on_model_surface]
    // Cannot remove conformity: Surface is not part of initial BRep." when
    // the initial model has no such surface; nothing is recorded then.
    void remove_conformity_on_model_surface(const Surface<3>& surface);

    // Builds the new model. Each call works on a fresh copy of the merged
    // solid, so calls give the same result, also after a failed one.
    // Throws QuarnConversionModelException when an initial line edge or
    // surface polygon has no solid element under it, when a surface
    // between or inside blocks does not have exactly two block facets
    // under a polygon, and the exceptions of BRepFromSolidElementsBuilder;
    // std::out_of_range when a component vertex lies on no block.
    Result rebuild();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace detail
} // namespace quarn
