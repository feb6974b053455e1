/*
 * Carries names, active flags and collections from an initial BRep to a new BRep, through a
 * per-type mapping between initial and new component uuids. transfer_brep_metadata walks from each
 * new component back to its initial components and merges their metadata.
 * transfer_brep_collections recreates the model boundaries and the corner, line and surface
 * collections, filling each with the images of its items. Both functions only read the initial
 * model and write through the new model's builder; the collection copy looks up the mapped new
 * components, so they must already exist in the new model.
 */
#include <quarn/model/transfer_brep_metadata.h>

#include <string>

#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>

namespace {
using quarn::BRep;
using quarn::BRepBuilder;
using quarn::ComponentType;
using quarn::uuid;

// The metadata of one initial component.
struct Metadata {
    // A view into the component's own name; the caller copies it into an owned string before
    // reading the next component.
    std::optional<std::string_view> name;
    bool active;
};

// Dispatches on the component type; any type that is not a corner, line or surface is read as a
// block.
Metadata metadata(const BRep& model, const ComponentType& type,
                  const uuid& id) {
    const auto read = [](const auto& component) {
        return Metadata{component.name(), component.is_active()};
    };
    if (type == quarn::Corner<3>::component_type_static()) {
        return read(model.corner(id));
    }
    if (type == quarn::Line<3>::component_type_static()) {
        return read(model.line(id));
    }
    if (type == quarn::Surface<3>::component_type_static()) {
        return read(model.surface(id));
    }
    return read(model.block(id));
}

// Uses the same dispatch as metadata. A name is written only when one was merged, while the active
// flag is always written, so a new component with no initial components ends up active.
void apply(BRepBuilder& builder, const ComponentType& type, const uuid& id,
           const std::optional<std::string>& name, bool active) {
    if (type == quarn::Corner<3>::component_type_static()) {
        if (name) {
            builder.set_corner_name(id, *name);
        }
        builder.set_corner_active(id, active);
    } else if (type == quarn::Line<3>::component_type_static()) {
        if (name) {
            builder.set_line_name(id, *name);
        }
        builder.set_line_active(id, active);
    } else if (type == quarn::Surface<3>::component_type_static()) {
        if (name) {
            builder.set_surface_name(id, *name);
        }
        builder.set_surface_active(id, active);
    } else {
        if (name) {
            builder.set_block_name(id, *name);
        }
        builder.set_block_active(id, active);
    }
}

} // namespace

