#pragma once

#include <vector>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/model_meshes_mapping.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/modifier/geometric_modifier.h>

namespace quarn {
namespace detail {
// Keeps the pairs of `part` whose output survives the clean of its
// component, at the output's new index (`tables`: old-to-new element
// tables per component, NO_ID for deleted elements); outputs of components
// without table stay as they are. Input order is kept.
QUARN_CONVERSION_API void
apply_clean_tables(GenericMapping<index_t, MeshElement>& part,
                   const LinkedHashMap<uuid, std::vector<index_t>>& tables);

// Maps the inputs of every line edge and surface polygon that `split`
// replaced to the elements replacing them as well (the replaced outputs
// stay until apply_clean_tables). A replaced polygon without input raises
// std::out_of_range; a replaced line edge without input is skipped.
template <index_t dimension>
QUARN_CONVERSION_API void
carry_model_split(const ModelSplitPolygonEdgeInfo<dimension>& split,
                  ModelMeshesElementMapping<index_t>& mappings);

// Returns input vertex j to old2new[j], for every j below
// `nb_input_vertices` that the table keeps: `old2new` is the table of
// VertexIdentifierBuilder::delete_isolated_vertices() on a model whose
// unique vertex j stood for input vertex j. Vertices added after the
// input ones (splits) are no input and have no entry.
QUARN_CONVERSION_API GenericMapping<index_t>
input_vertex_mapping(const std::vector<index_t>& old2new,
                     index_t nb_input_vertices);
} // namespace detail
} // namespace quarn
