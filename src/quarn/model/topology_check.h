#pragma once

#include <string>
#include <vector>

#include <quarn/basic/component_id.h>
#include <quarn/model/model_export.h>

namespace quarn {
// What a topology check found wrong.
enum class TopologyViolationKind {
    // A component mesh vertex has no unique vertex, or lies farther than
    // the tolerance from the other vertices of its unique vertex.
    unique_vertex,
    // A line is not one path between its boundary corners, nor one closed
    // loop: no edge, several pieces, a branch, an isolated vertex, an end
    // without boundary corner.
    line_not_one_piece,
    // A corner related to a line or a surface is not where the relation
    // says: a boundary corner off the line's ends, an internal corner on
    // no vertex of the line or surface.
    misplaced_corner,
    // An edge of a line bounding a surface is not on the border of the
    // surface's mesh, or an edge of a line internal to a surface is no
    // edge of it.
    line_edge_off_surface,
    // A border edge of a surface mesh lies on no line bounding or internal
    // to the surface.
    uncovered_surface_border,
    // A surface has no polygon, or its polygons are in several pieces
    // (through polygon adjacency).
    surface_not_one_piece,
    // A block whose boundary surfaces do not close it: no boundary
    // surface, or boundary edges used an odd number of times.
    block_not_closed,
    // A component internal to a block lies outside it.
    embedded_outside_block
};

// One violation: its kind, the component at fault and a message naming
// what is wrong, with counts, indices and points. Violations of one kind
// on one component are gathered in one entry that gives their count and
// the first case.
struct TopologyViolation {
    TopologyViolationKind kind;
    ComponentID component;
    std::string message;
};

// Options of check_topology.
struct TopologyCheckOptions {
    // Distance beyond which two vertices of one unique vertex disagree. 0,
    // the default, takes default_tolerance() of the model's bounding box.
    double tolerance{0.};
};

// Checks that a Section or a BRep is sound and returns what is not, empty
// when it is:
// - every corner, line, surface and block mesh vertex has a unique vertex,
//   and the vertices of one unique vertex are within the tolerance of each
//   other;
// - every line is one path whose two ends carry its boundary corners, or
//   one closed loop; its boundary corners are on its ends and its internal
//   corners on its vertices; a corner internal to a surface is on one of
//   its vertices;
// - every edge of a line bounding a surface is on the border of the
//   surface mesh (no adjacent polygon across it), every edge of a line
//   internal to a surface is an edge of it, and every border edge of a
//   surface lies on a line bounding or internal to it; edges are compared
//   by unique vertices;
// - every surface has polygons, connected through polygon adjacency;
// - every block of a BRep has boundary surfaces whose border edges pair up
//   (each used an even number of times), and each corner, line or surface
//   internal to it lies inside it or on its boundary (ray parity; a point
//   the rays cannot decide is not reported).
// Violations come in this order: unique vertices, lines, surfaces, blocks,
// each in model order. Linear in the mesh elements, plus one ray test per
// component internal to a block. Instantiated for Section and BRep.
template <typename Model>
QUARN_MODEL_API std::vector<TopologyViolation>
check_topology(const Model& model, const TopologyCheckOptions& options = {});

// Returns the text of a violation kind, its enumerator name
// ("line_not_one_piece", ...).
QUARN_MODEL_API const char* to_string(TopologyViolationKind kind);
} // namespace quarn
