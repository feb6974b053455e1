/*
 * Repairs each surface mesh of a Section or BRep by comparing vertices through their unique
 * vertices. repair_surfaces runs one SurfaceRepairer per surface, in model order. Each repairer
 * first puts large shuffled meshes in spatial order. It then deletes or shrinks polygons that
 * repeat a unique vertex, drops duplicated polygons and vertices no polygon uses, recomputes
 * adjacencies, orients the polygons and splits non-manifold vertices. Every renumbering,
 * replacement, deletion and copy goes into the shared mappings, flagged by whether the surface is
 * an initial component, and all repairers add to one RepairCounts. Surfaces left without polygons
 * are collected and removed only after the loop over the surfaces.
 */
#include <quarn/conversion/topology/detail/surfaces_repair.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <quarn/basic/detail/cycle_list.h>
#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/conversion/topology/detail/component_mappings.h>
#include <quarn/conversion/topology/detail/isolated_vertices.h>
#include <quarn/conversion/topology/detail/mesh_mappings.h>
#include <quarn/mesh/repair_polygon_orientations.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/surface_polygon_order.h>
#include <quarn/mesh/surface_vertex_order.h>
#include <quarn/model/split_along_mesh_borders.h>

namespace quarn {
namespace internal {
namespace {
using Cycle = detail::VertexCycle<PolygonVertices>;

// What the repair deleted or replaced, over every surface.
struct RepairCounts {
    // Polygons left with fewer than three distinct unique vertices, deleted with no replacement.
    index_t degenerate{0};
    // Polygons replaced by a new polygon on their distinct unique vertices.
    index_t shrunk{0};
    // Polygons deleted because an earlier polygon has the same cycle of unique vertices.
    index_t duplicated{0};
    // Vertices deleted because no polygon used them, as reported by
    // delete_isolated_component_vertices.
    index_t unused_vertices{0};
};

// Holds references to the model, builder, mappings and shared counts, so it must not outlive them;
// it is built for one surface and used for a single repair() call.
template <typename Model>
class SurfaceRepairer {
    static constexpr index_t dim = Model::dim;
    using Mappings = typename TypedModelMappings<Model>::type;

public:
    // mesh_ and mesh_builder_ reach the same surface mesh, so mesh_ sees every edit made through
    // the builder. unique_vertices_ is a snapshot indexed by mesh vertex and must be refreshed
    // whenever vertices are renumbered.
    SurfaceRepairer(Model& model, ModelBuilder<Model>& builder,
                    Mappings& mappings, const Surface<dim>& surface,
                    bool is_initial, RepairCounts& counts)
        : model_(model), builder_(builder), mappings_(mappings),
          counts_(counts), surface_(surface), id_(surface.id()),
          mesh_(surface.mesh()),
          mesh_builder_(SurfaceMeshBuilder<dim>::create(
              model.modifiable_surface(surface.id()).modifiable_mesh())),
          is_initial_(is_initial),
          unique_vertices_(model.unique_vertices(surface.id())) {}

    // Returns false, leaving the rest, when no polygon is left.
    bool repair() {
        // Runs first so that every later walk over the mesh visits polygons in spatial order.
        order_polygons_in_space();
        // Degenerate polygons go before duplicates are sought. Shrunk replacements, such as (0, 2,
        // 3) from (0, 2, 2, 3), can then be caught as duplicates.
        delete_degenerate_polygons();
        delete_duplicated_polygons();
        // The caller removes the surface when this returns false; the orientation and vertex steps
        // would have nothing to work on.
        if (mesh_.nb_polygons() == 0) {
            return false;
        }
        counts_.unused_vertices += delete_isolated_component_vertices(
            model_, builder_, *mesh_builder_, surface_.component_id(),
            mappings_.mesh_vertices.surfaces, is_initial_);
        // Adjacencies are rebuilt only after every deletion, because deletions renumber polygons
        // and would leave stored adjacencies stale.
        mesh_builder_->compute_polygon_adjacencies();
        // Orientation needs the adjacencies computed just above.
        repair_orientations();
        // The non-manifold vertex split runs on the oriented mesh, and each copy it makes is
        // recorded as a copy of its original.
        record_vertex_copies(
            detail::repair_non_manifold_vertices(model_, builder_, surface_));
        return true;
    }

private:
    GenericMapping<MeshElement>& polygons() {
        return mappings_.mesh_elements.surfaces;
    }

