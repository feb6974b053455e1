/*
 * Implements BRepFromSolidElementsBuilder, which turns a solid mesh into a BRep. The wireframe
 * base class makes corners and lines from listed vertices and edges, while Impl chooses surface
 * facets and counts how many of them hold each solid edge. Edges held by one surface facet or by
 * more than two become lines, and the facets become one surface mesh. With block meshes,
 * non-tetrahedral solids are cut along surface facets directly, while tetrahedral ones go through
 * SolidCopySplitter. Without block meshes, blocks come from model boundaries. Both paths take the
 * owner's mappings, clean them and end with a unique-vertex mapping back to the input.
 */
#include <quarn/conversion/from_elements/brep_from_solid_elements_builder.h>

#include <algorithm>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/conversion/blocks/build_blocks.h>
#include <quarn/conversion/common/detail/expect_value.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/blocks_builder_from_solid.h>
#include <quarn/conversion/from_elements/detail/element_mapping_updates.h>
#include <quarn/conversion/from_elements/detail/relations_from_block_meshes.h>
#include <quarn/conversion/from_elements/detail/solid_copy_splitter.h>
#include <quarn/conversion/from_elements/detail/solid_facets.h>
#include <quarn/conversion/from_elements/detail/surface_mesh_from_facets.h>
#include <quarn/conversion/from_elements/solid_elements_conversion.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/solid_edges.h>
#include <quarn/mesh/solid_facets.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/build_model_boundaries.h>
#include <quarn/model/split_along_mesh_borders.h>

namespace quarn {
namespace detail {
namespace {
// Prefix of every exception message thrown from this builder.
constexpr const char* BUILDER = "[BRepFromSolidElementsBuilder] ";

// Turns on the edge and facet lists before the base class reads them.
const SolidMesh<3>& with_lists(SolidMesh<3>& solid) {
    if (!solid.are_edges_enabled()) {
        solid.enable_edges();
    }
    if (!solid.are_facets_enabled()) {
        solid.enable_facets();
    }
    return solid;
}

// The solid is accepted as soon as any facet side has a neighbour; the facet count check runs only
// when none has one.
void check_solid(const SolidMesh<3>& solid) {
    if (solid.nb_polyhedra() == 0) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(BUILDER, "The solid has no polyhedron"));
    }
    index_t nb_polyhedron_facets = 0;
    for (index_t p = 0; p < solid.nb_polyhedra(); ++p) {
        for (local_index_t f = 0; f < solid.nb_polyhedron_facets(p); ++f) {
            if (solid.polyhedron_adjacent({p, f})) {
                return;
            }
        }
        // Reached only for polyhedra with no adjacency; sums facet sides, so a facet shared by two
        // polyhedra counts twice.
        nb_polyhedron_facets += solid.nb_polyhedron_facets(p);
    }
    // Without any adjacency, only a solid whose polyhedra share no facet
    // is as it should be.
    if (solid.facets().nb_facets() < nb_polyhedron_facets) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat(BUILDER, "The solid polyhedra share facets but have no "
                            "adjacency: compute it before the conversion"));
    }
}

// Returns the flags of the listed indices, checked against `size`.
std::vector<bool> index_flags(absl::Span<const index_t> indices, index_t size,
                              const char* what) {
    std::vector<bool> flags(size, false);
    for (const auto index : indices) {
        if (index >= size) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat(BUILDER, what, " index ", index,
                       " out of range, the solid has ", size));
        }
        flags[index] = true;
    }
    return flags;
}

// Returns the set indices in increasing order.
std::vector<index_t> flagged(const std::vector<bool>& flags) {
    std::vector<index_t> indices;
    for (index_t index = 0; index < flags.size(); ++index) {
        if (flags[index]) {
            indices.push_back(index);
        }
    }
    return indices;
}

// Copies the three parts shared with the mapping without blocks.
void move_parts(ModelMeshesElementMapping<index_t>&& from,
                BRepMeshesElementMapping<index_t>& to) {
    to.corners = std::move(from.corners);
    to.lines = std::move(from.lines);
    to.surfaces = std::move(from.surfaces);
}
} // namespace

