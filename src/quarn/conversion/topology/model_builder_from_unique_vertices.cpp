/*
 * Drives the rebuild of a model's topology from its unique vertices. The constructor of the nested
 * Impl runs the preprocessing: checks, colocalisation, corner splits, line and surface repairs. It
 * then builds the unique edge inventory that the inherited identifier uses. update_model then runs
 * the identification steps in a fixed order on the same builder and mappings record, and hands out
 * that record, so it may run only once. The public class only forwards to Impl.
 */
#include <quarn/conversion/topology/model_builder_from_unique_vertices.h>

#include <quarn/conversion/blocks/block_boundaries_as_surfaces.h>
#include <quarn/conversion/blocks/identify_blocks.h>
#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/corners_lines_identifier.h>
#include <quarn/conversion/identification/detail/corners_lines_correction.h>
#include <quarn/conversion/identification/identify_surfaces.h>
#include <quarn/conversion/identification/model_boundaries_update.h>
#include <quarn/conversion/topology/detail/added_components_deactivation.h>
#include <quarn/conversion/topology/detail/component_mappings.h>
#include <quarn/conversion/topology/detail/corners_split.h>
#include <quarn/conversion/topology/detail/line_edges_cleaning.h>
#include <quarn/conversion/topology/detail/non_manifold_edges_split.h>
#include <quarn/conversion/topology/detail/surfaces_repair.h>
#include <quarn/conversion/topology/detail/unique_vertices_checks.h>
#include <quarn/conversion/topology/detail/unique_vertices_placement.h>

namespace quarn {
// The reconstruction state: the corner and line identifier (model builder,
// wireframe, inventory, mappings record) and what this pipeline adds.
// The driver only sequences the steps, each in its own file.
template <typename Model>
class ModelBuilderFromUniqueVertices<Model>::Impl
    : public internal::CornersLinesIdentifier<Model> {
    using Base = internal::CornersLinesIdentifier<Model>;

public:
    // The members are initialised in declaration order, so initial_ is taken before the
    // constructor body adds block border surfaces. Those surfaces are therefore not among the
    // initial components.
    Impl(Model& model, const ModelBuildTopologyParameters& parameters)
        : Base(model, parameters.regroup_components), model_(model),
          parameters_(parameters),
          initial_(internal::InitialComponents::of(model)) {
        // Border surfaces are added before preprocessing so that they are repaired like the other
        // surfaces.
        if constexpr (Model::dim == 3) {
            if (!parameters_.regroup_components) {
                internal::add_block_boundaries_as_surfaces_in_model(
                    model_, this->model_builder());
            }
        }
        preprocess_model();
        // Built after the repairs, so the inventory sees the cleaned line edges and surfaces.
        this->build_unique_edges_inventory();
    }

    Mappings update_model() {
        if (updated_) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::INVALID_INPUT,
                "[ModelBuilderFromUniqueVertices::update_model] The model was "
                "already updated and its mappings handed out: call "
                "update_model once");
        }
        // Set before any step runs, so a call that threw partway still refuses a second call.
        updated_ = true;
        auto& builder = this->model_builder();
        auto& mappings = this->mappings();
        const auto regroup = parameters_.regroup_components;
        // Corners and lines come first, then surfaces, which are regrouped between them. The
        // correction that follows revisits corners and lines with the surfaces known.
        this->identify_corners_and_lines(initial_.corners(), initial_.lines());
        internal::identify_surfaces<Model>(model_, builder, *this, mappings,
                                           initial_.surfaces(), regroup);
        internal::correct_corners_and_lines_after_surfaces<Model>(
            model_, *this, mappings, initial_, regroup);
        // Blocks are identified only for a BRep, after the surfaces that bound them.
        if constexpr (Model::dim == 3) {
            internal::identify_blocks(model_, builder, mappings);
        }
        update_model_boundaries();
        // Mapping processing runs only for these three types, after all identification has filled
        // the record.
        for (const auto* type : {"Corner", "Line", "Surface"}) {
            internal::process_component_mappings<Model>(
                model_, mappings, ComponentType{type}, initial_);
        }
        internal::repair_model_non_manifold_edges<Model>(model_, builder, *this,
                                                         mappings, initial_);
        // Runs last among the model changes and uses the added components gathered by every
        // earlier step.
        internal::deactivate_added_components<Model>(model_, builder,
                                                     mappings.added_components);
        // Moves the record out of the identifier. This is why update_model refuses a second call.
        return this->steal_mappings();
    }

private:
    // The unique vertex check runs before colocalisation, which reads the vertex list of every
    // unique vertex. Every later repair then works on meshes whose points agree within each unique
    // vertex.
    void preprocess_model() {
        auto& builder = this->model_builder();
        auto& mappings = this->mappings();
        internal::check_unique_vertices(model_);
        internal::colocalize_unique_vertices_cmvs<Model>(model_, builder);
        if constexpr (Model::dim == 3) {
            internal::check_block_relations(model_);
        }
        internal::check_and_split_corners<Model>(model_, builder, mappings,
                                                 initial_);
        internal::clean_line_edges<Model>(model_, builder, mappings, initial_);
        internal::repair_surfaces<Model>(model_, builder, mappings, initial_);
    }

    // Records a new model boundary as added and each obsolete one as removed, both under the
    // "ModelBoundary" type.
    void update_model_boundaries() {
        auto& builder = this->model_builder();
        auto& mappings = this->mappings();
        const ComponentType type{"ModelBoundary"};
        if (const auto added =
                internal::build_new_model_boundary(model_, builder)) {
            mappings.added_components[type].push_back(*added);
        }
        for (const auto& removed :
             internal::remove_obsolete_model_boundaries(model_, builder)) {
            mappings.removed_components[type].push_back(removed);
        }
    }

    Model& model_;
    // A copy: the caller's record may be a temporary.
    const ModelBuildTopologyParameters parameters_;
    const internal::InitialComponents initial_;
    // Guards update_model against a second call.
    bool updated_{false};
};

template <typename Model>
ModelBuilderFromUniqueVertices<Model>::ModelBuilderFromUniqueVertices(
    Model& model, const ModelBuildTopologyParameters& parameters)
    : impl_(std::make_unique<Impl>(model, parameters)) {}

template <typename Model>
ModelBuilderFromUniqueVertices<Model>::~ModelBuilderFromUniqueVertices() =
    default;

template <typename Model>
typename ModelBuilderFromUniqueVertices<Model>::Mappings
ModelBuilderFromUniqueVertices<Model>::update_model() {
    return impl_->update_model();
}

// The only two model types this builder is compiled for.
template class ModelBuilderFromUniqueVertices<Section>;
template class ModelBuilderFromUniqueVertices<BRep>;
} // namespace quarn
