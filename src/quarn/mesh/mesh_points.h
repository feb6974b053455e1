#pragma once

#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/geometry/bounding_box.h>
#include <quarn/geometry/point.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
class VertexSetBuilder;
template <index_t dimension>
class QUARN_MESH_API MeshPointsBuilder;

// The points of a mesh's vertices, one per vertex, at the origin until
// set. Mixed into every mesh kind that has a geometry.
template <index_t dimension>
class QUARN_MESH_API MeshPoints {
public:
    // Returns the point of `vertex`; throws OpenQuarnMeshException (kind 0)
    // when `vertex` is out of range.
    const Point<dimension>& point(index_t vertex) const;

    // Returns every point, by vertex, for passes over a whole mesh; valid
    // until the next vertex creation or deletion.
    absl::Span<const Point<dimension>> points() const { return points_; }

    // Returns the box of all points (empty for a mesh without vertices).
    BoundingBox<dimension> bounding_box() const;

protected:
    MeshPoints() = default;
    ~MeshPoints() = default;

    // Appends `count` points at the origin.
    void append_points(index_t count);

    // Moves the points whose entry in `old2new` is not NO_ID to their new
    // index and drops the others; the new indices are 0 to the kept count
    // - 1, in any order.
    void renumber_points(const std::vector<index_t>& old2new);

    // Copies the points of `other`.
    void copy_points(const MeshPoints& other) { points_ = other.points_; }

private:
    friend class MeshPointsBuilder<dimension>;

    std::vector<Point<dimension>> points_;
};

// Edits the points of a mesh; mixed into the builders of the mesh kinds
// that have a geometry.
template <index_t dimension>
class QUARN_MESH_API MeshPointsBuilder {
public:
    // Moves `vertex` to `point`. Throws OpenQuarnMeshException (kind 0)
    // when `vertex` is out of range or a coordinate is NaN or infinite.
    void set_point(index_t vertex, const Point<dimension>& point);

    // Appends a vertex at `point` and returns its index; throws like
    // set_point on a non-finite point, before creating anything.
    index_t create_point(const Point<dimension>& point);

    // Appends one vertex per point, in order, and returns the index of the
    // first: create_point on each, with the vertex storage grown once.
    // Throws like create_point on a non-finite point, before creating
    // anything. The points may be this mesh's own.
    index_t create_points(absl::Span<const Point<dimension>> points);

protected:
    MeshPointsBuilder(MeshPoints<dimension>& points, VertexSetBuilder& vertices)
        : points_(points), vertices_(vertices) {}
    ~MeshPointsBuilder() = default;

private:
    MeshPoints<dimension>& points_;
    VertexSetBuilder& vertices_;
};
} // namespace quarn