class BRepFromSolidElementsBuilder::Impl {
    using Owner = BRepFromSolidElementsBuilder;

public:
    // The facet list must already be enabled to size the flags; the base class constructor runs
    // with_lists first.
    Impl(BRep& brep, SolidMesh<3>& solid, absl::Span<const index_t> surfaces)
        : brep_(brep), builder_(brep), solid_(solid),
          is_surface_facet_(index_flags(surfaces, solid.facets().nb_facets(),
                                        "Surface facet")),
          // The default implementation of a type is the type's: comparing
          // types tells whether the solid is made of tetrahedra.
          tetrahedral_(solid.type_name() ==
                       TetrahedralSolid<3>::type_name_static()),
          surface_impl_(MeshFactory::default_impl(
              tetrahedral_ ? TriangulatedSurface<3>::type_name_static()
                           : PolygonalSurface<3>::type_name_static())),
          nb_vertices_(solid.nb_vertices()) {
        // Runs after index_flags, so an out-of-range surface facet is reported before an empty or
        // non-adjacent solid.
        check_solid(solid);
    }

    Result<BRepMeshesElementMapping<index_t>>
    build_with_block_mesh(Owner& owner) {
        // Border facets of the solid always become surface facets, in addition to the listed ones.
        for (const auto facet : border_facets(solid_)) {
            is_surface_facet_[facet] = true;
        }
        build_corners_and_lines(owner);
        auto surface = build_surface_mesh(owner);
        Result<BRepMeshesElementMapping<index_t>> result;
        // Non-tetrahedral solids are not split by a copy: surfaces are built without splits and
        // the blocks come straight from the solid.
        if (!tetrahedral_) {
            owner.build_surfaces_without_split(
                *surface.mesh, surface.solid_vertices, surface_facets_);
            // Released once the surfaces are built, since nothing later reads it.
            surface.mesh.reset();
            Logger::log_warn("[build_brep_with_block_mesh], we can only assure "
                             "the validity of the result if the solid is a "
                             "tetrahedral solid");
            // Removing adjacency across every surface facet makes each connected group of
            // polyhedra one future block.
            remove_adjacencies_on_facets(solid_, is_surface_facet_);
            const auto blocks = build_block_meshes(solid_);
            SplitAlongBlockMeshBorders{brep_, builder_}.split_all_blocks();
            SplitAlongSurfaceMeshBorders<BRep>{brep_, builder_}
                .split_all_surfaces();
            move_parts(owner.take_mappings(), result.mesh_elements);
            // The blocks were built from the input solid, so an empty origin maps each input
            // polyhedron to its own place.
            map_block_polyhedra(blocks, {}, result.mesh_elements.blocks);
            result.unique_vertices = finish_model();
            return result;
        }
        BRepGeometricModifier modifier{brep_, builder_};
        // Surfaces are built through the modifier, and the splits it returns drive the copy
        // splitting below.
        const auto splits = owner.build_surfaces(
            *surface.mesh, surface.solid_vertices, surface_facets_, modifier);
        surface.mesh.reset();
        auto mappings = owner.take_mappings();
        SolidCopySplitter copy{solid_, surface_facets_, brep_, modifier,
                               mappings};
        // The order of these splitting steps is kept as is; the cut copy they produce is what the
        // blocks are built from.
        copy.split_single_edge_lines(splits);
        copy.split_facets(isolated_facets());
        copy.split_problem_edges();
        // Blocks come from the cut copy, not the input, so map_block_polyhedra below needs the
        // copy's origin table.
        const auto blocks = build_block_meshes(copy.cut_along_surface_facets());
        SplitAlongBlockMeshBorders{brep_, builder_}.split_all_blocks();
        // Cleaning runs after the blocks are split along their mesh borders and before surfaces
        // are split, and it rewrites the line and surface mappings.
        clean(modifier, mappings);
        SplitAlongSurfaceMeshBorders<BRep>{brep_, builder_}
            .split_all_surfaces();
        move_parts(std::move(mappings), result.mesh_elements);
        map_block_polyhedra(blocks, copy.solid_polyhedra(),
                            result.mesh_elements.blocks);
        result.unique_vertices = finish_model();
        return result;
    }

