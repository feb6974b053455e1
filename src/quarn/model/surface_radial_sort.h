#pragma once

#include <vector>

#include <quarn/basic/index.h>
#include <quarn/basic/uuid.h>
#include <quarn/model/model_export.h>

namespace quarn {
class BRep;
template <index_t dimension>
class Line;

// One side of a surface around a line. Side false is the face the polygon
// normal (right-hand rule on the polygon's vertex order) points to, side
// true the other face. So the outside of a closed shell whose polygons face
// outwards is made of false sides, and summing
// tetrahedron_signed_volume(polygon vertex 0, vertex k - 1, vertex k, apex)
// over its polygons gives minus the enclosed volume: non-positive.
struct SidedSurface {
    SidedSurface() = default;
    SidedSurface(const uuid& surface, bool surface_side)
        : id(surface), side(surface_side) {}

    // The surface.
    uuid id;
    // The face of the surface.
    bool side{false};
    // The polygon of the sheet this entry comes from (NO_ID when unset);
    // not compared by SortedSurfaces::find.
    index_t polygon{NO_ID};
};

// The faces of the surface sheets around a line, in angular order.
//
// Looking along the line (from the first vertex of its first edge of
// non-zero length to the second), sheets are sorted by increasing angle
// around the line (counter-clockwise seen from the line's end, right-hand
// rule about its direction); coplanar sheets are ordered as their surfaces
// are related to the line (the surfaces it bounds, then those it is
// internal to, each in relation order), then by polygon, so that the
// order is the same on every run.
// Sheet k gives position 2k, its face towards decreasing angles, and
// position 2k + 1, its face towards increasing angles:
//
//          sheet k+1
//             |   <- position 2(k+1) faces back towards sheet k
//             |
//   line o----+   the volume between the sheets
//             |
//             |   <- position 2k+1 faces forward towards sheet k+1
//          sheet k
//
// A surface bounded by the line gives one sheet; a surface the line is
// internal to gives two (one on each side of the line).
class QUARN_MODEL_API SortedSurfaces {
public:
    // Returns the number of positions (twice the number of sheets).
    index_t nb_positions() const { return static_cast<index_t>(faces_.size()); }

    // Returns the face at `position`.
    const SidedSurface& surface(index_t position) const {
        return faces_.at(position);
    }

    // Returns every position holding `face`, matched on surface id and side
    // only, in increasing order.
    std::vector<index_t> find(const SidedSurface& face) const;

    // Returns the position of the face met next around the line that faces
    // the same volume: from the face of sheet k towards increasing angles
    // to the face of sheet k+1 towards decreasing angles, and conversely
    // (cyclically). Around a single sheet, the two faces of that sheet.
    index_t next(index_t position) const;

    // Appends the two faces of the next sheet in angular order: the face
    // towards decreasing angles first.
    void add_sheet(const SidedSurface& decreasing_face,
                   const SidedSurface& increasing_face);

private:
    std::vector<SidedSurface> faces_;
};

// Returns the faces of the sheets of every surface bounded by `line` or
// containing it, sorted around the line's first edge of non-zero length
// (degenerate edges before it are skipped). Throws OpenQuarnModelException
// (kind 0) when the line has no edge or every edge is degenerate. Sheets
// of degenerate polygons are left out.
QUARN_MODEL_API SortedSurfaces surface_radial_sort(const BRep& brep,
                                                   const Line<3>& line);
} // namespace quarn
