/*
 * Splits a solid mesh into BRep blocks, one for each group of connected polyhedra found by the
 * solid identifier, and fills the block meshes in parallel. build_blocks_step first adds every
 * block on the calling thread, creates its mesh builder and records in `places`, for each grouped
 * solid polyhedron, its block and its index inside that block. One BlockMeshTask per block then
 * copies its polyhedra, creates each block vertex on first use and links adjacencies only inside
 * the block. The returned SolidBlocks keeps, for each block, its id and the solid polyhedra and
 * vertices behind its mesh elements.
 */
#include <quarn/conversion/from_elements/blocks_builder_from_solid.h>

#include <absl/container/flat_hash_map.h>
#include <absl/types/span.h>
#include <tbb/task_group.h>

#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/solid_identifier.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/solid_polyhedra_extraction.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace quarn {
namespace internal {
namespace {
// Builds the mesh of one block from its group of solid polyhedra. Reads
// the solid and the shared place table, writes only its own block.
class BlockMeshTask {
public:
    BlockMeshTask(const SolidMesh<3>& solid,
                  const std::vector<SolidBlocks::Place>& places,
                  index_t block_index, const SolidMesh<3>& block_mesh,
                  SolidMeshBuilder<3>& builder, SolidBlocks::Block& block)
        : solid_(solid), places_(places), block_index_(block_index),
          block_mesh_(block_mesh), builder_(builder), block_(block) {}

    // The order matters: adjacencies index polyhedra that create_polyhedra made, and the attribute
    // imports read `solid_vertices`, which create_polyhedra fills; entry i of each span is the
    // solid element behind block element i.
    void run() {
        create_polyhedra();
        set_adjacencies();
        block_mesh_.vertex_attribute_manager().import(
            solid_.vertex_attribute_manager(),
            absl::Span<const index_t>{block_.solid_vertices});
        block_mesh_.polyhedron_attribute_manager().import(
            solid_.polyhedron_attribute_manager(),
            absl::Span<const index_t>{block_.solid_polyhedra});
    }

private:
    // A solid vertex gets the next block index the first time it is met, and the point is created
    // in the same step, so block vertex i is always solid_vertices[i]. For example, a first
    // polyhedron on solid vertices 7, 3, 9, 2 gets block vertices 0, 1, 2, 3, and a later one
    // using 3 reuses 1.
    void create_polyhedra() {
        // Keyed by the group's own vertices: a dense table of the whole
        // solid per block would cost blocks x vertices.
        absl::flat_hash_map<index_t, index_t> block_vertex;
        block_vertex.reserve(block_.solid_polyhedra.size());
        PolyhedronVertices vertices;
        for (const auto polyhedron : block_.solid_polyhedra) {
            vertices.clear();
            for (const auto vertex : solid_.polyhedron_vertices(polyhedron)) {
                const auto [it, inserted] = block_vertex.try_emplace(
                    vertex, static_cast<index_t>(block_.solid_vertices.size()));
                if (inserted) {
                    block_.solid_vertices.push_back(vertex);
                    builder_.create_point(solid_.point(vertex));
                }
                vertices.push_back(it->second);
            }
            // Polyhedra are created in the order of solid_polyhedra, so block polyhedron p is
            // solid_polyhedra[p], the same index stored in `places`.
            create_polyhedron_as(builder_, solid_, polyhedron, vertices);
        }
    }

    void set_adjacencies() {
        const auto& polyhedra = block_.solid_polyhedra;
        for (index_t polyhedron = 0; polyhedron < polyhedra.size();
             ++polyhedron) {
            const auto solid_polyhedron = polyhedra[polyhedron];
            for (local_index_t f = 0;
                 f < solid_.nb_polyhedron_facets(solid_polyhedron); ++f) {
                const auto adjacent =
                    solid_.polyhedron_adjacent({solid_polyhedron, f});
                // A facet on the border of the solid has no neighbour to link.
                if (!adjacent) {
                    continue;
                }
                const auto& place = places_[*adjacent];
                // A neighbour in another block is left unlinked, so that facet becomes a border of
                // this block's mesh.
                if (place.block == block_index_) {
                    builder_.set_polyhedron_adjacent({polyhedron, f},
                                                     place.polyhedron);
                }
            }
        }
    }

    const SolidMesh<3>& solid_;
    const std::vector<SolidBlocks::Place>& places_;
    const index_t block_index_;
    const SolidMesh<3>& block_mesh_;
    SolidMeshBuilder<3>& builder_;
    SolidBlocks::Block& block_;
};
} // namespace

class BlocksBuilderFromSolid::Impl {
public:
    Impl(BRep& brep, const SolidMesh<3>& solid)
        : brep_(brep), builder_(brep), solid_(solid), identifier_(solid) {}

    SolidBlocks build_blocks_step() {
        // Identification must run before the groups are read.
        identifier_.identify_polyhedra();
        const auto& groups = identifier_.identified_connected_polyhedra();
        SolidBlocks result;
        result.places.resize(solid_.nb_polyhedra());
        result.blocks.resize(groups.size());
        // Every model change and every builder is made here, on the calling
        // thread; the tasks only fill their own block mesh.
        std::vector<std::unique_ptr<SolidMeshBuilder<3>>> builders;
        builders.reserve(groups.size());
        std::vector<const SolidMesh<3>*> meshes;
        meshes.reserve(groups.size());
        // Blocks, builders and mesh pointers are created here so that the tasks below never change
        // the BRep itself. places[groups[k][p]] = {k, p} matches block.solid_polyhedra =
        // groups[k], so a place's polyhedron index is a block polyhedron index.
        for (index_t k = 0; k < groups.size(); ++k) {
            auto& block = result.blocks[k];
            block.id = builder_.add_block(solid_.impl_name());
            builders.push_back(builder_.block_mesh_builder(block.id));
            meshes.push_back(&brep_.block(block.id).mesh());
            block.solid_polyhedra = groups[k];
            for (index_t p = 0; p < groups[k].size(); ++p) {
                result.places[groups[k][p]] = {k, p};
            }
        }
        // `places` is only read once the tasks start; each task writes only blocks[k] through
        // builders[k], so tasks do not share anything they write.
        tbb::task_group tasks;
        for (index_t k = 0; k < groups.size(); ++k) {
            tasks.run([this, k, &result, &builders, &meshes] {
                BlockMeshTask{solid_,     result.places, k,
                              *meshes[k], *builders[k],  result.blocks[k]}
                    .run();
            });
        }
        // Waiting is required before returning: the tasks hold references to `result`, `builders`
        // and `meshes`, which live in this call.
        tasks.wait();
        return result;
    }

private:
    BRep& brep_;
    BRepBuilder builder_;
    const SolidMesh<3>& solid_;
    detail::SolidIdentifier<3> identifier_;
};

// All state lives in Impl, so the public class only forwards.
BlocksBuilderFromSolid::BlocksBuilderFromSolid(BRep& brep,
                                               const SolidMesh<3>& solid)
    : impl_(std::make_unique<Impl>(brep, solid)) {}

BlocksBuilderFromSolid::~BlocksBuilderFromSolid() = default;

SolidBlocks BlocksBuilderFromSolid::build_blocks_step() {
    return impl_->build_blocks_step();
}
} // namespace internal
} // namespace quarn