    Result<ModelMeshesElementMapping<index_t>>
    build_without_block_mesh(Owner& owner) {
        // Adjacency is cut first in this path, even though blocks are later built from the model
        // and not from meshes.
        remove_adjacencies_on_facets(solid_, is_surface_facet_);
        build_corners_and_lines(owner);
        auto surface = build_surface_mesh(owner);
        BRepGeometricModifier modifier{brep_, builder_};
        const auto splits = owner.build_surfaces(
            *surface.mesh, surface.solid_vertices, surface_facets_, modifier);
        surface.mesh.reset();
        Result<ModelMeshesElementMapping<index_t>> result;
        result.mesh_elements = owner.take_mappings();
        // Each split made while building surfaces is carried into the mappings before cleaning
        // renumbers them.
        for (const auto& split : splits) {
            carry_model_split(split.split, result.mesh_elements);
        }
        clean(modifier, result.mesh_elements);
        SplitAlongSurfaceMeshBorders<BRep>{brep_, builder_}
            .split_all_surfaces();
        // Blocks are derived from the model's surfaces here, so no block mesh and no block mapping
        // is made.
        build_blocks(brep_, builder_);
        build_model_boundaries(brep_, builder_);
        result.unique_vertices = input_vertex_mapping(
            builder_.delete_isolated_vertices(), nb_vertices_);
        return result;
    }

    // A wireframe vertex is a corner when it is listed, when it is not on exactly two wireframe
    // edges, or when its two edges are held by different numbers of surface facets: an edge on 1
    // facet meeting an edge on 3 facets gives a corner.
    bool is_corner(const Owner& owner, index_t wireframe_vertex) const {
        const auto& corners = owner.corner_vertices();
        // binary_search needs corner_vertices sorted.
        if (std::binary_search(
                corners.begin(), corners.end(),
                owner.support_mesh_vertex_id(wireframe_vertex))) {
            return true;
        }
        const auto& wireframe = owner.wireframe();
        const auto& around = wireframe.edges_around_vertex(wireframe_vertex);
        if (around.size() != 2) {
            return true;
        }
        std::array<index_t, 2> counters;
        for (index_t k = 0; k < 2; ++k) {
            const auto& ends = wireframe.edge_vertices(around[k].edge_id);
            const auto edge = solid_.edges().edge_from_vertices(
                {owner.support_mesh_vertex_id(ends[0]),
                 owner.support_mesh_vertex_id(ends[1])});
            // Every wireframe edge is expected to be a solid edge; throws at the vertex's point
            // otherwise.
            if (!edge) {
                throw QuarnConversionModelException(
                    wireframe.point(wireframe_vertex),
                    ExceptionKind::BROKEN_EXPECTATION,
                    "[BRepFromSolidElementsBuilder::Impl::is_corner] Should "
                    "have found an edge in the solid from the vertices of "
                    "the wireframe edge.");
            }
            counters[k] = facet_counters_[*edge];
        }
        return counters[0] != counters[1];
    }

private:
    // Makes the corners and lines: the listed ones, the borders of the
    // surface facets and their junctions.
    void build_corners_and_lines(Owner& owner) {
        // Fixed here, after border facets were added, and reused by the surface mesh and splitting
        // steps.
        surface_facets_ = flagged(is_surface_facet_);
        facet_counters_ = count_facet_edges(solid_, surface_facets_);
        std::vector<index_t> lines;
        for (index_t edge = 0; edge < facet_counters_.size(); ++edge) {
            // An edge held by one surface facet borders the surface set, and one held by three or
            // more joins several surfaces; edges held by exactly two are inside a surface.
            if (facet_counters_[edge] == 1 || facet_counters_[edge] > 2) {
                lines.push_back(edge);
            }
        }
        owner.add_line_edges(lines);
        // The steps must run in this order: wireframe, then corners, then lines, then mapping
        // update.
        owner.build_wireframe_step();
        owner.build_corners_step();
        owner.build_lines_step();
        owner.update_corner_line_mappings();
    }