    // A vertex beyond the unique vertex table gives NO_ID, so two such vertices in one polygon
    // count as the same unique vertex.
    index_t unique_vertex(index_t vertex) const {
        return vertex < unique_vertices_.size() ? unique_vertices_[vertex]
                                                : NO_ID;
    }

    // Every later step walks the mesh by neighbourhood: a large mesh whose
    // polygons come in random order (a shuffled soup) would make each of
    // them wait on memory. Its vertices, numbered at random too when the
    // soup was welded, then follow the polygons.
    void order_polygons_in_space() {
        // 1u << 15 is 32768 polygons; smaller meshes keep their order.
        constexpr index_t MIN_POLYGONS = 1u << 15;
        if (mesh_.nb_polygons() < MIN_POLYGONS ||
            has_spatially_coherent_polygon_order(mesh_)) {
            return;
        }
        // Unique vertices numbered along the space, as conversions from
        // meshes number them, give the order by a counting sort; otherwise
        // the polygon centres are put in Z-order.
        std::vector<index_t> ranks(mesh_.nb_vertices());
        // A rank may be NO_ID when the vertex has no unique vertex.
        for (index_t vertex = 0; vertex < ranks.size(); ++vertex) {
            ranks[vertex] = unique_vertex(vertex);
        }
        // Sorts the polygons by the ranks of their vertices; the result is kept only if the
        // coherence test below accepts it.
        auto old2new = polygon_order_by_vertex_rank(mesh_, ranks);
        const bool by_rank =
            has_spatially_coherent_polygon_order(mesh_, old2new);
        if (!by_rank) {
            old2new = spatial_polygon_order(mesh_);
        }
        // The vertices go first: the polygons then fill the vertices'
        // incidence lists nearly in order instead of at random. Ranks that
        // ordered the polygons order the vertices alike, without reading
        // the polygons again; otherwise the vertices follow their first use.
        if (!has_coherent_vertex_order(mesh_)) {
            // Vertex renumbering does not change polygon numbers, so old2new still applies to the
            // permutation below.
            renumber_vertices(by_rank
                                  ? vertex_order_by_rank(mesh_, ranks)
                                  : vertex_order_by_first_use(mesh_, old2new));
        }
        // The polygon permutation is recorded so that earlier mapping entries follow the polygons
        // to their new numbers.
        mesh_builder_->permute_polygons(old2new);
        record_renumbering<MeshElement>(polygons(), id_, old2new, is_initial_);
    }

    void renumber_vertices(const std::vector<index_t>& old2new) {
        mesh_builder_->permute_vertices(old2new);
        // The model's unique vertex table is indexed by mesh vertex, so it is permuted alongside
        // the mesh.
        builder_.update_unique_vertices(surface_.component_id(), old2new);
        record_renumbering<MeshVertex>(mappings_.mesh_vertices.surfaces, id_,
                                       old2new, is_initial_);
        // Without this refresh, unique_vertex() would read ids for the old vertex numbers.
        unique_vertices_ = model_.unique_vertices(id_);
    }

