#pragma once

#include <string_view>
#include <vector>

#include <quarn/basic/uuid.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
// Name of the collections holding the corners and lines that
// add_sharp_features made.
inline constexpr std::string_view SHARP_COLLECTION_NAME{"sharp_collection"};

// Name of the collections holding the corners, lines and surfaces that
// add_brep_segmentation made.
inline constexpr std::string_view SEGMENTATION_COLLECTION_NAME{
    "segmentation_collection"};

namespace internal {
// Adds a collection named `name` for items of `item_type` ("Corner",
// "Line" or "Surface") and returns its uuid. Throws
// QuarnConversionModelException (kind 1) on another item type.
template <typename Model>
QUARN_CONVERSION_API uuid add_named_collection(ModelBuilder<Model>& builder,
                                               const ComponentType& item_type,
                                               std::string_view name);

// Puts the components `items` of `item_type` into the collection
// `collection` (of the matching collection type).
template <typename Model>
QUARN_CONVERSION_API void
add_in_collection(ModelBuilder<Model>& builder, const ComponentType& item_type,
                  const std::vector<uuid>& items, const uuid& collection);

// Returns the items of the collections named exactly `name` whose items
// are of `item_type`, each once, in collection then item order.
template <typename Model>
QUARN_CONVERSION_API std::vector<uuid>
named_collection_items(const Model& model, const ComponentType& item_type,
                       std::string_view name);

// Removes, for each item type of `item_types` in turn, the items of the
// collections named exactly `name`, then those collections. Every item is
// collected before anything is removed and removed once, even when it
// sits in several such collections; collections of any other name and
// their items stay. Returns the removed items per type, in removal order.
template <typename Model>
QUARN_CONVERSION_API ComponentsPerType remove_named_collections(
    Model& model, ModelBuilder<Model>& builder, std::string_view name,
    const std::vector<ComponentType>& item_types);

// Appends the lists of `more` to those of `lists`, type by type.
QUARN_CONVERSION_API void append_components(ComponentsPerType& lists,
                                            const ComponentsPerType& more);
} // namespace internal
} // namespace quarn
