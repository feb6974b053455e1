/*
 * Gives each block a surface over its border facets that no model surface covers. An
 * UncoveredBorder scans one block's polyhedron facets in its constructor and copies each
 * qualifying facet as a polygon into a new surface mesh whose points are shared by unique vertex.
 * add_to_model then computes adjacencies, repairs orientations, hands the mesh to the model and
 * registers the unique vertices of its points. add_to_model is called once per object, since it
 * moves the mesh out.
 */
#include <quarn/conversion/blocks/block_boundaries_as_surfaces.h>

#include <memory>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/repair_polygon_orientations.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/component_mesh_elements.h>

namespace quarn {
namespace internal {
namespace {
// The border facets of one block mesh that no surface covers, gathered
// into one surface mesh.
class UncoveredBorder {
public:
    // Member order matters: impl_ is declared before mesh_ and builder_, so it is already set when
    // the mesh is created from it, and the builder is made on that mesh. A tetrahedral block gets
    // a triangulated surface, any other block a polygonal one.
    UncoveredBorder(const BRep& model, const Block<3>& block)
        : model_(model), block_(block),
          impl_(MeshFactory::default_impl(
              block.mesh().type_name() ==
                      TetrahedralSolid<3>::type_name_static()
                  ? TriangulatedSurface<3>::type_name_static()
                  : PolygonalSurface<3>::type_name_static())),
          mesh_(SurfaceMesh<3>::create(impl_)),
          builder_(SurfaceMeshBuilder<3>::create(*mesh_)) {
        const auto& solid = block.mesh();
        for (index_t p = 0; p < solid.nb_polyhedra(); ++p) {
            for (index_t f = 0; f < solid.nb_polyhedron_facets(p); ++f) {
                const PolyhedronFacet facet{p, static_cast<local_index_t>(f)};
                // A facet is kept only when it lies on the solid's border and
                // component_mesh_polygons finds no surface polygon for it in the model.
                if (solid.is_polyhedron_facet_on_border(facet) &&
                    component_mesh_polygons(model_, block_, facet)
                        .surface_polygons.empty()) {
                    add_polygon(facet);
                }
            }
        }
    }

    // Adds the gathered surface to the model, when it has a polygon.
    void add_to_model(BRepBuilder& builder) {
        // A fully covered block yields no polygon and so adds no surface.
        if (mesh_->nb_polygons() == 0) {
            return;
        }
        builder_->compute_polygon_adjacencies();
        repair_polygon_orientations(*mesh_, *builder_);
        const auto& surface = model_.surface(builder.add_surface(impl_));
        // The mesh is moved into the model here, so mesh_ holds nothing afterwards.
        builder.update_surface_mesh(surface, std::move(mesh_));
        const auto component = surface.component_id();
        // unique_of_vertex_ gains one entry per create_point call, in call order, so entry v is
        // read as the unique vertex of surface vertex v; NO_ID entries have no unique vertex and
        // are not registered.
        for (index_t v = 0; v < unique_of_vertex_.size(); ++v) {
            if (unique_of_vertex_[v] != NO_ID) {
                builder.set_unique_vertex({component, v}, unique_of_vertex_[v]);
            }
        }
    }

private:
    void add_polygon(const PolyhedronFacet& facet) {
        const auto& solid = block_.mesh();
        std::vector<index_t> vertices;
        for (const auto v : solid.polyhedron_facet_vertices(facet)) {
            vertices.push_back(surface_vertex(v));
        }
        // A facet is dropped when added_ already holds an equal key, so repeated facets do not
        // become repeated polygons.
        if (added_.emplace(vertices).second) {
            builder_->create_polygon(vertices);
        }
    }

    // Returns the surface vertex of a block vertex: one per unique vertex,
    // or per block vertex for those without one.
    index_t surface_vertex(index_t block_vertex) {
        const auto unique =
            model_.unique_vertex({block_.component_id(), block_vertex});
        // Unique vertex indices and block vertex indices are separate numberings, so each gets its
        // own map: block vertex 5 without a unique vertex and unique vertex 5 must not share a
        // point.
        auto& map =
            unique == NO_ID ? vertex_of_block_vertex_ : vertex_of_unique_;
        const auto key = unique == NO_ID ? block_vertex : unique;
        // The first request for a key creates the point and records its unique vertex; later
        // requests reuse it, e.g. two block vertices on unique vertex 12 give one surface point.
        const auto [it, inserted] = map.try_emplace(key, NO_ID);
        if (inserted) {
            it->second =
                builder_->create_point(block_.mesh().point(block_vertex));
            unique_of_vertex_.push_back(unique);
        }
        return it->second;
    }

    const BRep& model_;
    const Block<3>& block_;
    MeshImpl impl_;
    std::unique_ptr<SurfaceMesh<3>> mesh_;
    std::unique_ptr<SurfaceMeshBuilder<3>> builder_;
    absl::flat_hash_map<index_t, index_t> vertex_of_unique_;
    absl::flat_hash_map<index_t, index_t> vertex_of_block_vertex_;
    std::vector<index_t> unique_of_vertex_;
    absl::flat_hash_set<detail::VertexCycle<std::vector<index_t>>> added_;
};
} // namespace

void add_block_boundaries_as_surfaces_in_model(const BRep& model,
                                               BRepBuilder& builder) {
    for (const auto& block : model.blocks()) {
        // A temporary per block: its constructor gathers the uncovered facets, and add_to_model
        // adds them before the next block is scanned.
        UncoveredBorder{model, block}.add_to_model(builder);
    }
}
} // namespace internal
} // namespace quarn