    // Keeps the first mesh vertex of each distinct unique vertex. In the test, (1, 4, 5, 7) with 7
    // on unique vertex 1 keeps (1, 4, 5) and is replaced by a new polygon, while (1, 1, 5) keeps
    // only two vertices and is deleted.
    void delete_degenerate_polygons() {
        const auto nb_polygons = mesh_.nb_polygons();
        // Grows by one false for each new polygon, so its size matches the mesh when
        // delete_polygons runs.
        std::vector<bool> to_delete(nb_polygons, false);
        bool any = false;
        auto tables = mesh_.polygon_tables();
        // The bound is fixed before the loop, so polygons appended here are never scanned again.
        for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
            const auto vertices = tables.polygon_vertices(polygon);
            // Polygons are small: a quadratic scan beats a hash set.
            PolygonVertices kept;
            PolygonVertices kept_unique;
            for (const auto vertex : vertices) {
                const auto u = unique_vertex(vertex);
                if (std::find(kept_unique.begin(), kept_unique.end(), u) ==
                    kept_unique.end()) {
                    kept_unique.push_back(u);
                    kept.push_back(vertex);
                }
            }
            // Every unique vertex is distinct, so the polygon is left as it is.
            if (kept.size() == vertices.size()) {
                continue;
            }
            any = true;
            to_delete[polygon] = true;
            std::vector<MeshElement> replacement;
            // The new polygon takes the next free index after all existing polygons.
            if (kept.size() >= 3) {
                to_delete.push_back(false);
                replacement.emplace_back(id_,
                                         mesh_builder_->create_polygon(kept));
                // The new polygon may have moved the tables.
                tables = mesh_.polygon_tables();
                ++counts_.shrunk;
                Logger::log_debug(
                    "[ModelBuilderFromUniqueVertices::repair_surfaces] "
                    "Surface ",
                    id_, " polygon ", polygon,
                    " repeats a unique vertex: replaced by polygon ",
                    replacement.front().element);
            } else {
                ++counts_.degenerate;
                Logger::log_debug(
                    "[ModelBuilderFromUniqueVertices::repair_surfaces] "
                    "Surface ",
                    id_, " polygon ", polygon,
                    " has fewer than three distinct unique vertices: "
                    "deleted");
            }
            // An empty replacement records a plain deletion.
            record_replacement<MeshElement>(polygons(), {id_, polygon},
                                            replacement, is_initial_);
        }
        if (any) {
            delete_polygons(to_delete);
        }
    }

    // The first polygon of a cycle of unique vertices is kept.
    void delete_duplicated_polygons() {
        // Cycle{...}.vertices() gives one form for a cycle whatever its start and direction, so a
        // reversed copy counts as a duplicate, as in the test.
        const auto nb_polygons = mesh_.nb_polygons();
        detail::CycleList cycles;
        cycles.reserve(nb_polygons, 3);
        const auto tables = mesh_.polygon_tables();
        PolygonVertices vertices;
        for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
            vertices.clear();
            for (const auto vertex : tables.polygon_vertices(polygon)) {
                vertices.push_back(unique_vertex(vertex));
            }
            cycles.add(Cycle{vertices}.vertices());
        }
        const auto duplicates = cycles.repeated();
        if (duplicates.empty()) {
            return;
        }
        std::vector<bool> to_delete(nb_polygons, false);
        // repeated() pairs each later polygon with the first one having the same cycle; only the
        // later polygons are deleted.
        counts_.duplicated += static_cast<index_t>(duplicates.size());
        for (const auto& [polygon, first] : duplicates) {
            Logger::log_debug(
                "[ModelBuilderFromUniqueVertices::repair_surfaces] Surface ",
                id_, " polygon ", polygon, " duplicates polygon ", first,
                ": deleted");
            to_delete[polygon] = true;
            const MeshElement kept{id_, first};
            // The kept polygon is recorded as mapping to itself before the deleted duplicate is
            // mapped onto it.
            keep_identity(polygons(), kept, is_initial_);
            record_replacement<MeshElement>(polygons(), {id_, polygon},
                                            {&kept, 1}, is_initial_);
        }
        delete_polygons(to_delete);
    }

    void delete_polygons(const std::vector<bool>& to_delete) {
        // The returned renumbering is recorded so that polygons already mapped follow their new
        // indices.
        const auto old2new = mesh_builder_->delete_polygons(to_delete);
        record_renumbering<MeshElement>(polygons(), id_, old2new, is_initial_);
    }

