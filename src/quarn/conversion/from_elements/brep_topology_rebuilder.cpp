/*
 * Implements the rebuilder declared in brep_topology_rebuilder.h. The constructor merges the
 * initial model's block meshes into one solid with convert_brep_into_solid and never changes it
 * afterwards. add_block_facets and remove_conformity only check and record requests. rebuild()
 * lists the solid elements for those requests and builds a model with
 * BRepFromSolidElementsBuilder. It then restores mesh types, metadata, model boundaries and
 * collections from the initial components, and finally lists the components that were added or
 * removed.
 */
#include <quarn/conversion/from_elements/brep_topology_rebuilder.h>

#include <algorithm>
#include <any>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/brep_from_solid_elements_builder.h>
#include <quarn/conversion/from_elements/detail/brep_rebuild_transfer.h>
#include <quarn/conversion/from_elements/detail/rebuild_solid_elements.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/convert_brep_into_solid.h>
#include <quarn/model/convert_component_mesh.h>
#include <quarn/model/transfer_brep_metadata.h>

namespace quarn {
namespace detail {
namespace {
// The first initial component, in mapping order, of a new component.
const uuid* first_origin(const ModelMapping<>& components, const char* type,
                         const uuid& id) {
    // Returns nullptr when the new component comes from no initial one; otherwise the pointer
    // points into `components`, so it is only valid while that mapping lives.
    const auto& mapping = components.at(ComponentType{type});
    if (!mapping.has_mapping_output(id)) {
        return nullptr;
    }
    // When several initial components map to the new one, only the first in the list decides.
    return &mapping.out2in(id).front();
}

// Gives every new surface and block the mesh implementation of the first
// initial component it comes from.
void convert_mesh_types(const BRep& initial, BRep& model, BRepBuilder& builder,
                        const ModelMapping<>& components) {
    // The ids are gathered first so that the model is not converted while its surface range is
    // being walked; the blocks below do the same.
    std::vector<uuid> surfaces;
    for (const auto& surface : model.surfaces()) {
        surfaces.push_back(surface.id());
    }
    for (const auto& id : surfaces) {
        if (const auto* origin = first_origin(components, "Surface", id)) {
            convert_surface_mesh<BRep>(
                model, builder, model.surface(id),
                initial.surface(*origin).mesh().impl_name());
        }
    }
    std::vector<uuid> blocks;
    for (const auto& block : model.blocks()) {
        blocks.push_back(block.id());
    }
    for (const auto& id : blocks) {
        if (const auto* origin = first_origin(components, "Block", id)) {
            convert_block_mesh(model, builder, model.block(id),
                               initial.block(*origin).mesh().impl_name());
        }
    }
}

// Lists the initial components that became nothing and the new ones that
// come from no initial component.
template <typename Range>
void list_unmapped(const char* type, const Range& initial_range,
                   const Range& new_range, BRepMappings& mappings) {
    const ComponentType component_type{type};
    // An initial component with no image is listed as removed, and a new component with no origin
    // as added.
    const auto& mapping = mappings.components.at(component_type);
    for (const auto& component : initial_range) {
        if (!mapping.has_mapping_input(component.id())) {
            mappings.removed_components[component_type].push_back(
                component.id());
        }
    }
    for (const auto& component : new_range) {
        if (!mapping.has_mapping_output(component.id())) {
            mappings.added_components[component_type].push_back(component.id());
        }
    }
}
} // namespace

// Holds the initial model, the merged solid and the requests recorded so far; requests are only
// checked and stored, and all building happens in rebuild().
class BRepTopologyRebuilder::Impl {
public:
    explicit Impl(const BRep& initial)
        : initial_(initial), merged_(convert_brep_into_solid(initial)) {}

