#include <quarn/conversion/from_meshes/detail/meshes_assembly.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include <absl/container/btree_map.h>
#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/geometry/distance.h>
#include <quarn/geometry/nn_search.h>
#include <quarn/geometry/spatial_order.h>
#include <quarn/geometry/tolerance.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace detail {
namespace {
template <typename Model>
class MeshesAssembler {
    static constexpr index_t dim = Model::dim;

public:
    MeshesAssembler(Model& model, const MeshesToAssemble<dim>& meshes)
        : model_(model), builder_(model), meshes_(meshes) {}

    void assemble() {
        check_tolerance();
        check_unique_uuids();
        auto info = create_colocated_index_mapping();
        order_unique_vertices_in_space(info);
        builder_.create_unique_vertices(info.nb_unique_points());
        add_components(
            meshes_.point_sets,
            [this](const uuid& id) -> const auto& {
                return model_.corner(builder_.add_corner(id));
            },
            [this](const auto& corner, auto mesh) {
                builder_.update_corner_mesh(corner, std::move(mesh));
            },
            [this](const uuid& id, std::string_view name) {
                builder_.set_corner_name(id, name);
            });
        add_components(
            meshes_.curves,
            [this](const uuid& id) -> const auto& {
                return model_.line(builder_.add_line(id));
            },
            [this](const auto& line, auto mesh) {
                builder_.update_line_mesh(line, std::move(mesh));
            },
            [this](const uuid& id, std::string_view name) {
                builder_.set_line_name(id, name);
            });
        add_components(
            meshes_.surfaces,
            [this](const uuid& id) -> const auto& {
                return model_.surface(builder_.add_surface(id));
            },
            [this](const auto& surface, auto mesh) {
                builder_.update_surface_mesh(surface, std::move(mesh));
            },
            [this](const uuid& id, std::string_view name) {
                builder_.set_surface_name(id, name);
            });
        register_unique_vertices(info.colocated_mapping);
    }

private:
    template <typename Action>
    void for_each_mesh(const Action& action) const {
        for (const auto& mesh : meshes_.point_sets) {
            action(mesh.get());
        }
        for (const auto& mesh : meshes_.curves) {
            action(mesh.get());
        }
        for (const auto& mesh : meshes_.surfaces) {
            action(mesh.get());
        }
    }

