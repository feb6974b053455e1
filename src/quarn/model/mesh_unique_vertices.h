#pragma once

#include <array>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/mesh/element_identifiers.h>
#include <quarn/model/model_export.h>

namespace quarn {
class BRep;
template <index_t dimension>
class Block;
template <index_t dimension>
class Line;
template <index_t dimension>
class Surface;
template <index_t dimension>
class ComponentModel;

// Return the unique vertices of a mesh element's vertices, in the element's
// own vertex order; NO_ID for a vertex without unique vertex. Element
// indices are checked by the mesh.

template <index_t dimension>
QUARN_MODEL_API std::array<index_t, 2>
edge_unique_vertices(const ComponentModel<dimension>& model,
                     const Line<dimension>& line, index_t edge);

template <index_t dimension>
QUARN_MODEL_API std::array<index_t, 2>
edge_unique_vertices(const ComponentModel<dimension>& model,
                     const Surface<dimension>& surface,
                     const PolygonEdge& edge);

template <index_t dimension>
QUARN_MODEL_API std::vector<index_t>
polygon_unique_vertices(const ComponentModel<dimension>& model,
                        const Surface<dimension>& surface, index_t polygon);

QUARN_MODEL_API std::vector<index_t>
polyhedron_unique_vertices(const BRep& model, const Block<3>& block,
                           index_t polyhedron);

// Returns the unique vertices of a block polyhedron facet, in the facet's
// order.
QUARN_MODEL_API std::vector<index_t>
polyhedron_facet_unique_vertices(const BRep& model, const Block<3>& block,
                                 const PolyhedronFacet& facet);
} // namespace quarn
