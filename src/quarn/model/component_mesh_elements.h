#pragma once

#include <array>
#include <vector>

#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/uuid.h>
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

// The mesh edges of every component joining two unique vertices, per
// component uuid. Components come in the order of the component mesh
// vertices of the first unique vertex; edges of one component in increasing
// order. Block edges are given by their two block mesh vertices, in the
// order of the unique vertices asked for.
struct ComponentMeshEdges {
    LinkedHashMap<uuid, std::vector<index_t>> line_edges;
    LinkedHashMap<uuid, std::vector<PolygonEdge>> surface_edges;
    LinkedHashMap<uuid, std::vector<std::array<index_t, 2>>> block_edges;
};

// The surface polygons and block facets lying on one cycle of unique
// vertices (same vertices in the same cyclic order, either direction), per
// component uuid, ordered like ComponentMeshEdges.
struct ComponentMeshPolygons {
    LinkedHashMap<uuid, std::vector<index_t>> surface_polygons;
    LinkedHashMap<uuid, std::vector<PolyhedronFacet>> block_facets;
};

// Returns the edges of every line, surface (and block, for a BRep) joining
// `unique_vertices` in either direction, found through the registrations of
// the two unique vertices (no mesh is scanned whole). Empty when a unique
// vertex is NO_ID.
template <typename Model>
QUARN_MODEL_API ComponentMeshEdges component_mesh_edges(
    const Model& model, const std::array<index_t, 2>& unique_vertices);

// Returns the edges joining the unique vertices of `edge` of `line`; the
// line itself is among them.
template <typename Model>
QUARN_MODEL_API ComponentMeshEdges component_mesh_edges(
    const Model& model, const Line<Model::dim>& line, index_t edge);

// Returns the surface polygons (and block facets, for a BRep) lying on the
// cycle `unique_vertices`. Empty when an entry is NO_ID.
template <typename Model>
QUARN_MODEL_API ComponentMeshPolygons component_mesh_polygons(
    const Model& model, const std::vector<index_t>& unique_vertices);

// Returns the elements lying on the unique vertices of `polygon` of
// `surface`; the polygon itself is among them.
template <typename Model>
QUARN_MODEL_API ComponentMeshPolygons component_mesh_polygons(
    const Model& model, const Surface<Model::dim>& surface, index_t polygon);

// Returns the elements lying on the unique vertices of a block facet.
QUARN_MODEL_API ComponentMeshPolygons component_mesh_polygons(
    const BRep& model, const Block<3>& block, const PolyhedronFacet& facet);

// Returns the facets of `block`'s mesh lying on `polygon` of `surface`, in
// increasing order.
QUARN_MODEL_API std::vector<PolyhedronFacet>
block_mesh_polyhedra_from_surface_polygon(const BRep& model,
                                          const Block<3>& block,
                                          const Surface<3>& surface,
                                          index_t polygon);

namespace detail {
// Returns the block facets lying on `polygon` of `surface`, per block.
QUARN_MODEL_API LinkedHashMap<uuid, std::vector<PolyhedronFacet>>
block_component_mesh_polygons(const BRep& model, const Surface<3>& surface,
                              index_t polygon);

// Returns the polygon edges of `surface` joining the two unique vertices in
// either direction, by increasing polygon then edge.
template <typename Model>
QUARN_MODEL_API std::vector<PolygonEdge>
surface_component_mesh_edges(const Model& model,
                             const std::array<index_t, 2>& unique_vertices,
                             const Surface<Model::dim>& surface);
} // namespace detail
} // namespace quarn
