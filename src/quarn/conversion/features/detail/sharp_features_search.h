#pragma once

#include <vector>

#include <quarn/basic/index.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/mesh/element_identifiers.h>

namespace quarn {
class BRep;

namespace internal {
// Returns the sharpness threshold of `angle` degrees, cos((180 - angle) *
// pi / 180): two polygon normals, or two consecutive line directions, whose
// dot product is at most this value meet at `angle` degrees or less.
// Throws QuarnConversionModelException (kind 0) naming `operation` and the
// value when the angle is NaN or outside [0, 180].
QUARN_CONVERSION_API double sharpness_threshold(double angle,
                                                const char* operation);

// The sharp polygon edges of one surface.
struct SharpSurfaceEdges {
    uuid surface;
    // Each inner edge once, seen from its polygon of lower index: by
    // increasing polygon, then local edge.
    std::vector<PolygonEdge> edges;
};

// Returns, for every surface in model order, its polygon edges whose two
// polygons have normals with a dot product at most `threshold`. Polygons
// without a normal (degenerate) borrow one: each, by increasing index,
// takes the normal of its first adjacent polygon (in edge order) that has
// one and hands it on to every polygon without a normal reachable through
// such polygons. Inactive surfaces give an empty list. Surfaces and ranges
// of polygons are searched in parallel, on at most `nb_threads` threads (0:
// the machine's); the result does not depend on the number of threads.
QUARN_CONVERSION_API std::vector<SharpSurfaceEdges>
find_sharp_surface_edges(const BRep& model, double threshold,
                         index_t nb_threads = 0);

// The sharp vertices of one line.
struct SharpLineVertices {
    uuid line;
    // By increasing vertex.
    std::vector<index_t> vertices;
};

// Returns, for every line in model order, its vertices where exactly two
// edges meet and the unit directions p - a and c - p (p the vertex, a and
// c the other ends of its first and second edge) have a dot product at
// most `threshold`. Inactive lines give an empty list. Lines and ranges of
// vertices are searched in parallel, on at most `nb_threads` threads (0:
// the machine's); the result does not depend on the number of threads.
// Throws the platform's geometry exception ("[Point::
// operator/] Cannot divide Point by something close to zero") when a
// tested vertex has an edge of zero length. Instantiated for Section and
// BRep.
template <typename Model>
QUARN_CONVERSION_API std::vector<SharpLineVertices>
find_sharp_line_vertices(const Model& model, double threshold,
                         index_t nb_threads = 0);
} // namespace internal
} // namespace quarn
