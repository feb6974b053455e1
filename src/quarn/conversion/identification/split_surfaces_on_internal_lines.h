#pragma once

#include <absl/types/span.h>

#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/mesh_element.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace internal {
// Cuts every surface mesh of `model` along its borders: the polygon edges
// without adjacent polygon, among them the edges of the lines lying inside
// a surface once their adjacency is unset. Each side then has its own mesh
// vertices; a line ending inside a surface does not cut the vertex at its
// tip.
//
// `surface_vertex_mapping` leads from initial surface mesh vertices to the
// current ones; for every vertex the cut copies, the copy is added to the
// outputs of the vertex's inputs, which keep the vertex itself. A vertex
// without any entry (an untouched vertex of an initial surface) maps to
// itself and to its copy. A vertex that is an input but no output (the
// initial vertex of that index went elsewhere) gets nothing: no input
// reaches the current one.
//
// This form counts every surface as initial: a vertex of a surface made
// during a reconstruction, which no initial vertex reaches, becomes an
// input too. Callers knowing the initial surfaces use the overload below.
template <typename Model>
QUARN_CONVERSION_API void split_surfaces_on_internal_lines(
    const Model& model, ModelBuilder<Model>& builder,
    GenericMapping<MeshVertex>& surface_vertex_mapping);

// The same, recording nothing for a copied vertex that is no output and
// whose surface is not one of `initial_surfaces`: no initial vertex leads
// to it, so its copy needs no entry.
template <typename Model>
QUARN_CONVERSION_API void split_surfaces_on_internal_lines(
    const Model& model, ModelBuilder<Model>& builder,
    GenericMapping<MeshVertex>& surface_vertex_mapping,
    absl::Span<const uuid> initial_surfaces);
} // namespace internal
} // namespace quarn
