#pragma once

#include <quarn/basic/model_mapping.h>
#include <quarn/model/model_export.h>

namespace quarn {
class BRep;
class BRepBuilder;

namespace detail {
// Gives every new component of the "Corner", "Line", "Surface" and "Block"
// entries of `component_mapping` (initial uuid to new uuids) the metadata
// of the initial components it comes from: their names joined with "_" in
// mapping order (left unnamed when none has a name) and active only when
// all of them are. Other types are ignored. Throws when a new uuid is not a
// component of the builder's model.
QUARN_MODEL_API void
transfer_brep_metadata(const BRep& initial, BRepBuilder& new_builder,
                       const ModelMapping<>& component_mapping);

// Gives `new_model` the collections and model boundaries of `initial`: one
// of each, same kind and name, keeping its uuid when the new model does not
// use it yet, holding the images of its items through
// `component_mapping` in item order (items without image are dropped).
QUARN_MODEL_API void
transfer_brep_collections(const BRep& initial, const BRep& new_model,
                          BRepBuilder& new_builder,
                          const ModelMapping<>& component_mapping);
} // namespace detail
} // namespace quarn
