#pragma once

#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;
class Section;

// Makes the sharp features of a BRep explicit, then rebuilds its topology
// (ModelBuilderFromUniqueVertices with `regroup_components`): the edges
// inside a surface where two polygons meet at `angle` degrees or less
// become one new line, which the rebuilding cuts at corners and along
// which it splits the surfaces (and re-identifies the blocks); the line
// vertices of active lines where exactly two edges turn by `angle`
// degrees or less, and that carry no corner yet, get a new corner.
// Inactive surfaces and lines are not searched. The new lines and corners,
// and the corners the rebuilding adds, are grouped in a line and a corner
// collection named "sharp_collection" (only when not empty); they are new
// to the caller: no mapping entry leads to them and they are not listed
// as unchanged. The angle is in degrees.
//
// Throws QuarnConversionModelException (kind 0) when the angle is NaN or
// outside [0, 180], when the model has no unique vertex, or when a vertex
// of a sharp edge or sharp line vertex has none ("[add_sharp_features]
// Missing unique vertices on input model", the vertex's point attached);
// the platform's geometry exception when a tested line vertex ends an edge
// of zero length; kind 1 when the rebuilding adds a line. Nothing is
// rolled back.
//
// Cost: linear, about 0.5 to 1.0 µs per triangle on a 1 M-triangle model,
// nearly all in the rebuilding, the search running on all hardware
// threads; the peak heap of the conversion and this call together is
// about 340 bytes per triangle (bench/sharp_features_bench.cpp, Release
// build, 2-core AMD EPYC server).
QUARN_CONVERSION_API BRepMappings add_sharp_features(BRep& model, double angle);

// Adds a corner at every sharp line vertex of a Section (see the BRep
// version; surfaces are not searched), groups the new corners in a corner
// collection named "sharp_collection" and rebuilds the topology. Throws
// like the BRep version, and QuarnConversionModelException (kind 0) when
// the rebuilding adds a corner or a line.
QUARN_CONVERSION_API SectionMappings add_sharp_features(Section& model,
                                                        double angle);

// Removes the corners and lines of the collections named
// "sharp_collection", and those collections, then rebuilds the topology
// with `regroup_components`, which merges the lines and surfaces the
// removed components separated. Collections of other names stay. The
// removed components are listed in `removed_components`. Throws
// QuarnConversionModelException (kind 0) when the rebuilding adds a
// corner or a line, after logging each added corner at debug level. Cost:
// that of the rebuilding, as for add_sharp_features (not measured apart).
QUARN_CONVERSION_API BRepMappings remove_sharp_features(BRep& model);

// Removes the corners of the corner collections named "sharp_collection",
// and those collections, then rebuilds the topology with
// `regroup_components`. The removed corners are listed in
// `removed_components`.
QUARN_CONVERSION_API SectionMappings remove_sharp_features(Section& model);
} // namespace quarn
