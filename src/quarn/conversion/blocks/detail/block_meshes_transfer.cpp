/*
 * Moves block meshes from old blocks onto the new blocks that old2new maps them to, and records
 * where every old polyhedron and vertex went. transfer() visits each old block and picks one of
 * three cases. An empty mesh only passes its attribute definitions on. Several old blocks feeding
 * one new block are merged. One old block feeding several new blocks is cut along the surfaces
 * they share and split by ray tracing. Both merge and split install the new mesh through the
 * builder, then fill in the element and vertex mappings, then repair non-manifold vertices, and
 * that repair extends the vertex mapping to the copies it creates.
 */
#include <quarn/conversion/blocks/detail/block_meshes_transfer.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/basic/linked_hash_set.h>
#include <quarn/basic/mesh_element.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/solid_identifier.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/solid_polyhedra_extraction.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/brep_ray_tracing.h>
#include <quarn/model/component_mesh_elements.h>
#include <quarn/model/split_along_mesh_borders.h>

namespace quarn {
namespace internal {
namespace {
class BlockMeshesTransfer {
public:
    BlockMeshesTransfer(const BRep& model, BRepBuilder& builder,
                        const GenericMapping<uuid>& old2new,
                        BRepMappings& mappings)
        : model_(model), builder_(builder), old2new_(old2new),
          elements_(mappings.mesh_elements.blocks),
          vertices_(mappings.mesh_vertices.blocks) {}

    // `handled` stops an old block that was already merged as part of a group from being visited
    // again. With old A and B mapping to new N, A's turn merges both and marks both, so B is
    // skipped.
    void transfer() {
        absl::flat_hash_set<uuid> handled;
        for (const auto& block : model_.blocks()) {
            const auto& id = block.id();
            if (!old2new_.has_mapping_input(id) || handled.contains(id)) {
                continue;
            }
            const auto& news = old2new_.in2out(id);
            // A block without polyhedra records no element or vertex mapping at all.
            if (block.mesh().nb_polyhedra() == 0) {
                copy_attribute_definitions(block, news);
                handled.insert(id);
            } else if (news.size() == 1 &&
                       old2new_.out2in(news.front()).size() >= 2) {
                const auto& olds = old2new_.out2in(news.front());
                merge(olds, model_.block(news.front()));
                handled.insert(olds.begin(), olds.end());
            } else if (news.size() >= 2) {
                split(block, news);
                handled.insert(id);
            } else {
                // A block with a mesh that maps one-to-one, or maps to no new block, lands here.
                throw QuarnConversionModelException(
                    {}, ExceptionKind::BROKEN_EXPECTATION,
                    "[BRepBlockBuilder::transfer_block_meshes] Mapping "
                    "configuration not managed.");
            }
        }
    }

private:
    template <typename List>
    void copy_attribute_definitions(const Block<3>& old_block,
                                    const List& news) {
        const auto& old_mesh = old_block.mesh();
        for (const auto& id : news) {
            const auto& mesh = model_.block(id).mesh();
            mesh.vertex_attribute_manager().import(
                old_mesh.vertex_attribute_manager(),
                absl::Span<const index_t>{});
            mesh.polyhedron_attribute_manager().import(
                old_mesh.polyhedron_attribute_manager(),
                absl::Span<const index_t>{});
        }
    }

    // Returns the implementation the old meshes share, or the default
    // polyhedral solid when they differ.
    template <typename List>
    MeshImpl merged_mesh_type(const List& olds) const {
        // `olds` holds at least two blocks here, so front() exists.
        const auto first = model_.block(olds.front()).mesh_type();
        for (const auto& id : olds) {
            if (model_.block(id).mesh_type() != first) {
                return MeshFactory::default_impl(
                    PolyhedralSolid<3>::type_name_static());
            }
        }
        return first;
    }

