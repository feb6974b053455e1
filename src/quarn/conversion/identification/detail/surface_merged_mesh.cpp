/*
 * Builds one mesh from the polygons of a group of surfaces. The mesh is built on its own and then
 * moved onto the new surface. Each unique vertex becomes one vertex and each unique vertex cycle
 * one polygon, so vertices shared between members, and polygons several members hold, appear once.
 * Every old vertex and polygon is recorded in the state's mappings. After all members are added,
 * the builder computes adjacencies, repairs orientations, installs the mesh, sets the unique
 * vertices, repairs vertices and cuts adjacency across lines again.
 */
#include <quarn/conversion/identification/detail/surface_identification.h>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/mesh/repair_polygon_orientations.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace internal {
namespace {
// Builds the merged mesh apart from the model, where it can be edited
// freely, then installs it on the new surface.
template <typename Model>
class MergedMeshBuilder {
    static constexpr index_t dim = Model::dim;

public:
    // mesh_ is declared before mesh_builder_, so it exists when the builder is created on it.
    MergedMeshBuilder(SurfaceIdentificationState<Model>& state,
                      const Surface<dim>& merged)
        : state_(state), merged_(merged),
          mesh_(SurfaceMesh<dim>::create(merged.mesh_type())),
          mesh_builder_(SurfaceMeshBuilder<dim>::create(*mesh_)) {}

    void build(absl::Span<const uuid> group) {
        // The member totals bound the merged sizes and are used only to reserve.
        index_t nb_vertices = 0;
        index_t nb_polygons = 0;
        for (const auto& id : group) {
            const auto& mesh = state_.model.surface(id).mesh();
            nb_vertices += mesh.nb_vertices();
            nb_polygons += mesh.nb_polygons();
        }
        vertex_of_unique_.reserve(nb_vertices);
        polygon_of_cycle_.reserve(nb_polygons);
        for (const auto& id : group) {
            add_surface(state_.model.surface(id));
        }
        // Adjacencies are computed only after every member is added, so polygons from different
        // members that share vertices become neighbours.
        mesh_builder_->compute_polygon_adjacencies();
        repair_orientations();
        // mesh_ is empty after this move; create_polygonal_merged_mesh calls build once per
        // builder.
        state_.builder.update_surface_mesh(merged_, std::move(mesh_));
        // Vertex n of the merged mesh lies on unique_of_vertex_[n], since an entry is pushed
        // exactly when create_point adds a vertex.
        for (index_t vertex = 0; vertex < unique_of_vertex_.size(); ++vertex) {
            state_.builder.set_unique_vertex({merged_.component_id(), vertex},
                                             unique_of_vertex_[vertex]);
        }
        repair_new_surface_vertices(state_, merged_);
        // The merged mesh joins the sides of the lines inside it again.
        unset_adjacency_on_lines(state_, merged_);
    }

private:
    // The image lambda gives each old vertex its merged vertex on first use and caches it per
    // surface. Example: surface A's vertex 4 on unique vertex 9 creates merged vertex 0; surface
    // B's vertex 1 on unique vertex 9 later reuses vertex 0.
    void add_surface(const Surface<dim>& surface) {
        const auto& mesh = surface.mesh();
        const auto uniques = surface_unique_vertices(state_.model, surface);
        const bool initial = state_.is_initial(surface.id());
        std::vector<index_t> vertex_image(mesh.nb_vertices(), NO_ID);
        std::vector<index_t> polygon_image(mesh.nb_polygons(), NO_ID);
        const auto image = [&](index_t vertex) {
            if (vertex_image[vertex] == NO_ID) {
                const auto unique = uniques[vertex];
                const auto [it, created] =
                    vertex_of_unique_.try_emplace(unique, NO_ID);
                if (created) {
                    it->second =
                        mesh_builder_->create_point(mesh.point(vertex));
                    unique_of_vertex_.push_back(unique);
                }
                vertex_image[vertex] = it->second;
                map_old_to_new_mesh_vertices({surface.id(), vertex},
                                             {merged_.id(), it->second},
                                             state_.vertex_mapping, initial);
            }
            return vertex_image[vertex];
        };
        for (index_t polygon = 0; polygon < mesh.nb_polygons(); ++polygon) {
            PolygonVertices vertices;
            for (const auto vertex : mesh.polygon_vertices(polygon)) {
                vertices.push_back(image(vertex));
            }
            // A polygon several surfaces hold is created once.
            const auto [it, created] =
                polygon_of_cycle_.try_emplace(PolygonCycle{vertices}, NO_ID);
            if (created) {
                it->second = mesh_builder_->create_polygon(vertices);
            }
            polygon_image[polygon] = it->second;
            map_old_to_new_mesh_elements({surface.id(), polygon},
                                         {merged_.id(), it->second},
                                         state_.element_mapping, initial);
        }
        // Vertices of no polygon are kept, so that no vertex is lost.
        for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
            image(vertex);
        }
        // vertex_image gives the merged index of each old vertex, so the attributes land on the
        // vertices they now stand for.
        mesh_->vertex_attribute_manager().import(
            mesh.vertex_attribute_manager(), vertex_image);
        mesh_->polygon_attribute_manager().import(
            mesh.polygon_attribute_manager(), polygon_image);
    }

    // An INVALID_INPUT failure means the merged mesh cannot be oriented; it is logged and the mesh
    // is kept as is. Other kinds of OpenQuarnException return without a log.
    void repair_orientations() {
        try {
            repair_polygon_orientations(*mesh_, *mesh_builder_);
        } catch (const OpenQuarnException& error) {
            if (error.kind() != ExceptionKind::INVALID_INPUT) {
                return;
            }
            // The surface's name is shown when it has one, otherwise its identifier.
            const auto name = merged_.name();
            Logger::log_warn(
                "[ModelBuilderFromUniqueVertices::create_polygonal_merged_"
                "mesh] Unorientable surface detected (",
                name ? std::string{*name} : merged_.id().string(), " ",
                merged_.id().string(), ").");
        }
    }

    SurfaceIdentificationState<Model>& state_;
    const Surface<dim>& merged_;
    std::unique_ptr<SurfaceMesh<dim>> mesh_;
    std::unique_ptr<SurfaceMeshBuilder<dim>> mesh_builder_;
    // Merged vertex of each unique vertex, across all members.
    absl::flat_hash_map<index_t, index_t> vertex_of_unique_;
    // Unique vertex of each merged vertex, by merged index.
    std::vector<index_t> unique_of_vertex_;
    // Merged polygon of each unique vertex cycle, across all members.
    absl::flat_hash_map<PolygonCycle, index_t> polygon_of_cycle_;
};
} // namespace

// Builds and installs the merged mesh of `group` on `new_surface` through a builder used once.
template <typename Model>
void create_polygonal_merged_mesh(SurfaceIdentificationState<Model>& state,
                                  const Surface<Model::dim>& new_surface,
                                  absl::Span<const uuid> group) {
    MergedMeshBuilder<Model>{state, new_surface}.build(group);
}

// Explicit instantiations for the two model kinds.
template void create_polygonal_merged_mesh(SurfaceIdentificationState<Section>&,
                                           const Surface<2>&,
                                           absl::Span<const uuid>);
template void create_polygonal_merged_mesh(SurfaceIdentificationState<BRep>&,
                                           const Surface<3>&,
                                           absl::Span<const uuid>);
} // namespace internal
} // namespace quarn
