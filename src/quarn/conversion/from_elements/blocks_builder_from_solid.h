#pragma once

#include <memory>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
class BRep;
template <index_t dimension>
class SolidMesh;

namespace internal {
// What BlocksBuilderFromSolid::build_blocks_step() made.
struct SolidBlocks {
    // One created block.
    struct Block {
        uuid id;
        // Block mesh vertex i comes from solid vertex solid_vertices[i].
        std::vector<index_t> solid_vertices;
        // Block polyhedron i is solid polyhedron solid_polyhedra[i]; the
        // list is increasing.
        std::vector<index_t> solid_polyhedra;
    };

    // Where a solid polyhedron went.
    struct Place {
        // Index in `blocks`.
        index_t block{NO_ID};
        // Polyhedron of that block's mesh.
        index_t polyhedron{NO_ID};
    };

    // The blocks in creation order.
    std::vector<Block> blocks;
    // The place of every solid polyhedron.
    std::vector<Place> places;
};

// Creates the blocks of a BRep from a solid whose polyhedron adjacency is
// already removed across the future surfaces: every group of polyhedra
// connected through adjacency becomes one block whose mesh (of the solid's
// implementation) is a copy of the group, with the solid's vertex and
// polyhedron attributes. Keeps references to both; the solid must not
// change while the builder lives.
class QUARN_CONVERSION_API BlocksBuilderFromSolid {
public:
    BlocksBuilderFromSolid(BRep& brep, const SolidMesh<3>& solid);
    ~BlocksBuilderFromSolid();

    // Adds one block per group, groups ordered by their smallest
    // polyhedron, and builds the block meshes in parallel, one task per
    // block. Within a block, polyhedra keep the solid's relative order,
    // vertex and facet order, and adjacency; vertices come in order of
    // first use. The block meshes are not registered on unique vertices.
    // Rethrows, once every task has ended, the first exception a task
    // threw.
    SolidBlocks build_blocks_step();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace internal
} // namespace quarn
