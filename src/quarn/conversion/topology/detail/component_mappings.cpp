/*
 * Turns a component mapping left by a reconstruction into its final record. Chains through
 * temporaries are collapsed by a memoised resolver, and inputs that were not initial are dropped.
 * Outputs missing from the model are erased, and their initial inputs that are left with nothing
 * and are gone are listed as removed. The model's other components are then sorted into unchanged
 * or added. Each pass that erases entries from a mapping first gathers the ids and only then
 * erases them, so no container changes while it is being walked. Removing an empty corner, line or
 * surface and listing an id without repeats are shared with the other reconstruction steps.
 */
#include <quarn/conversion/topology/detail/component_mappings.h>

#include <algorithm>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <quarn/basic/logger.h>
#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/model/brep.h>
#include <quarn/model/component_kind.h>
#include <quarn/model/section.h>

namespace quarn {
namespace internal {
namespace {
using Outputs = std::vector<uuid>;

// Resolves what a temporary finally became, memoised; `open` holds the
// temporaries being resolved, so that a cycle ends instead of looping.
class TemporaryResolver {
public:
    explicit TemporaryResolver(const GenericMapping<uuid>& mapping)
        : mapping_(mapping) {}

    // Temporaries are the ids that are both an input and an output of the mapping. An id that is
    // only an output is final; one that is only an input is a source.
    bool is_temporary(const uuid& id) const {
        return mapping_.has_mapping_input(id) &&
               mapping_.has_mapping_output(id);
    }

    // A final id is appended as it is. A temporary is replaced, in place, by its finals in order:
    // with t1 to {t2, c} and t2 to b, appending t1 gives b then c.
    void append_final_outputs(const uuid& id, Outputs& outputs) {
        if (!is_temporary(id)) {
            outputs.push_back(id);
            return;
        }
        for (const auto& final_output : resolve(id)) {
            outputs.push_back(final_output);
        }
    }

private:
    const Outputs& resolve(const uuid& temporary) {
        // The memo means a temporary reached from several inputs, such as t2 from both t1 and d,
        // is walked once.
        if (const auto it = resolved_.find(temporary); it != resolved_.end()) {
            return it->second;
        }
        Outputs outputs;
        // If the temporary is still in `open_`, this is a cycle: the insert fails, nothing is
        // followed and an empty list is stored. So a to t1, t1 to t2, t2 to t1 leaves a with no
        // output.
        if (open_.insert(temporary).second) {
            for (const auto& output : mapping_.in2out(temporary)) {
                append_final_outputs(output, outputs);
            }
            open_.erase(temporary);
        }
        return resolved_[temporary] = std::move(outputs);
    }