    SurfaceFromFacets build_surface_mesh(const Owner& owner) const {
        return surface_mesh_from_facets(
            solid_, surface_facets_, surface_impl_,
            [&owner](index_t v0, index_t v1) {
                return owner.wireframe_edge_id({v0, v1}).has_value();
            });
    }

    // The surface facets sharing no edge with another surface facet.
    std::vector<index_t> isolated_facets() const {
        std::vector<index_t> isolated;
        const auto& edges = solid_.edges();
        for (const auto facet : surface_facets_) {
            const auto& vertices = solid_.facets().facet_vertices(facet);
            bool alone = true;
            // Stops at the first edge shared with another surface facet; the modulo closes the
            // loop, so a triangle's last edge is (v2, v0).
            for (index_t k = 0; alone && k < vertices.size(); ++k) {
                const auto edge = edges.edge_from_vertices(
                    {vertices[k], vertices[(k + 1) % vertices.size()]});
                // expect_value throws if a facet edge is missing from the solid's edge list.
                alone =
                    facet_counters_[expect_value(
                        edge, "BRepFromSolidElementsBuilder::isolated_facets",
                        "solid edge of a surface facet")] == 1;
            }
            if (alone) {
                isolated.push_back(facet);
            }
        }
        return isolated;
    }

    // Builds the block meshes from `solid`, whose vertex i stands for
    // unique vertex i, and registers their vertices.
    internal::SolidBlocks build_block_meshes(const SolidMesh<3>& solid) {
        // Block vertex numbers are taken as unique vertex ids, so the solid's vertex count must
        // match.
        if (brep_.nb_unique_vertices() != solid.nb_vertices()) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::BROKEN_EXPECTATION,
                concat(BUILDER, "The solid of the blocks has ",
                       solid.nb_vertices(), " vertices for ",
                       brep_.nb_unique_vertices(), " unique vertices"));
        }
        auto blocks =
            internal::BlocksBuilderFromSolid{brep_, solid}.build_blocks_step();
        // build_blocks_step does not register vertices, so block vertex v is tied here to unique
        // vertex solid_vertices[v].
        for (const auto& block : blocks.blocks) {
            const auto component = brep_.block(block.id).component_id();
            for (index_t v = 0; v < block.solid_vertices.size(); ++v) {
                builder_.set_unique_vertex({component, v},
                                           block.solid_vertices[v]);
            }
        }
        return blocks;
    }

    void clean(BRepGeometricModifier& modifier,
               ModelMeshesElementMapping<index_t>& mappings) {
        // The clean tables renumber lines and surfaces; the mappings must follow them or they
        // point at removed elements.
        const auto cleaned = modifier.clean();
        apply_clean_tables(mappings.lines, cleaned.elements.lines);
        apply_clean_tables(mappings.surfaces, cleaned.elements.surfaces);
    }

    // Maps every input polyhedron to the block polyhedra made from it:
    // `origin` gives the input polyhedron of every polyhedron of the solid
    // the blocks were built from, or is empty when that solid is the input.
    void map_block_polyhedra(const internal::SolidBlocks& blocks,
                             const std::vector<index_t>& origin,
                             GenericMapping<index_t, MeshElement>& part) const {
        const auto nb_polyhedra = solid_.nb_polyhedra();
        part.reserve(nb_polyhedra);
        // at() throws if a polyhedron has no place or names a missing block.
        const auto map = [&blocks, &part](index_t input, index_t polyhedron) {
            const auto& place = blocks.places.at(polyhedron);
            part.map(input,
                     {blocks.blocks.at(place.block).id, place.polyhedron});
        };
        if (origin.empty()) {
            for (index_t p = 0; p < nb_polyhedra; ++p) {
                map(p, p);
            }
            return;
        }
        // Pieces grouped by input polyhedron, in input order.
        std::vector<index_t> starts(nb_polyhedra + 1, 0);
        for (const auto input : origin) {
            ++starts[input + 1];
        }
        for (index_t p = 0; p < nb_polyhedra; ++p) {
            starts[p + 1] += starts[p];
        }
        std::vector<index_t> pieces(origin.size());
        auto next = starts;
        for (index_t c = 0; c < origin.size(); ++c) {
            // Pieces of one input stay in increasing order because c grows.
            pieces[next[origin[c]]++] = c;
        }
        for (index_t p = 0; p < nb_polyhedra; ++p) {
            for (auto k = starts[p]; k < starts[p + 1]; ++k) {
                map(p, pieces[k]);
            }
        }
    }

    // Relations, model boundaries and the final unique vertices; returns
    // the vertex mapping.
    GenericMapping<index_t> finish_model() {
        // Relations come from the block meshes before the model boundaries are built; isolated
        // vertices are deleted last and the result is mapped back to the input vertices.
        create_relations_from_block_meshes(brep_, builder_);
        build_model_boundaries(brep_, builder_);
        return input_vertex_mapping(builder_.delete_isolated_vertices(),
                                    nb_vertices_);
    }

    BRep& brep_;
    BRepBuilder builder_;
    SolidMesh<3>& solid_;
    // Per facet of the solid's facet list.
    std::vector<bool> is_surface_facet_;
    // The flagged facets in increasing order, set by build_corners_and_lines.
    std::vector<index_t> surface_facets_;
    // Per edge of the solid's edge list: the surface facets holding it.
    std::vector<index_t> facet_counters_;
    const bool tetrahedral_;
    const MeshImpl surface_impl_;
    const index_t nb_vertices_;
};