namespace quarn {
namespace detail {
void transfer_brep_metadata(const BRep& initial, BRepBuilder& new_builder,
                            const ModelMapping<>& component_mapping) {
    for (const auto& type :
         {Corner<3>::component_type_static(), Line<3>::component_type_static(),
          Surface<3>::component_type_static(),
          Block<3>::component_type_static()}) {
        // Types absent from the mapping are skipped, which leaves their new components' metadata
        // untouched.
        if (!component_mapping.has_mapping_type(type)) {
            continue;
        }
        for (const auto& [new_id, initial_ids] :
             component_mapping.at(type).out2in_map()) {
            // Merges in the order of initial_ids: the result is active only if every initial
            // component is active, and names are joined with underscores, skipping unnamed
            // components. For initial names "top", none and "wall", the new name is "top_wall".
            std::optional<std::string> name;
            bool active = true;
            for (const auto& initial_id : initial_ids) {
                const auto data = metadata(initial, type, initial_id);
                active = active && data.active;
                if (data.name) {
                    name = name ? *name + "_" + std::string{*data.name}
                                : std::string{*data.name};
                }
            }
            apply(new_builder, type, new_id, name, active);
        }
    }
}

void transfer_brep_collections(const BRep& initial, const BRep& new_model,
                               BRepBuilder& new_builder,
                               const ModelMapping<>& component_mapping) {
    // Returns null for a type the mapping lacks, instead of calling at() on it, so the copy can
    // stop after creating the collection.
    const auto mapping_of = [&component_mapping](const ComponentType& type) {
        return component_mapping.has_mapping_type(type)
                   ? &component_mapping.at(type)
                   : nullptr;
    };
    // Creates the copy of `collection` (its uuid when free) and adds the
    // images of its items.
    const auto copy = [&](const auto& collection, const auto& items,
                          const ComponentType& item_type, auto has, auto add,
                          auto create, auto name) {
        // Keeps the initial uuid unless the new model already holds something under it, in which
        // case it passes a default-constructed uuid to create. The returned reference is copied
        // into created.
        const uuid created =
            has(collection.id()) ? create(uuid{}) : create(collection.id());
        if (const auto initial_name = collection.name()) {
            name(created, *initial_name);
        }
        // With no mapping for the item type, the collection is still created and named but stays
        // empty.
        const auto* mapping = mapping_of(item_type);
        if (mapping == nullptr) {
            return;
        }
        // Items with no mapping input are dropped. An item mapped to several new components adds
        // each image, so one initial item may become several.
        for (const auto& item : items) {
            if (!mapping->has_mapping_input(item.id())) {
                continue;
            }
            for (const auto& image : mapping->in2out(item.id())) {
                add(image, created);
            }
        }
    };
    // Model boundaries group surfaces, so their items go through the surface mapping.
    for (const auto& boundary : initial.model_boundaries()) {
        copy(
            boundary, initial.model_boundary_items(boundary),
            Surface<3>::component_type_static(),
            [&](const uuid& id) { return new_model.has_model_boundary(id); },
            [&](const uuid& item, const uuid& created) {
                new_builder.add_surface_in_model_boundary(
                    new_model.surface(item), new_model.model_boundary(created));
            },
            [&](const uuid& id) -> const uuid& {
                return new_builder.add_model_boundary(id);
            },
            [&](const uuid& id, std::string_view text) {
                new_builder.set_model_boundary_name(id, text);
            });
    }
    for (const auto& collection : initial.corner_collections()) {
        copy(
            collection, initial.corner_collection_items(collection),
            Corner<3>::component_type_static(),
            [&](const uuid& id) { return new_model.has_corner_collection(id); },
            [&](const uuid& item, const uuid& created) {
                new_builder.add_corner_in_corner_collection(
                    new_model.corner(item),
                    new_model.corner_collection(created));
            },
            [&](const uuid& id) -> const uuid& {
                return new_builder.add_corner_collection(id);
            },
            [&](const uuid& id, std::string_view text) {
                new_builder.set_corner_collection_name(id, text);
            });
    }
    for (const auto& collection : initial.line_collections()) {
        copy(
            collection, initial.line_collection_items(collection),
            Line<3>::component_type_static(),
            [&](const uuid& id) { return new_model.has_line_collection(id); },
            [&](const uuid& item, const uuid& created) {
                new_builder.add_line_in_line_collection(
                    new_model.line(item), new_model.line_collection(created));
            },
            [&](const uuid& id) -> const uuid& {
                return new_builder.add_line_collection(id);
            },
            [&](const uuid& id, std::string_view text) {
                new_builder.set_line_collection_name(id, text);
            });
    }
    for (const auto& collection : initial.surface_collections()) {
        copy(
            collection, initial.surface_collection_items(collection),
            Surface<3>::component_type_static(),
            [&](const uuid& id) {
                return new_model.has_surface_collection(id);
            },
            [&](const uuid& item, const uuid& created) {
                new_builder.add_surface_in_surface_collection(
                    new_model.surface(item),
                    new_model.surface_collection(created));
            },
            [&](const uuid& id) -> const uuid& {
                return new_builder.add_surface_collection(id);
            },
            [&](const uuid& id, std::string_view text) {
                new_builder.set_surface_collection_name(id, text);
            });
    }
}
} // namespace detail
} // namespace quarn
