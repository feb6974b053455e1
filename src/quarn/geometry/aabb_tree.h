#pragma once

#include <limits>
#include <memory>
#include <vector>

#include <absl/functional/function_ref.h>

#include <quarn/geometry/basic_objects.h>
#include <quarn/geometry/bounding_box.h>
#include <quarn/geometry/geometry_export.h>
#include <quarn/geometry/ray.h>

namespace quarn {
// Bounding-volume hierarchy over a fixed list of element boxes, for
// searches by point, box, ray, segment and distance. Element i is the
// element of box i in the list given at construction. Box tests are
// closed, as BoundingBox's: touching counts.
//
// Queries are O(log n) plus the number of boxes met for well-spread
// boxes; const queries may run concurrently. A moved-from tree may only be
// destroyed or assigned to.
template <index_t dimension>
class QUARN_GEOMETRY_API AABBTree {
public:
    // Receives one element found by a query; returns true to stop the
    // query, false to go on.
    using ElementCallback = absl::FunctionRef<bool(index_t)>;

    // Returns the distance from a query point to an element (never below
    // the distance from the point to the element's box).
    using ElementDistance =
        absl::FunctionRef<double(const Point<dimension>&, index_t)>;

    // Result of closest_element.
    struct ClosestElement {
        // The closest element.
        index_t element{NO_ID};
        // Its distance from the query point, as the functor measured it.
        double distance{std::numeric_limits<double>::infinity()};
    };

    // Builds the tree over `boxes` in O(n log n): median splits along the
    // longest side of the box of the box centres. An empty list gives a
    // tree without elements. Throws OpenQuarnGeometryException (kind 0)
    // naming the element when a box is empty or has a coordinate that is
    // not finite.
    explicit AABBTree(const std::vector<BoundingBox<dimension>>& boxes);
    AABBTree(AABBTree&&) noexcept;
    AABBTree& operator=(AABBTree&&) noexcept;
    ~AABBTree();

    // Returns the box of every element box (empty without elements).
    const BoundingBox<dimension>& bounding_box() const;

    // Returns the number of elements.
    index_t nb_elements() const;

    // Calls `callback` on each element whose box contains `point`, in no
    // particular order, until it returns true. Throws
    // OpenQuarnGeometryException (kind 0) when a coordinate of `point` is
    // not finite.
    void visit_elements_containing(const Point<dimension>& point,
                                   ElementCallback callback) const;

    // Returns the elements whose box contains `point`, increasing. Throws
    // like visit_elements_containing.
    std::vector<index_t>
    elements_containing(const Point<dimension>& point) const;

    // Calls `callback` on each element whose box intersects `box`, in no
    // particular order, until it returns true. An empty `box` meets
    // nothing.
    void visit_elements_intersecting(const BoundingBox<dimension>& box,
                                     ElementCallback callback) const;

    // Returns the elements whose box intersects `box`, increasing.
    std::vector<index_t>
    elements_intersecting(const BoundingBox<dimension>& box) const;

    // Calls `callback` on each element whose box the ray meets, in no
    // particular order, until it returns true. The box test is widened by
    // a few units in the last place, never narrowed: a box the ray meets is
    // always reported, one it misses by a rounding error may be. Throws
    // OpenQuarnGeometryException (kind 0) when the origin or direction has
    // a coordinate that is not finite, or the direction is zero.
    void visit_elements_along_ray(const Ray<dimension>& ray,
                                  ElementCallback callback) const;

    // Returns the elements whose box the ray meets, increasing. Throws like
    // visit_elements_along_ray.
    std::vector<index_t> elements_along_ray(const Ray<dimension>& ray) const;

    // Calls `callback` on each element whose box the segment meets (both
    // ends included), in no particular order, until it returns true. A
    // zero-length segment behaves as a point. Widened like the ray test.
    // Throws OpenQuarnGeometryException (kind 0) when an end has a
    // coordinate that is not finite.
    void visit_elements_along_segment(const Segment<dimension>& segment,
                                      ElementCallback callback) const;

    // Returns the elements whose box the segment meets, increasing. Throws
    // like visit_elements_along_segment.
    std::vector<index_t>
    elements_along_segment(const Segment<dimension>& segment) const;

    // Returns the element closest to `query` for `distance`, and that
    // distance, by branch and bound: elements whose box is farther than
    // the best distance found are never measured. Among equally close
    // elements, the one returned depends on the boxes only, the same on
    // every call. Throws
    // OpenQuarnGeometryException (kind 0) when the tree has no element, a
    // coordinate of `query` is not finite, or `distance` returns NaN.
    ClosestElement closest_element(const Point<dimension>& query,
                                   ElementDistance distance) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

using AABBTree2D = AABBTree<2>;
using AABBTree3D = AABBTree<3>;
} // namespace quarn
