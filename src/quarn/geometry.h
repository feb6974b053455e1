#pragma once

// The whole public API of the geometry layer: points, vectors, boxes,
// elementary shapes and their measures, and nearest-neighbour search.

#include <quarn/geometry/barycentric_coordinates.h>
#include <quarn/geometry/basic_objects.h>
#include <quarn/geometry/bounding_box.h>
#include <quarn/geometry/distance.h>
#include <quarn/geometry/epsilon.h>
#include <quarn/geometry/mensuration.h>
#include <quarn/geometry/nn_search.h>
#include <quarn/geometry/point.h>
#include <quarn/geometry/position.h>
#include <quarn/geometry/vector.h>
#include <quarn/geometry/aabb_tree.h>
#include <quarn/geometry/intersection.h>
#include <quarn/geometry/ray.h>
#include <quarn/geometry/triangle_distance.h>
#include <quarn/geometry/tolerance.h>
#include <quarn/geometry/predicates.h>
