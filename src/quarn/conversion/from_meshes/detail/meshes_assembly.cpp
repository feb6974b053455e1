#include <quarn/conversion/from_meshes/detail/meshes_assembly.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/geometry/nn_search.h>
#include <quarn/geometry/spatial_order.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace detail {
namespace {
// Input vertices closer than this are one unique vertex.
constexpr double COLOCATION_TOLERANCE = 1e-6;

template <typename Model>
class MeshesAssembler {
    static constexpr index_t dim = Model::dim;

public:
    MeshesAssembler(Model& model, const MeshesToAssemble<dim>& meshes)
        : model_(model), builder_(model), meshes_(meshes) {}

    void assemble() {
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
        return NNSearch<dim>{std::move(points)}.colocated_index_mapping(
            COLOCATION_TOLERANCE);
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