    const GenericMapping<uuid>& mapping_;
    // Final outputs of each resolved temporary, in the order they were reached.
    absl::flat_hash_map<uuid, Outputs> resolved_;
    // Temporaries whose resolution is under way; it is non-empty only inside a call to resolve.
    absl::flat_hash_set<uuid> open_;
};

// Calls `action` with the id of each component of the kind of `type`, in the model's order. Any
// kind other than corner or line is read as a surface.
template <typename Model, typename Action>
void for_each_component(const Model& model, const ComponentType& type,
                        const Action& action) {
    const auto visit = [&action](const auto& range) {
        for (const auto& component : range) {
            action(component.id());
        }
    };
    switch (component_kind(type)) {
    case ComponentKind::corner:
        visit(model.corners());
        break;
    case ComponentKind::line:
        visit(model.lines());
        break;
    default:
        visit(model.surfaces());
    }
}

template <typename Model>
void erase_vanished_outputs(const Model& model, const ComponentType& type,
                            GenericMapping<uuid>& mapping,
                            ComponentsPerType& removed) {
    // Vanished outputs are gathered first, because erasing them while walking `out2in_map` would
    // change the map being read.
    std::vector<uuid> vanished;
    for (const auto& [output, inputs] : mapping.out2in_map()) {
        (void)inputs;
        if (!has_component(model, type, output)) {
            vanished.push_back(output);
        }
    }
    // Inputs of the erased outputs, possibly repeated; `list_component` drops the repeats.
    std::vector<uuid> touched;
    for (const auto& output : vanished) {
        const auto inputs = mapping.out2in(output);
        touched.insert(touched.end(), inputs.begin(), inputs.end());
        mapping.erase_out(output);
    }
    for (const auto& input : touched) {
        // An input counts as removed only when it has no output left and is absent from the model.
        // One still mapped elsewhere, or still present, is not listed.
        if (!mapping.has_mapping_input(input) &&
            !has_component(model, type, input)) {
            list_component(removed, type, input);
        }
    }
}
} // namespace

// The collapsed mapping is built separately and moved in at the end, so the resolver always reads
// the unchanged original while it walks chains.
void update_temporary_components(GenericMapping<uuid>& mapping) {
    TemporaryResolver resolver{mapping};
    GenericMapping<uuid> collapsed;
    collapsed.reserve(mapping.size_in());
    for (const auto& [input, outputs] : mapping.in2out_map()) {
        // Temporaries are dropped as inputs. What they led to reaches the real sources through the
        // resolver.
        if (resolver.is_temporary(input)) {
            continue;
        }
        Outputs finals;
        for (const auto& output : outputs) {
            resolver.append_final_outputs(output, finals);
        }
        for (const auto& output : finals) {
            collapsed.map(input, output);
        }
    }
    mapping = std::move(collapsed);
}

void list_component(ComponentsPerType& lists, const ComponentType& type,
                    const uuid& id) {
    auto& list = lists[type];
    // A linear search keeps the order of first insertion; its cost grows with the list's length.
    if (std::find(list.begin(), list.end(), id) == list.end()) {
        list.push_back(id);
    }
}

template <typename Model>
void remove_empty_component(const Model& model, ModelBuilder<Model>& builder,
                            ComponentsPerType& removed,
                            const ComponentType& type, const uuid& id,
                            const char* step, const char* reason) {
    Logger::log_warn("[ModelBuilderFromUniqueVertices::", step, "] ",
                     type.get(), " ", id, " ", reason, ": it is removed");
    // Any kind other than corner or line goes to remove_surface.
    switch (component_kind(type)) {
    case ComponentKind::corner:
        builder.remove_corner(model.corner(id));
        break;
    case ComponentKind::line:
        builder.remove_line(model.line(id));
        break;
    default:
        builder.remove_surface(model.surface(id));
    }
    list_component(removed, type, id);
}

template <typename Model>
void process_component_mappings(
    const Model& model, typename TypedModelMappings<Model>::type& mappings,
    const ComponentType& type, const InitialComponents& initial) {
    // operator[] creates an empty entry when the type has none, so every later step has a mapping
    // to read.
    auto& mapping = mappings.components[type];
    update_temporary_components(mapping);

    // Collected first, for the same reason as in erase_vanished_outputs. Inputs created during the
    // reconstruction, such as a line added and then replaced, are not kept as inputs.
    std::vector<uuid> not_initial;
    for (const auto& [input, outputs] : mapping.in2out_map()) {
        (void)outputs;
        if (!initial.contains(input)) {
            not_initial.push_back(input);
        }
    }
    for (const auto& input : not_initial) {
        mapping.erase_in(input);
    }
    // Runs after the input filter, so only initial inputs can be listed as removed.
    erase_vanished_outputs(model, type, mapping, mappings.removed_components);

    auto& added = mappings.added_components[type];
    auto& unchanged = mappings.unchanged_components[type];
    // An output is already accounted for by the mapping. Every other component was either never
    // touched (initial) or created along the way.
    for_each_component(model, type, [&](const uuid& id) {
        if (mapping.has_mapping_output(id)) {
            return;
        }
        (initial.contains(id) ? unchanged : added).push_back(id);
    });
}

template QUARN_CONVERSION_API void
remove_empty_component(const Section&, SectionBuilder&, ComponentsPerType&,
                       const ComponentType&, const uuid&, const char*,
                       const char*);
template QUARN_CONVERSION_API void
remove_empty_component(const BRep&, BRepBuilder&, ComponentsPerType&,
                       const ComponentType&, const uuid&, const char*,
                       const char*);
template QUARN_CONVERSION_API void
process_component_mappings(const Section&, SectionMappings&,
                           const ComponentType&, const InitialComponents&);
template QUARN_CONVERSION_API void
process_component_mappings(const BRep&, BRepMappings&, const ComponentType&,
                           const InitialComponents&);
} // namespace internal
} // namespace quarn
