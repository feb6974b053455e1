/*
 * Helpers for named collections of corners, lines or surfaces in a Section or BRep. They create a
 * collection with a name, put items in it, gather the items of every collection with a given name,
 * and delete those items together with their collections. Item types map to one of three kinds
 * through component_kind; any other kind throws a broken expectation. Collections match only by
 * exact name, and every collection with that name is handled together. append_components merges
 * per-type id lists.
 */
#include <quarn/conversion/features/detail/feature_collections.h>

#include <absl/container/flat_hash_set.h>

#include <quarn/basic/component_id.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/model/component_kind.h>

namespace quarn {
namespace internal {
namespace {
// Only the three item kinds that have collection types here.
enum class ItemKind { corner, line, surface };

// Throws kind 1 for any component kind other than corner, line or surface, since no collection
// here holds it.
ItemKind item_kind(const ComponentType& item_type) {
    switch (component_kind(item_type)) {
    case ComponentKind::corner:
        return ItemKind::corner;
    case ComponentKind::line:
        return ItemKind::line;
    case ComponentKind::surface:
        return ItemKind::surface;
    default:
        break;
    }
    throw QuarnConversionModelException(
        {}, ExceptionKind::BROKEN_EXPECTATION,
        "[add_named_collection] No collection holds components of type " +
            item_type.get());
}

// The collection type name is the item type name plus "Collection"; for example "Line" becomes
// "LineCollection".
ComponentType collection_type(const ComponentType& item_type) {
    return ComponentType{item_type.get() + "Collection"};
}

// Returns the collections for items of `kind` named exactly `name`, in
// model order.
template <typename Model>
std::vector<uuid> collections_named(const Model& model, ItemKind kind,
                                    std::string_view name) {
    std::vector<uuid> found;
    const auto keep = [&found, name](const auto& range) {
        for (const auto& collection : range) {
            const auto collection_name = collection.name();
            // Unnamed collections are skipped, and only an exact name match counts.
            if (collection_name && *collection_name == name) {
                found.push_back(collection.id());
            }
        }
    };
    switch (kind) {
    case ItemKind::corner:
        keep(model.corner_collections());
        break;
    case ItemKind::line:
        keep(model.line_collections());
        break;
    case ItemKind::surface:
        keep(model.surface_collections());
        break;
    }
    return found;
}
} // namespace

template <typename Model>
uuid add_named_collection(ModelBuilder<Model>& builder,
                          const ComponentType& item_type,
                          std::string_view name) {
    // item_kind throws before anything is added when the type has no collection kind.
    switch (item_kind(item_type)) {
    case ItemKind::corner: {
        // The builder returns the new collection's id, which is named at once.
        const auto id = builder.add_corner_collection();
        builder.set_corner_collection_name(id, name);
        return id;
    }
    case ItemKind::line: {
        const auto id = builder.add_line_collection();
        builder.set_line_collection_name(id, name);
        return id;
    }
    // The surface case leaves the switch so that every path ends in a return.
    case ItemKind::surface:
        break;
    }
    const auto id = builder.add_surface_collection();
    builder.set_surface_collection_name(id, name);
    return id;
}

template <typename Model>
void add_in_collection(ModelBuilder<Model>& builder,
                       const ComponentType& item_type,
                       const std::vector<uuid>& items, const uuid& collection) {
    // Every item is added with the same item type, so each call must take items of a single type.
    const ComponentID collection_id{collection_type(item_type), collection};
    for (const auto& item : items) {
        builder.add_item_in_collection({item_type, item}, collection_id);
    }
}

template <typename Model>
std::vector<uuid> named_collection_items(const Model& model,
                                         const ComponentType& item_type,
                                         std::string_view name) {
    std::vector<uuid> items;
    // seen stops an item held by several same-named collections from being listed twice; items
    // keep their order of first appearance.
    absl::flat_hash_set<uuid> seen;
    for (const auto& collection :
         collections_named(model, item_kind(item_type), name)) {
        for (const auto& item : model.items(collection)) {
            // Items of other types inside these collections are ignored.
            if (item.type() == item_type && seen.insert(item.id()).second) {
                items.push_back(item.id());
            }
        }
    }
    return items;
}

template <typename Model>
ComponentsPerType
remove_named_collections(Model& model, ModelBuilder<Model>& builder,
                         std::string_view name,
                         const std::vector<ComponentType>& item_types) {
    ComponentsPerType removed;
    for (const auto& item_type : item_types) {
        const auto kind = item_kind(item_type);
        // Both lists are gathered before anything is removed, while the model still holds all of
        // them.
        const auto collections = collections_named(model, kind, name);
        auto items = named_collection_items(model, item_type, name);
        // Items are removed while their collections still exist. Afterwards every collection with
        // the name is removed for this kind, even one that held no item of this type.
        for (const auto& item : items) {
            switch (kind) {
            case ItemKind::corner:
                builder.remove_corner(model.corner(item));
                break;
            case ItemKind::line:
                builder.remove_line(model.line(item));
                break;
            case ItemKind::surface:
                builder.remove_surface(model.surface(item));
                break;
            }
        }
        for (const auto& collection : collections) {
            switch (kind) {
            case ItemKind::corner:
                builder.remove_corner_collection(
                    model.corner_collection(collection));
                break;
            case ItemKind::line:
                builder.remove_line_collection(
                    model.line_collection(collection));
                break;
            case ItemKind::surface:
                builder.remove_surface_collection(
                    model.surface_collection(collection));
                break;
            }
        }
        // Only types that lost an item get an entry, so the result holds no empty lists.
        if (!items.empty()) {
            auto& list = removed[item_type];
            list.insert(list.end(), items.begin(), items.end());
        }
    }
    return removed;
}

// Appends each list of more to the list of the same type in lists, creating the entry when absent;
// duplicates are kept.
void append_components(ComponentsPerType& lists,
                       const ComponentsPerType& more) {
    for (const auto& [type, ids] : more) {
        auto& list = lists[type];
        list.insert(list.end(), ids.begin(), ids.end());
    }
}

// Exported explicit instantiations for Section and BRep let the templates be defined in this
// source.
template QUARN_CONVERSION_API uuid add_named_collection<Section>(
    ModelBuilder<Section>&, const ComponentType&, std::string_view);
template QUARN_CONVERSION_API void
add_in_collection<Section>(ModelBuilder<Section>&, const ComponentType&,
                           const std::vector<uuid>&, const uuid&);
template QUARN_CONVERSION_API std::vector<uuid>
named_collection_items<Section>(const Section&, const ComponentType&,
                                std::string_view);
template QUARN_CONVERSION_API ComponentsPerType
remove_named_collections<Section>(Section&, ModelBuilder<Section>&,
                                  std::string_view,
                                  const std::vector<ComponentType>&);
template QUARN_CONVERSION_API uuid add_named_collection<BRep>(
    ModelBuilder<BRep>&, const ComponentType&, std::string_view);
template QUARN_CONVERSION_API void
add_in_collection<BRep>(ModelBuilder<BRep>&, const ComponentType&,
                        const std::vector<uuid>&, const uuid&);
template QUARN_CONVERSION_API std::vector<uuid>
named_collection_items<BRep>(const BRep&, const ComponentType&,
                             std::string_view);
template QUARN_CONVERSION_API ComponentsPerType
remove_named_collections<BRep>(BRep&, ModelBuilder<BRep>&, std::string_view,
                               const std::vector<ComponentType>&);
} // namespace internal
} // namespace quarn