    // Builds one mesh from the polyhedra of `olds`: vertices on one unique
    // vertex become one, and a polyhedron repeating the vertex cycle of an
    // earlier one is not created again (it maps to the earlier one).
    template <typename List>
    void merge(const List& olds, const Block<3>& target) {
        auto mesh = SolidMesh<3>::create(merged_mesh_type(olds));
        auto mesh_builder = SolidMeshBuilder<3>::create(*mesh);
        absl::flat_hash_map<index_t, index_t> vertex_of_unique;
        std::vector<index_t> unique_of_vertex;
        absl::flat_hash_map<detail::VertexCycle<std::vector<index_t>>, index_t>
            polyhedron_of_cycle;
        for (const auto& old_id : olds) {
            const auto& old_block = model_.block(old_id);
            const auto& old_mesh = old_block.mesh();
            const auto component = old_block.component_id();
            // An entry stays NO_ID until some polyhedron uses that vertex, and such vertices are
            // later mapped to nothing.
            std::vector<index_t> vertex_old2new(old_mesh.nb_vertices(), NO_ID);
            // Only created polyhedra pass their attribute values on.
            std::vector<index_t> created_old2new(old_mesh.nb_polyhedra(),
                                                 NO_ID);
            // The result is cached per old block. Vertices of different old blocks that share a
            // unique vertex become one new vertex. A vertex with no unique vertex gets a fresh
            // point each time a new old block is read.
            const auto new_vertex = [&](index_t v) {
                auto& result = vertex_old2new[v];
                if (result != NO_ID) {
                    return result;
                }
                const auto unique = model_.unique_vertex({component, v});
                if (unique != NO_ID) {
                    const auto found = vertex_of_unique.find(unique);
                    if (found != vertex_of_unique.end()) {
                        // Writing into `result` caches the shared vertex for the next polyhedron
                        // that uses `v`.
                        return result = found->second;
                    }
                }
                result = mesh_builder->create_point(old_mesh.point(v));
                // One entry is pushed per created point, in creation order. Position v is later
                // read as new vertex v.
                unique_of_vertex.push_back(unique);
                if (unique != NO_ID) {
                    vertex_of_unique.emplace(unique, result);
                }
                return result;
            };
            for (index_t p = 0; p < old_mesh.nb_polyhedra(); ++p) {
                std::vector<index_t> vertices;
                for (const auto v : old_mesh.polyhedron_vertices(p)) {
                    vertices.push_back(new_vertex(v));
                }
                // The slot starts as NO_ID, and only the first polyhedron with this vertex cycle
                // fills it.
                const auto [it, inserted] = polyhedron_of_cycle.try_emplace(
                    detail::VertexCycle<std::vector<index_t>>{vertices}, NO_ID);
                if (inserted) {
                    // Local facet indices stay valid because `vertices` keeps the old polyhedron's
                    // vertex order.
                    std::vector<std::vector<local_index_t>> facets;
                    for (index_t f = 0; f < old_mesh.nb_polyhedron_facets(p);
                         ++f) {
                        facets.push_back(
                            old_mesh.polyhedron_facet_local_vertices(
                                {p, static_cast<local_index_t>(f)}));
                    }
                    it->second =
                        mesh_builder->create_polyhedron(vertices, facets);
                    created_old2new[p] = it->second;
                }
                // A repeated polyhedron still gets an element mapping, to the polyhedron created
                // earlier. Its created_old2new entry stays NO_ID, though.
                elements_.map({old_id, p}, {target.id(), it->second});
            }
            for (index_t v = 0; v < old_mesh.nb_vertices(); ++v) {
                if (vertex_old2new[v] != NO_ID) {
                    vertices_.map({old_id, v},
                                  {target.id(), vertex_old2new[v]});
                } else {
                    // No polyhedron uses it: gone with the old block.
                    vertices_.map_to_nothing({old_id, v});
                }
            }
            mesh->vertex_attribute_manager().import(
                old_mesh.vertex_attribute_manager(), vertex_old2new);
            mesh->polyhedron_attribute_manager().import(
                old_mesh.polyhedron_attribute_manager(), created_old2new);
        }
        // Adjacencies are computed after every old block is read, so facets shared across old
        // blocks become linked.
        mesh_builder->compute_polyhedron_adjacencies();
        // `mesh` is moved away here, so unique vertices are set afterwards through the target's
        // component, on the installed mesh.
        builder_.update_block_mesh(target, std::move(mesh));
        const auto component = target.component_id();
        for (index_t v = 0; v < unique_of_vertex.size(); ++v) {
            if (unique_of_vertex[v] != NO_ID) {
                builder_.set_unique_vertex({component, v}, unique_of_vertex[v]);
            }
        }
        // This runs after the vertex mappings exist, so each copy inherits the inputs of its
        // original.
        repair_non_manifold_vertices(target);
    }

