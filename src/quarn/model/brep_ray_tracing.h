#pragma once

#include <memory>

#include <quarn/geometry/point.h>
#include <quarn/geometry/position.h>
#include <quarn/model/model_export.h>

namespace quarn {
class BRep;
template <index_t dimension>
class Block;

// Answers whether points lie inside the blocks of a BRep, by ray parity
// against each block's boundary surfaces (internal surfaces do not
// count). The boundary of every block is gathered into one surface with
// its AABB tree at construction, so building costs one pass over the
// boundary polygons; the BRep must not change while this object is used.
// Queries may run concurrently.
class QUARN_MODEL_API BRepRayTracing {
public:
    explicit BRepRayTracing(const BRep& brep);
    ~BRepRayTracing();

    // Returns Position::inside, outside or on_boundary for `point` and the
    // block (see is_point_inside_closed_surface). Throws
    // OpenQuarnModelException (kind 0) for a block of another model or
    // without boundary polygon, and OpenQuarnMeshException when the rays
    // cannot decide.
    Position is_point_inside_block(const Point<3>& point,
                                   const Block<3>& block) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
