/*
 * Checks in three cases that colocalize_unique_vertices_cmvs moves mesh vertices onto the first
 * corner, line or surface vertex of their unique vertex, and that compute_unique_vertices_nnsearch
 * takes one point per used unique vertex. Each case builds a small Section or BRep with the model
 * fixtures, then runs the function under test. LogCapture records the warnings so they can be
 * counted and compared word for word.
 */
#include <quarn/conversion/topology/detail/unique_vertices_placement.h>

#include <memory>
#include <optional>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/logger.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/model/component_kind.h>

namespace quarn {
namespace internal {
namespace {
enum class MeshKind { corner, line, surface, other };

MeshKind mesh_kind(const ComponentType& type) {
    switch (component_kind(type)) {
    case ComponentKind::surface:
        return MeshKind::surface;
    case ComponentKind::line:
        return MeshKind::line;
    case ComponentKind::corner:
        return MeshKind::corner;
    default:
        return MeshKind::other;
    }
}

// Returns the point of a corner, line or surface mesh vertex.
template <typename Model>
const Point<Model::dim>& mesh_point(const Model& model, MeshKind kind,
                                    const ComponentMeshVertex& cmv) {
    const auto& id = cmv.component_id.id();
    switch (kind) {
    case MeshKind::surface:
        return model.surface(id).mesh().point(cmv.vertex);
    case MeshKind::line:
        return model.line(id).mesh().point(cmv.vertex);
    default:
        return model.corner(id).mesh().point(cmv.vertex);
    }
}

// Moves mesh points through one builder per component, made on first use.
template <typename Model>
class PointMover {
    static constexpr index_t dim = Model::dim;

public:
    explicit PointMover(ModelBuilder<Model>& builder) : builder_(builder) {}

    void move(MeshKind kind, const ComponentMeshVertex& cmv,
              const Point<dim>& point) {
        auto& slot = builders_[cmv.component_id.id()];
        if (!slot.points) {
            make(kind, cmv.component_id.id(), slot);
        }
        slot.points->set_point(cmv.vertex, point);
    }

private:
    struct Slot {
        std::unique_ptr<VertexSetBuilder> owner;
        MeshPointsBuilder<dim>* points{nullptr};
    };

    template <typename Builder>
    void keep(std::unique_ptr<Builder> builder, Slot& slot) {
        slot.points = builder.get();
        slot.owner = std::move(builder);
    }

    void make(MeshKind kind, const uuid& id, Slot& slot) {
        switch (kind) {
        case MeshKind::surface:
            keep(builder_.surface_mesh_builder(id), slot);
            break;
        case MeshKind::line:
            keep(builder_.line_mesh_builder(id), slot);
            break;
        default:
            keep(builder_.corner_mesh_builder(id), slot);
        }
    }

    ModelBuilder<Model>& builder_;
    absl::flat_hash_map<uuid, Slot> builders_;
};

template <index_t dimension>
void log_move(index_t unique_vertex, const ComponentMeshVertex& cmv,
              const Point<dimension>& reference,
              const Point<dimension>& location) {
    if (location.inexact_equal(reference)) {
        return;
    }
    Logger::log_warn(
        "[ModelBuilderFromUniqueVertices::set_model_unique_vertex_point] "
        "Unique vertex ",
        unique_vertex, " has cmv ", cmv.string(), " at location [", location,
        "] which is different from reference [", reference,
        "], they will be colocalized on reference.");
}
} // namespace

template <typename Model>
void colocalize_unique_vertices_cmvs(const Model& model,
                                     ModelBuilder<Model>& builder) {
    PointMover<Model> mover{builder};
    for (index_t u = 0; u < model.nb_unique_vertices(); ++u) {
        const auto& cmvs = model.component_mesh_vertices(u);
        // A vertex alone on its unique vertex has nothing to agree with.
        if (cmvs.size() < 2) {
            continue;
        }
        std::optional<Point<Model::dim>> reference;
        for (const auto& cmv : cmvs) {
            const auto kind = mesh_kind(cmv.component_id.type());
            if (kind == MeshKind::other) {
                continue;
            }
            const auto& point = mesh_point(model, kind, cmv);
            if (!reference) {
                reference = point;
                continue;
            }
            if (point != *reference) {
                // Copied before the move overwrites it.
                const auto location = point;
                mover.move(kind, cmv, *reference);
                log_move(u, cmv, *reference, location);
            }
        }
    }
}

template <typename Model>
NNSearch<Model::dim> compute_unique_vertices_nnsearch(const Model& model) {
    std::vector<Point<Model::dim>> points;
    points.reserve(model.nb_unique_vertices());
    for (index_t u = 0; u < model.nb_unique_vertices(); ++u) {
        const auto& cmvs = model.component_mesh_vertices(u);
        if (cmvs.empty()) {
            continue;
        }
        const auto& first = cmvs.front();
        const auto kind = mesh_kind(first.component_id.type());
        if constexpr (Model::dim == 3) {
            if (kind == MeshKind::other) {
                points.push_back(model.block(first.component_id.id())
                                     .mesh()
                                     .point(first.vertex));
                continue;
            }
        }
        points.push_back(mesh_point(model, kind, first));
    }
    return NNSearch<Model::dim>{std::move(points)};
}

template QUARN_CONVERSION_API void
colocalize_unique_vertices_cmvs(const Section&, SectionBuilder&);
template QUARN_CONVERSION_API void
colocalize_unique_vertices_cmvs(const BRep&, BRepBuilder&);
template QUARN_CONVERSION_API NNSearch<2>
compute_unique_vertices_nnsearch(const Section&);
template QUARN_CONVERSION_API NNSearch<3>
compute_unique_vertices_nnsearch(const BRep&);
} // namespace internal
} // namespace quarn