    // Gives each new block the connected pieces of the old mesh, cut along
    // the surfaces between the new blocks, that lie inside it.
    template <typename List>
    void split(const Block<3>& old_block, const List& news) {
        const auto& old_mesh = old_block.mesh();
        const auto old_component = old_block.component_id();
        // The cut removes adjacency across the shared surfaces in the old mesh itself. The
        // identifier, which follows adjacency, therefore sees separate pieces.
        cut_along_surfaces_between(old_block, news);
        detail::SolidIdentifier identifier{old_mesh};
        identifier.identify_polyhedra();
        const auto& pieces = identifier.identified_connected_polyhedra();
        // The ray tracer is built once on the model and reused by later splits within the same
        // transfer.
        if (!ray_tracing_) {
            ray_tracing_ = std::make_unique<BRepRayTracing>(model_);
        }
        // The polyhedra of each new block; lists, not a table of the
        // whole old mesh per new block.
        std::vector<std::vector<index_t>> kept(news.size());
        for (const auto& piece : pieces) {
            // The barycenter of a piece's first polyhedron decides where the whole piece goes.
            const auto sample = old_mesh.polyhedron_barycenter(piece.front());
            bool placed = false;
            // The loop has no break, so a piece found inside two new blocks is copied into both.
            for (std::size_t n = 0; n < news.size(); ++n) {
                if (ray_tracing_->is_point_inside_block(
                        sample, model_.block(news[n])) != Position::inside) {
                    continue;
                }
                placed = true;
                kept[n].insert(kept[n].end(), piece.begin(), piece.end());
            }
            if (!placed) {
                throw QuarnConversionModelException(
                    sample, ExceptionKind::BROKEN_EXPECTATION,
                    concat("[BRepBlockBuilder::transfer_block_meshes] "
                           "Polyhedra of Block ",
                           old_block.id(), " around ", sample,
                           " lie in none of the Blocks it was cut into"));
            }
        }
        std::vector<bool> reached(old_mesh.nb_vertices(), false);
        for (std::size_t n = 0; n < news.size(); ++n) {
            const auto& target = model_.block(news[n]);
            const auto component = target.component_id();
            // In increasing order, as the old mesh numbers them.
            std::sort(kept[n].begin(), kept[n].end());
            auto extracted = extract_solid_polyhedra(old_mesh, kept[n]);
            builder_.update_block_mesh(target, std::move(extracted.mesh));
            const auto& sources = extracted.source_vertices;
            // sources[v] is the old vertex that new vertex v came from.
            for (index_t v = 0; v < sources.size(); ++v) {
                const auto unique =
                    model_.unique_vertex({old_component, sources[v]});
                if (unique != NO_ID) {
                    builder_.set_unique_vertex({component, v}, unique);
                }
                vertices_.map({old_block.id(), sources[v]}, {target.id(), v});
                // Vertices of a piece that is copied into several blocks are marked once per
                // block. Any vertex still unmarked after the loop is mapped to nothing.
                reached[sources[v]] = true;
            }
            for (index_t p = 0; p < kept[n].size(); ++p) {
                elements_.map({old_block.id(), kept[n][p]}, {target.id(), p});
            }
            // Pieces touching only through what was cut away now meet at
            // single vertices: give each its own.
            repair_non_manifold_vertices(target);
        }
        // Vertices no polyhedron used are gone with the old block.
        for (index_t v = 0; v < reached.size(); ++v) {
            if (!reached[v]) {
                vertices_.map_to_nothing({old_block.id(), v});
            }
        }
    }

    // Puts on the border every facet of the old mesh lying on a surface
    // that bounds two or more of the new blocks.
    template <typename List>
    void cut_along_surfaces_between(const Block<3>& old_block,
                                    const List& news) {
        // These count how many new blocks each surface bounds. The set records a surface when it
        // reaches two, so a surface shared by three blocks is still listed once, in insertion
        // order.
        absl::flat_hash_map<uuid, index_t> nb_bounded;
        LinkedHashSet<uuid> cutting;
        for (const auto& id : news) {
            for (const auto& surface : model_.boundaries(model_.block(id))) {
                if (++nb_bounded[surface.id()] == 2) {
                    cutting.insert(surface.id());
                }
            }
        }
        // This builder edits the old block's own mesh, which is the mesh split reads next.
        auto mesh_builder = builder_.block_mesh_builder(old_block.id());
        for (const auto& id : cutting) {
            const auto& surface = model_.surface(id);
            for (index_t p = 0; p < surface.mesh().nb_polygons(); ++p) {
                for (const auto& facet :
                     block_mesh_polyhedra_from_surface_polygon(
                         model_, old_block, surface, p)) {
                    // Each old-mesh facet lying on a polygon of a cutting surface loses its
                    // adjacency on that facet.
                    mesh_builder->unset_polyhedron_adjacent(facet);
                }
            }
        }
    }

    // Gives each fan of polyhedra around a vertex its own vertex; whoever
    // reached a split vertex reaches its copies too.
    void repair_non_manifold_vertices(const Block<3>& block) {
        // The caller's model is the one the builder edits: holding it as
        // const only says that every change goes through the builder.
        const auto copies = detail::repair_non_manifold_vertices(
            const_cast<BRep&>(model_), builder_, block);
        // Each pair links a vertex that was split to one of its new copies.
        for (const auto& [original, copy] : copies) {
            const MeshVertex from{block.id(), original};
            // A vertex that no old vertex maps to has no inputs to pass on.
            if (!vertices_.has_mapping_output(from)) {
                continue;
            }
            // Copied: mapping may grow the list under us.
            const auto inputs = vertices_.out2in(from);
            for (const auto& input : inputs) {
                vertices_.map(input, {block.id(), copy});
            }
        }
    }

    const BRep& model_;
    BRepBuilder& builder_;
    const GenericMapping<uuid>& old2new_;
    // These are references into the block parts of the caller's mappings, so every map call writes
    // straight into them.
    GenericMapping<MeshElement>& elements_;
    GenericMapping<MeshVertex>& vertices_;
    // This stays null until the first split needs it.
    std::unique_ptr<BRepRayTracing> ray_tracing_;
};
} // namespace

void transfer_block_meshes(const BRep& model, BRepBuilder& builder,
                           const GenericMapping<uuid>& old2new,
                           BRepMappings& mappings) {
    // The transfer object, and with it the ray tracer, lasts only for this call.
    BlockMeshesTransfer{model, builder, old2new, mappings}.transfer();
}
} // namespace internal
} // namespace quarn
