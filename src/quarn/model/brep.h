#pragma once

#include <memory>

#include <quarn/model/block.h>
#include <quarn/model/component_model.h>

namespace quarn {
class BRepBuilder;

// A 3D model: corners, lines, surfaces, blocks, model boundaries (groups of
// surfaces) and collections. Movable, not copyable.
class QUARN_MODEL_API BRep : public ComponentModel<3> {
public:
    static constexpr index_t dim = 3;

    BRep();
    ~BRep();
    BRep(BRep&&) noexcept;
    BRep& operator=(BRep&&) noexcept;

    // Returns the file extension of saved models, "oq_brep".
    static const char* native_extension() { return "oq_brep"; }

    // Returns the number of blocks.
    index_t nb_blocks() const;

    // Tells whether a block has uuid `id`.
    bool has_block(const uuid& id) const;

    // Returns the block `id`; throws OpenQuarnModelException (kind 0) when
    // absent.
    const Block<3>& block(const uuid& id) const;

    // Returns the block `id` for editing its mesh; throws when absent.
    Block<3>& modifiable_block(const uuid& id);

    // Returns the blocks in creation order.
    ComponentRange<Block<3>> blocks() const;

    using ComponentModel<3>::boundaries;
    using ComponentModel<3>::incidences;
    using ComponentModel<3>::internal_corners;
    using ComponentModel<3>::internal_lines;
    using ComponentModel<3>::is_boundary;
    using ComponentModel<3>::is_internal;

    // Returns the surfaces bounding `block`.
    ComponentRange<Surface<3>> boundaries(const Block<3>& block) const;

    // Returns the blocks `surface` bounds.
    ComponentRange<Block<3>> incidences(const Surface<3>& surface) const;

    // Return the components internal to `block`.
    ComponentRange<Corner<3>> internal_corners(const Block<3>& block) const;
    ComponentRange<Line<3>> internal_lines(const Block<3>& block) const;
    ComponentRange<Surface<3>> internal_surfaces(const Block<3>& block) const;

    // Return the blocks a component is internal to.
    ComponentRange<Block<3>> embedding_blocks(const Corner<3>& corner) const;
    ComponentRange<Block<3>> embedding_blocks(const Line<3>& line) const;
    ComponentRange<Block<3>> embedding_blocks(const Surface<3>& surface) const;
    index_t nb_embedding_blocks(const Surface<3>& surface) const;

    // Tells whether `surface` bounds `block`.
    bool is_boundary(const Surface<3>& surface, const Block<3>& block) const;

    // Tells whether `surface` is internal to `block`.
    bool is_internal(const Surface<3>& surface, const Block<3>& block) const;

private:
    friend class BRepBuilder;

    class Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace quarn