    void add_block_facets(const Block<3>& block,
                          std::vector<PolyhedronFacet> facets) {
        constexpr auto OPERATION =
            "[BRepTopologyRebuilder::add_block_facets_to_topology] ";
        // Every check comes before emplace_back, so a refused call records none of its facets, not
        // even the valid ones listed before the bad one.
        if (!initial_.has_block(block.id())) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat(OPERATION, "Block ", block.id(),
                       " is not part of initial BRep."));
        }
        const auto& mesh = initial_.block(block.id()).mesh();
        for (const auto& facet : facets) {
            // Example: in a block of 6 tetrahedra, facet {6, 0} fails because polyhedron 6 >= 6,
            // and facet {0, 4} fails because 4 >= 4 facets.
            if (facet.polyhedron_id >= mesh.nb_polyhedra() ||
                facet.facet_id >=
                    mesh.nb_polyhedron_facets(facet.polyhedron_id)) {
                throw QuarnConversionModelException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat(OPERATION, "Facet ",
                           static_cast<unsigned>(facet.facet_id),
                           " of polyhedron ", facet.polyhedron_id,
                           " is out of range in Block ", block.id(), " (",
                           mesh.nb_polyhedra(), " polyhedra)."));
            }
        }
        // Unlike remove_conformity, this step does not merge repeated blocks or facets; each call
        // adds one more entry.
        block_facets_.emplace_back(block.id(), std::move(facets));
    }

    void remove_conformity(const Surface<3>& surface) {
        // Checked before recording: a foreign surface left in the list
        // would make every later rebuild() fail.
        if (!initial_.has_surface(surface.id())) {
            const auto& mesh = surface.mesh();
            throw QuarnConversionModelException(
                mesh.nb_vertices() > 0 ? std::any{mesh.point(0)} : std::any{},
                ExceptionKind::INVALID_INPUT,
                "[BRepTopologyRebuilder::remove_conformity_on_model_surface] "
                "Cannot remove conformity: Surface is not part of initial "
                "BRep.");
        }
        // The linear search keeps the list free of duplicates, so asking twice for the same
        // surface records it once.
        if (std::find(unconformal_.begin(), unconformal_.end(), surface.id()) ==
            unconformal_.end()) {
            unconformal_.push_back(surface.id());
        }
    }

    Result rebuild() const {
        // `elements` owns the solid that the builder cuts; merged_ is only read, so every rebuild
        // starts from the same state.
        const auto elements = list_rebuild_solid_elements(
            initial_, merged_, block_facets_, unconformal_);
        Result result;
        {
            // The enclosing scope ends this builder's life before a BRepBuilder edits result.model
            // below.
            BRepFromSolidElementsBuilder builder{
                result.model, *elements.solid, elements.corners, elements.lines,
                elements.surfaces};
            const auto built = builder.build_brep_with_block_mesh();
            // Combines the builder's solid-to-model element mapping with the initial model and
            // merged_. This gives the initial-to-new mappings that every later step reads.
            result.mappings = transfer_to_rebuilt_brep(
                initial_, result.model, merged_, elements, built.mesh_elements,
                built.unique_vertices);
        }
        auto& model = result.model;
        const auto& components = result.mappings.components;
        BRepBuilder builder{model};
        convert_mesh_types(initial_, model, builder, components);
        transfer_brep_metadata(initial_, builder, components);
        // Drops the model boundaries that the builder made. Their ids are copied first, because
        // removing a boundary changes the range being walked.
        std::vector<uuid> boundaries;
        for (const auto& boundary : model.model_boundaries()) {
            boundaries.push_back(boundary.id());
        }
        for (const auto& id : boundaries) {
            builder.remove_model_boundary(model.model_boundary(id));
        }
        // Brings the initial model boundaries back through the mapping.
        transfer_brep_collections(initial_, model, builder, components);
        // Added and removed components are listed last, once the component mapping is complete.
        list_unmapped("Corner", initial_.corners(), model.corners(),
                      result.mappings);
        list_unmapped("Line", initial_.lines(), model.lines(), result.mappings);
        list_unmapped("Surface", initial_.surfaces(), model.surfaces(),
                      result.mappings);
        list_unmapped("Block", initial_.blocks(), model.blocks(),
                      result.mappings);
        return result;
    }

private:
    const BRep& initial_;
    // Never changed after construction: each rebuild works on a copy.
    const BRepSolid merged_;
    // Recorded (block, facets) requests, in call order, with repeats kept.
    std::vector<BlockFacets> block_facets_;
    // Surfaces to cut along, each listed at most once.
    std::vector<uuid> unconformal_;
};

BRepTopologyRebuilder::BRepTopologyRebuilder(const BRep& initial)
    : impl_(std::make_unique<Impl>(initial)) {}

BRepTopologyRebuilder::~BRepTopologyRebuilder() = default;

void BRepTopologyRebuilder::add_block_facets_to_topology(
    const Block<3>& block, std::vector<PolyhedronFacet> facets) {
    impl_->add_block_facets(block, std::move(facets));
}

void BRepTopologyRebuilder::remove_conformity_on_model_surface(
    const Surface<3>& surface) {
    impl_->remove_conformity(surface);
}

// Non-const in the interface although the Impl work is const: a call leaves the recorded requests
// and the merged solid as they were.
BRepTopologyRebuilder::Result BRepTopologyRebuilder::rebuild() {
    return impl_->rebuild();
}
} // namespace detail
} // namespace quarn