    void repair_orientations() {
        try {
            repair_polygon_orientations(
                model_.modifiable_surface(id_).modifiable_mesh(),
                *mesh_builder_);
        } catch (const OpenQuarnException& exception) {
            // Only INVALID_INPUT is reported as an unorientable surface. Any other kind of
            // OpenQuarnException returns without a log, and repair() goes on either way.
            if (exception.kind() != ExceptionKind::INVALID_INPUT) {
                return;
            }
            // Falls back to the id when the surface has no name, so the warning reads "<id> <id>".
            const auto name = surface_.name();
            Logger::log_warn(
                "[ModelBuilderFromUniqueVertices::repair_surfaces] "
                "Unorientable surface detected (",
                name ? std::string{*name} : id_.string(), " ", id_.string(),
                ").");
        }
    }

    void record_vertex_copies(
        const std::vector<std::pair<index_t, index_t>>& copies) {
        // Each pair is recorded as a copy of a vertex of this surface within the same surface.
        for (const auto& [original, copy] : copies) {
            record_copy<MeshVertex>(mappings_.mesh_vertices.surfaces,
                                    {id_, original}, {id_, copy}, is_initial_);
        }
    }

    Model& model_;
    ModelBuilder<Model>& builder_;
    Mappings& mappings_;
    RepairCounts& counts_;
    const Surface<dim>& surface_;
    // Kept apart from surface_ so the id stays at hand for every mapping record.
    const uuid id_;
    const SurfaceMesh<dim>& mesh_;
    // Owned here; every edit to the surface mesh goes through it.
    std::unique_ptr<SurfaceMeshBuilder<dim>> mesh_builder_;
    // Passed to every record call to tell initial surfaces from ones created during conversion.
    const bool is_initial_;
    // Refreshed by renumber_vertices; other steps rely on vertex numbers staying put while they
    // run.
    std::vector<index_t> unique_vertices_;
};
} // namespace

template <typename Model>
void repair_surfaces(Model& model, ModelBuilder<Model>& builder,
                     typename TypedModelMappings<Model>::type& mappings,
                     const InitialComponents& initial) {
    // Removing a surface inside the loop over model.surfaces() would change the range being
    // walked, so ids are collected here first.
    std::vector<uuid> emptied;
    RepairCounts counts;
    for (const auto& surface : model.surfaces()) {
        // A temporary repairer per surface; it adds to the shared counts.
        if (!SurfaceRepairer<Model>{model, builder, mappings, surface,
                                    initial.contains(surface.id()), counts}
                 .repair()) {
            emptied.push_back(surface.id());
        }
    }
    // The summary is logged only when at least one polygon or vertex was deleted or replaced.
    if (counts.degenerate + counts.shrunk + counts.duplicated +
            counts.unused_vertices !=
        0) {
        Logger::log_info(
            "[ModelBuilderFromUniqueVertices::repair_surfaces] Deleted ",
            counts.degenerate,
            " polygons with fewer than three distinct unique vertices, ",
            counts.duplicated, " duplicated polygons and ",
            counts.unused_vertices, " vertices no polygon uses; replaced ",
            counts.shrunk,
            " polygons that repeated a unique vertex by smaller ones");
    }
    // No mapping names them yet: their polygons vanished without
    // replacement and their vertices were not renumbered.
    for (const auto& id : emptied) {
        // Each emptied surface is removed and listed under "Surface" in removed_components.
        remove_empty_component(model, builder, mappings.removed_components,
                               ComponentType{"Surface"}, id, "repair_surfaces",
                               "has no polygon on three distinct unique "
                               "vertices");
    }
}

// Section and BRep are the only models this template is compiled for.
template QUARN_CONVERSION_API void repair_surfaces(Section&, SectionBuilder&,
                                                   SectionMappings&,
                                                   const InitialComponents&);
template QUARN_CONVERSION_API void
repair_surfaces(BRep&, BRepBuilder&, BRepMappings&, const InitialComponents&);
} // namespace internal
} // namespace quarn
