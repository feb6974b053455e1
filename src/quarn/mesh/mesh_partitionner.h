#pragma once

#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;

// Options of mesh_partitionner.
struct PartitionnerParameters {
    // Number of parts wanted; at least 1.
    index_t nb_parts{2};
};

// Splits the solid's polyhedra into `nb_parts` compact parts of about the
// same size and returns one list of polyhedron indices per part, each
// list increasing; every polyhedron is in exactly one list. Parts are cut
// with METIS on the graph of polyhedra joined across adjacent facets
// (adjacency set on one side only counts), with a fixed seed: the same
// solid always gives the same lists. Parts are non-empty whenever the
// solid has at least `nb_parts` polyhedra; with fewer, polyhedron i makes
// up part i alone and the last parts stay empty (all of them for a solid
// without polyhedra). One part takes every polyhedron without METIS.
// On a solid whose polyhedra are all joined through facets, METIS is
// asked for parts joined likewise (a part touching the rest of itself
// through edges or vertices only would make several volumes); a
// disconnected solid is partitioned without that demand. Throws
// OpenQuarnMeshException (kind 0) when nb_parts is 0 or the counts exceed
// METIS's 32-bit indices, and (kind 1) when METIS reports a failure.
QUARN_MESH_API std::vector<std::vector<index_t>>
mesh_partitionner(const SolidMesh<3>& solid,
                  const PartitionnerParameters& parameters);
} // namespace quarn
