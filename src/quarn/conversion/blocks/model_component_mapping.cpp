/*
 * Builds, for each component type, a mapping from initial components to the components of a
 * converted model, using a mapping of mesh elements. The anonymous helper walks the mesh elements
 * of each component and uses out2in to find the initial elements each one came from. It then
 * records each initial component once against that component. build_model_component_mapping fills
 * the Corner, Line and Surface entries, each with its own element count, and
 * build_brep_component_mapping adds a Block entry on top.
 */
#include <quarn/conversion/blocks/model_component_mapping.h>

#include <absl/container/flat_hash_set.h>

#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace {
// Maps the initial component of every initial element reaching an element
// of a component of `range` to that component.
template <typename Range, typename Count>
GenericMapping<uuid>
component_mapping(const Range& range,
                  const GenericMapping<MeshElement>& elements,
                  Count nb_elements) {
    GenericMapping<uuid> result;
    for (const auto& component : range) {
        const auto& id = component.id();
        // mapped is reset for each component, so an initial component that feeds several elements
        // of one component is mapped to it once, but it can still be mapped to several different
        // components.
        absl::flat_hash_set<uuid> mapped;
        // nb_elements decides which element kind is counted: vertices for corners, edges for
        // lines, polygons for surfaces and polyhedra for blocks.
        for (index_t e = 0; e < nb_elements(component.mesh()); ++e) {
            const MeshElement element{id, e};
            // Elements with no initial element are skipped, so a component none of whose elements
            // is mapped adds nothing to result.
            if (!elements.has_mapping_output(element)) {
                continue;
            }
            for (const auto& initial : elements.out2in(element)) {
                // insert reports true only on the first insertion. For example, if elements 0 and
                // 1 both come from initial component A, only one pair, A to id, is added.
                if (mapped.insert(initial.component_id).second) {
                    result.map(initial.component_id, id);
                }
            }
        }
    }
    return result;
}
} // namespace

template <typename Model>
ModelMapping<GenericMapping<uuid>>
build_model_component_mapping(const Model& model,
                              const ModelMeshesElementMapping<>& mapping) {
    ModelMapping<GenericMapping<uuid>> result;
    result.emplace(
        ComponentType{"Corner"},
        component_mapping(model.corners(), mapping.corners,
                          [](const auto& mesh) { return mesh.nb_vertices(); }));
    result.emplace(
        ComponentType{"Line"},
        component_mapping(model.lines(), mapping.lines,
                          [](const auto& mesh) { return mesh.nb_edges(); }));
    result.emplace(
        ComponentType{"Surface"},
        component_mapping(model.surfaces(), mapping.surfaces,
                          [](const auto& mesh) { return mesh.nb_polygons(); }));
    return result;
}

ModelMapping<GenericMapping<uuid>>
build_brep_component_mapping(const BRep& model,
                             const BRepMeshesElementMapping<>& mapping) {
    // Fills the Corner, Line and Surface entries first, then adds the Block entry that only a BRep
    // has.
    auto result = build_model_component_mapping<BRep>(model, mapping);
    result.emplace(
        ComponentType{"Block"},
        component_mapping(model.blocks(), mapping.blocks, [](const auto& mesh) {
            return mesh.nb_polyhedra();
        }));
    return result;
}

// These explicit instantiations export the template for Section and BRep, the only model types it
// is built for.
template QUARN_CONVERSION_API ModelMapping<GenericMapping<uuid>>
build_model_component_mapping<Section>(const Section&,
                                       const ModelMeshesElementMapping<>&);
template QUARN_CONVERSION_API ModelMapping<GenericMapping<uuid>>
build_model_component_mapping<BRep>(const BRep&,
                                    const ModelMeshesElementMapping<>&);
} // namespace quarn