    void check_tolerance() const {
        const auto tolerance = meshes_.tolerance;
        if (!(tolerance >= 0.) || !std::isfinite(tolerance)) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[ModelBuilderFromMeshes::build_model] The tolerance "
                       "must be a finite non-negative number, got ",
                       tolerance));
        }
    }

    // Each input mesh becomes a component with its uuid, whatever the
    // kinds: two meshes with one uuid cannot both.
    void check_unique_uuids() const {
        absl::flat_hash_set<uuid> seen;
        for_each_mesh([&seen](const auto& mesh) {
            if (!seen.insert(mesh.id()).second) {
                throw QuarnConversionModelException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat("[ModelBuilderFromMeshes::build_model] Two input "
                           "meshes have the uuid ",
                           mesh.id()));
            }
        });
    }

    // Colocates every input vertex: point sets, then curves, then
    // surfaces, each in span order and vertex order. The vertex v of a
    // mesh is entry offset + v, the offset being the vertex count of the
    // meshes before it.
    typename NNSearch<dim>::ColocatedInfo
    create_colocated_index_mapping() const {
        std::size_t count = 0;
        for_each_mesh(
            [&count](const auto& mesh) { count += mesh.nb_vertices(); });
        std::vector<Point<dim>> points;
        points.reserve(count);
        for_each_mesh([&points](const auto& mesh) {
            for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
                points.push_back(mesh.point(v));
            }
        });
        auto tolerance = meshes_.tolerance;
        if (!(tolerance > 0.)) {
            BoundingBox<dim> box;
            for (const auto& point : points) {
                box.add_point(point);
            }
            tolerance = default_tolerance(box);
        }
        Logger::log_debug("[ModelBuilderFromMeshes::build_model] Joining "
                          "input vertices closer than ",
                          tolerance);
        auto info = NNSearch<dim>{points}.colocated_index_mapping(tolerance);
        split_clusters_joining_long_edges(info, points, tolerance);
        return info;
    }

    // Calls action(v0, v1) on the two ends of each edge of `mesh`.
    template <typename Action>
    static void for_each_edge(const PointSet<dim>& /*mesh*/,
                              const Action& /*action*/) {}

    template <typename Action>
    static void for_each_edge(const EdgedCurve<dim>& mesh,
                              const Action& action) {
        for (index_t e = 0; e < mesh.nb_edges(); ++e) {
            action(mesh.edge_vertex({e, 0}), mesh.edge_vertex({e, 1}));
        }
    }

    template <typename Action>
    static void for_each_edge(const SurfaceMesh<dim>& mesh,
                              const Action& action) {
        for (index_t p = 0; p < mesh.nb_polygons(); ++p) {
            for (local_index_t e = 0; e < mesh.nb_polygon_edges(p); ++e) {
                const auto ends = mesh.polygon_edge_vertices({p, e});
                action(ends[0], ends[1]);
            }
        }
    }

    // Transitive colocation may chain close vertices into one cluster
    // wider than the tolerance. A cluster that would so join the two ends
    // of an input edge longer than the tolerance is regrouped around
    // seeds, in point order: each point not yet placed becomes a seed and
    // takes the unplaced points within half the tolerance, so that no two
    // points of a new cluster are farther apart than the tolerance. The
    // first new cluster keeps the old number, the others are appended.
    // Linear in the edges, O(k log k) in the k points of a split cluster.
    void split_clusters_joining_long_edges(
        typename NNSearch<dim>::ColocatedInfo& info,
        const std::vector<Point<dim>>& points, double tolerance) const {
        auto& mapping = info.colocated_mapping;
        absl::flat_hash_set<index_t> to_split;
        index_t offset = 0;
        for_each_mesh([&](const auto& mesh) {
            for_each_edge(mesh, [&](index_t v0, index_t v1) {
                const auto cluster = mapping[offset + v0];
                if (cluster == mapping[offset + v1] &&
                    point_point_distance(points[offset + v0],
                                         points[offset + v1]) > tolerance) {
                    to_split.insert(cluster);
                }
            });
            offset += mesh.nb_vertices();
        });
        if (to_split.empty()) {
            return;
        }
        absl::btree_map<index_t, std::vector<index_t>> members;
        for (index_t i = 0; i < mapping.size(); ++i) {
            if (to_split.contains(mapping[i])) {
                members[mapping[i]].push_back(i);
            }
        }
        const auto before = info.nb_unique_points();
        for (const auto& [cluster, indices] : members) {
            std::vector<Point<dim>> cluster_points;
            cluster_points.reserve(indices.size());
            for (const auto i : indices) {
                cluster_points.push_back(points[i]);
            }
            const NNSearch<dim> search{std::move(cluster_points)};
            std::vector<bool> placed(indices.size(), false);
            auto target = cluster;
            for (index_t seed = 0; seed < indices.size(); ++seed) {
                if (placed[seed]) {
                    continue;
                }
                if (seed != 0) {
                    target = info.nb_unique_points();
                    info.unique_points.push_back(points[indices[seed]]);
                }
                for (const auto near : search.radius_neighbors(
                         search.point(seed), tolerance / 2.)) {
                    if (!placed[near]) {
                        placed[near] = true;
                        mapping[indices[near]] = target;
                    }
                }
            }
        }
        Logger::log_warn(
            "[ModelBuilderFromMeshes::build_model] ", members.size(),
            " chains of input vertices, each closer than ", tolerance,
            " to the next, would have joined the two ends of an input edge "
            "longer than that: they were split into ",
            members.size() + info.nb_unique_points() - before,
            " unique vertices");
    }

    // Unique vertices come numbered in the order the input first uses
    // them, which is random for a welded soup: every table indexed by
    // unique vertex would then be read at random. Numbering them along
    // the space instead is free of mappings, as the model's unique
    // vertices are new.
    static void order_unique_vertices_in_space(
        typename NNSearch<dim>::ColocatedInfo& info) {
        constexpr index_t MIN_UNIQUE_VERTICES = 1u << 15;
        if (info.nb_unique_points() < MIN_UNIQUE_VERTICES) {
            return;
        }
        const auto old2new = spatial_point_order<dim>(info.unique_points);
        for (auto& unique : info.colocated_mapping) {
            unique = old2new[unique];
        }
    }

    // Adds one component per mesh, in order, and lists its vertices for
    // register_unique_vertices.
    template <typename Meshes, typename Add, typename Update, typename Name>
    void add_components(const Meshes& meshes, const Add& add,
                        const Update& update, const Name& set_name) {
        for (const auto& reference : meshes) {
            const auto& input = reference.get();
            const auto& component = add(input.id());
            update(component, input.clone());
            if (const auto name = input.name()) {
                set_name(component.id(), *name);
            }
            components_.push_back(component.component_id());
            first_entries_.push_back(first_entries_.back() +
                                     input.nb_vertices());
        }
    }

    // Registers entry i of the colocated mapping, vertex i - offset of
    // its component, on unique_of[i], component by component.
    void register_unique_vertices(const std::vector<index_t>& unique_of) {
        builder_.set_unique_vertices(components_, first_entries_, unique_of);
    }

    Model& model_;
    ModelBuilder<Model> builder_;
    const MeshesToAssemble<dim>& meshes_;
    // The components added, in order, and the colocated mapping entry of
    // the first vertex of each (one more at the end).
    std::vector<ComponentID> components_;
    std::vector<index_t> first_entries_{0};
};
} // namespace

template <typename Model>
void assemble_meshes(Model& model, const MeshesToAssemble<Model::dim>& meshes) {
    MeshesAssembler<Model>{model, meshes}.assemble();
}

template QUARN_CONVERSION_API void assemble_meshes(Section&,
                                                   const MeshesToAssemble<2>&);
template QUARN_CONVERSION_API void assemble_meshes(BRep&,
                                                   const MeshesToAssemble<3>&);
} // namespace detail
} // namespace quarn
