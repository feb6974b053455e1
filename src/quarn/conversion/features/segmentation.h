#pragma once

#include <string_view>

#include <quarn/basic/index.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;

// Name of the polyhedron attribute (unsigned 32-bit, default 0) holding
// the segment of every polyhedron of a segmented block mesh.
inline constexpr std::string_view SEGMENTATION_ID_NAME{"segmentation_id"};

// Cuts every block mesh of a BRep into compact segments (METIS, through
// mesh_partitionner) whose number grows with the block's polyhedron count
// and the machine's hardware threads (internal::segment_count), records
// each polyhedron's segment in "segmentation_id", cuts the mesh adjacency
// between segments, and rebuilds the topology without
// `regroup_components`: the cut facets become surfaces and every segment
// a block, with the lines and corners they need. The corners, lines and
// surfaces the rebuilding adds are grouped in collections named
// "segmentation_collection" (one per type at most, only when not empty).
// Blocks too small for two segments are left alone and get no attribute.
// Where segments meet along a single mesh edge, the rebuilding may split
// the polyhedra around that edge in two: `mesh_elements` maps each
// initial polyhedron to all of its pieces.
//
// Throws what the partitioner, the attribute manager (an existing
// "segmentation_id" of another type) and the rebuilding throw; blocks
// segmented before the failure keep their cuts.
//
// Cost: about 4.8 µs and 230 bytes of peak heap per tetrahedron for a
// 1 M-tetrahedron block cut into 48 segments (3.6 µs at 100 k and 5
// segments) (bench/segmentation_bench.cpp, Release build, 2-core AMD EPYC
// server).
QUARN_CONVERSION_API BRepMappings add_brep_segmentation(BRep& model);

// Removes the surfaces, lines and corners of the collections named
// "segmentation_collection", and those collections, then rebuilds the
// topology with `regroup_components`, which merges the segments of each
// block back into one. The removed components are listed in
// `removed_components`; "segmentation_id" stays on the block meshes.
// Cost: about 2.4 µs per tetrahedron for 1 M tetrahedra in 48 segments
// (1.4 µs at 100 k) (bench/segmentation_bench.cpp).
QUARN_CONVERSION_API BRepMappings remove_brep_segmentation(BRep& model);

namespace internal {
// Returns the number of segments of a block mesh of `nb_polyhedra` on a
// machine of `nb_threads` hardware threads (0 counts as 1): n / 10 when n <
// 8 h, else n / (10 min(n / (8 h), 2048)), with integer divisions.
QUARN_CONVERSION_API index_t segment_count(index_t nb_polyhedra,
                                           index_t nb_threads);

// add_brep_segmentation with the segment counts of a machine of
// `nb_threads` hardware threads.
QUARN_CONVERSION_API BRepMappings add_brep_segmentation(BRep& model,
                                                        index_t nb_threads);
} // namespace internal
} // namespace quarn