// The base class is built with with_lists before impl_, so Impl sees enabled edge and facet lists,
// and the solid is checked before corners and lines are added.
BRepFromSolidElementsBuilder::BRepFromSolidElementsBuilder(
    BRep& brep, SolidMesh<3>& solid, absl::Span<const index_t> corners,
    absl::Span<const index_t> lines, absl::Span<const index_t> surfaces)
    : WireframeBuilderFromOneMesh<BRep, SolidMesh<3>>(brep, with_lists(solid)),
      impl_(std::make_unique<Impl>(brep, solid, surfaces)) {
    add_corner_vertices(corners);
    add_line_edges(lines);
}

BRepFromSolidElementsBuilder::~BRepFromSolidElementsBuilder() = default;

BRepFromSolidElementsBuilder::Result<BRepMeshesElementMapping<index_t>>
BRepFromSolidElementsBuilder::build_brep_with_block_mesh() {
    return impl_->build_with_block_mesh(*this);
}

BRepFromSolidElementsBuilder::Result<ModelMeshesElementMapping<index_t>>
BRepFromSolidElementsBuilder::build_brep_without_block_mesh() {
    return impl_->build_without_block_mesh(*this);
}

bool BRepFromSolidElementsBuilder::is_corner(index_t wireframe_vertex) const {
    return impl_->is_corner(*this, wireframe_vertex);
}
} // namespace detail

// Always takes the path with block meshes and returns its element and vertex mappings with the
// model.
ElementsConversion<BRep>
convert_solid_elements_into_brep(SolidMesh<3>& solid,
                                 absl::Span<const index_t> corner_vertices,
                                 absl::Span<const index_t> line_edges,
                                 absl::Span<const index_t> surface_facets) {
    ElementsConversion<BRep> result;
    detail::BRepFromSolidElementsBuilder builder{
        result.model, solid, corner_vertices, line_edges, surface_facets};
    auto built = builder.build_brep_with_block_mesh();
    result.mesh_elements = std::move(built.mesh_elements);
    result.unique_vertices = std::move(built.unique_vertices);
    return result;
}
} // namespace quarn
