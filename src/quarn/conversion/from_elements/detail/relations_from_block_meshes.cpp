/*
 * Works out how the blocks of a BRep relate to its other components by checking which block mesh
 * elements share each component's unique vertices. It also adds corners where surfaces touch
 * inside themselves. create_relations_from_block_meshes runs four passes through one builder:
 * surfaces to blocks, then free lines, then free corners, then contact corners. Only the first
 * polygon, edge or vertex of each component is looked at, so every element of a component is taken
 * to sit among the same blocks. Contact corners are made last, so the corner pass gives them no
 * block relation.
 */
#include <quarn/conversion/from_elements/detail/relations_from_block_meshes.h>

#include <algorithm>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/linked_hash_set.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/component_kind.h>
#include <quarn/model/component_mesh_elements.h>

namespace quarn {
namespace detail {
namespace {
// Built on the first call and reused afterwards; the corner pass compares each component mesh
// vertex's type against it.
const ComponentType& block_type() {
    static const auto type = Block<3>::component_type_static();
    return type;
}

void create_block_surface_relations(const BRep& brep, BRepBuilder& builder) {
    for (const auto& surface : brep.surfaces()) {
        // Maps each block around polygon 0 to its facets lying on that polygon. A block with two
        // such facets has polyhedra on both sides of the surface.
        const auto blocks = block_component_mesh_polygons(brep, surface, 0);
        if (blocks.size() == 1) {
            const auto& [block, facets] = *blocks.begin();
            if (facets.size() == 1) {
                builder.add_surface_block_boundary_relationship(
                    surface, brep.block(block));
            } else if (facets.size() == 2) {
                builder.add_surface_block_internal_relationship(
                    surface, brep.block(block));
            } else {
                throw QuarnConversionModelException(
                    surface.mesh().polygon_barycenter(0),
                    ExceptionKind::BROKEN_EXPECTATION,
                    "[BRepFromSolidElementsBuilder::create_block_surface_"
                    "relations] Surface polygon should have one or two block "
                    "polyhedra around it.");
            }
        } else if (blocks.size() == 2) {
            // When two blocks meet at the surface, it bounds both of them, whatever their facet
            // counts.
            for (const auto& [block, facets] : blocks) {
                builder.add_surface_block_boundary_relationship(
                    surface, brep.block(block));
            }
        } else {
            // This branch also covers zero blocks, when polygon 0 lies on no block facet.
            throw QuarnConversionModelException(
                surface.mesh().polygon_barycenter(0),
                ExceptionKind::BROKEN_EXPECTATION,
                concat("[BRepFromSolidElementsBuilder::create_block_surface_"
                       "relations] Surface polygon should have one or two "
                       "blocks around it, not ",
                       blocks.size()));
        }
    }
}

void create_block_line_relations(const BRep& brep, BRepBuilder& builder) {
    for (const auto& line : brep.lines()) {
        // Only lines that bound nothing and lie in no surface are related to a block here. All
        // other lines are skipped.
        if (brep.nb_incidences(line.id()) != 0 ||
            brep.nb_embedding_surfaces(line) != 0) {
            continue;
        }
        // Edge 0 stands for the whole line. block_edges needs exactly one entry, so a line on an
        // interface between blocks throws.
        const auto edges = component_mesh_edges(brep, line, 0);
        if (edges.block_edges.size() != 1) {
            throw QuarnConversionModelException(
                line.mesh().edge_barycenter(0),
                ExceptionKind::BROKEN_EXPECTATION,
                "[BRepFromSolidElementsBuilder::create_block_line_relations] "
                "Line edge should have only one block around it.");
        }
        builder.add_line_block_internal_relationship(
            line, brep.block(edges.block_edges.begin()->first));
    }
}

void create_block_corner_relations(const BRep& brep, BRepBuilder& builder) {
    for (const auto& corner : brep.corners()) {
        // As with lines, only corners that bound nothing and are embedded in nothing are handled
        // here.
        if (brep.nb_incidences(corner.id()) != 0 ||
            brep.nb_embeddings(corner.id()) != 0) {
            continue;
        }
        const auto unique_vertex =
            brep.unique_vertex({corner.component_id(), 0});
        // Several vertices of one block mesh can share the unique vertex. The set keeps each block
        // once, so a corner that one block touches twice still counts once.
        LinkedHashSet<uuid> blocks;
        for (const auto& cmv : brep.component_mesh_vertices(unique_vertex)) {
            if (cmv.component_id.type() == block_type()) {
                blocks.insert(cmv.component_id.id());
            }
        }
        // No block (a corner outside every block mesh) throws, and so do two blocks (a corner on a
        // block interface).
        if (blocks.size() != 1) {
            throw QuarnConversionModelException(
                corner.mesh().point(0), ExceptionKind::BROKEN_EXPECTATION,
                "[BRepFromSolidElementsBuilder::create_block_corner_"
                "relations] Surface polygon should have one block around "
                "it.");
        }
        builder.add_corner_block_internal_relationship(
            corner, brep.block(*blocks.begin()));
    }
}

// A surface touched at a point inside it by another surface or a line
// needs a corner there when nothing else ties them together in the
// topology: a line through the point ties the surfaces it bounds or holds.
// The corner is internal to every surface no such line ties, and to every
// line through the point (lines pass there: their ends carry corners).
void create_surface_contact_corners(BRep& brep, BRepBuilder& builder) {
    for (const auto& surface : brep.surfaces()) {
        const auto& mesh = surface.mesh();
        // Every vertex of every surface is visited, so a unique vertex shared by several surfaces
        // is reached once per surface.
        for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
            // Border vertices sit on the surface's boundary and are left out.
            if (mesh.is_vertex_on_border(vertex)) {
                continue;
            }
            const auto unique_vertex =
                brep.unique_vertex({surface.component_id(), vertex});
            bool has_corner = false;
            // The set holds the current surface itself, so a size of two means exactly one other
            // surface touches the point.
            LinkedHashSet<uuid> surfaces;
            LinkedHashSet<uuid> lines;
            for (const auto& cmv :
                 brep.component_mesh_vertices(unique_vertex)) {
                switch (component_kind(cmv.component_id.type())) {
                case ComponentKind::corner:
                    has_corner = true;
                    break;
                case ComponentKind::line:
                    lines.insert(cmv.component_id.id());
                    break;
                case ComponentKind::surface:
                    surfaces.insert(cmv.component_id.id());
                    break;
                default:
                    break;
                }
            }
            // Example: a vertex shared with no other surface and no line gives one surface and no
            // lines, so it is skipped. With one line through it, it goes on even when no second
            // surface is there.
            if (has_corner || (surfaces.size() < 2 && lines.empty())) {
                continue;
            }
            // The surfaces a line through the point bounds or holds are
            // tied to the others by that line already.
            std::vector<uuid> untied;
            // The current surface is tested too. If no line through the point bounds or holds it,
            // it gets the corner as well.
            for (const auto& other : surfaces) {
                const auto tied = std::any_of(
                    lines.begin(), lines.end(), [&](const uuid& line) {
                        return brep.is_boundary(line, other) ||
                               brep.is_internal(line, other);
                    });
                if (!tied) {
                    untied.push_back(other);
                }
            }
            if (untied.empty()) {
                continue;
            }
            // Tying vertex 0 of the new corner to the same unique vertex is what lets later visits
            // of this point from other surfaces find has_corner and skip, so each point gets at
            // most one corner.
            const auto& id = builder.add_corner();
            builder.corner_mesh_builder(id)->create_point(mesh.point(vertex));
            const auto& corner = brep.corner(id);
            builder.set_unique_vertex({corner.component_id(), 0},
                                      unique_vertex);
            for (const auto& other : untied) {
                builder.add_corner_surface_internal_relationship(
                    corner, brep.surface(other));
            }
            for (const auto& line : lines) {
                builder.add_corner_line_internal_relationship(corner,
                                                              brep.line(line));
            }
        }
    }
}
} // namespace

void create_relations_from_block_meshes(BRep& brep, BRepBuilder& builder) {
    create_block_surface_relations(brep, builder);
    create_block_line_relations(brep, builder);
    create_block_corner_relations(brep, builder);
    create_surface_contact_corners(brep, builder);
}
} // namespace detail
} // namespace quarn
