#pragma once

#include <memory>

#include <quarn/mesh/mesh_export.h>

namespace quarn {
class VertexSet;
namespace detail {
class BinaryStreamReader;
class BinaryStreamWriter;

// Binary form of one mesh of any kind inside a native file, in the
// encoding of BinaryStreamWriter. Counts are u32; "code" is the signed
// varint of an adjacency: 0 on the border, k + 1 for the element
// e + k (k >= 0) seen from element e, k for e + k (k < 0).
//
//   tag "MESH"
//   u8 kind: 1 point set, 2 graph, 3 edged curve, 4 surface, 5 solid
//   u8 dimension: 2 or 3 (0 for a graph)
//   text implementation key (MeshImpl), uuid, u8 has name [, text name]
//   count vertices, then (except for graphs) dimension f64 per vertex
//   attributes of the vertices
//   graph and edged curve:
//     count edges, 2 u32 per edge (vertex of end 0, of end 1; NO_ID when
//     unset); per vertex: varint number of attached ends, then varint
//     2 * edge + end per end, in attachment order
//     attributes of the edges
//   surface:
//     count polygons; u8 common polygon size, 0 when sizes vary, then one
//     u8 size per polygon; the u32 vertices of every polygon; one code
//     per polygon edge, polygon by polygon
//     attributes of the polygons
//     u8 edge list enabled [, count edges, attributes of the edges]
//   solid:
//     count polyhedra; u8 0 for tetrahedra: 4 u32 vertices each;
//     u8 1 for layouts: count layouts, each u8 vertex count, u8 facet
//     count, per facet u8 size and its u8 local vertices, at most
//     2 (4 vertices + facets) local vertices in all; then per polyhedron
//     varint layout and its u32 vertices
//     one code per polyhedron facet, polyhedron by polyhedron
//     attributes of the polyhedra
//     u8 edge list enabled [, count edges, attributes of the edges]
//     u8 facet list enabled [, count facets, attributes of the facets]
//
// Attributes: count, then per attribute: text name, u8 storage kind
// (0 constant, 1 variable, 2 sparse), u8 value type (0 bool, 1 int
// (i32), 2 index_t (u32), 3 float, 4 double, 5 uuid, 6 std::string,
// 7 std::array<double, 2>, 8 std::array<double, 3>,
// 9 std::vector<index_t> as a count and u32s), u8 properties (bit 0
// assignable, 1 interpolable, 2 transferable); a constant writes its
// value, a variable its default then every element's value, a sparse its
// default, a count and (u32 element, value) pairs by increasing element.
//
// Edge and facet lists are rebuilt on load, which numbers them by first
// meeting in the walk of the elements; the count only checks the rebuild.
// A list edited away from that numbering (entries no element uses any
// more, a reoriented or moved entry) is saved as a load rebuilds it, its
// attribute values following their entries, with a warning; values of
// entries no element uses are dropped.

// Writes `mesh`. Throws OpenQuarnMeshException (kind 0) when the stream
// fails, a name or key is not valid UTF-8, the mesh is of a kind the
// format does not know, or a polyhedron has more facet vertices than a
// layout may hold. Attributes of other value types are skipped with a
// warning.
QUARN_MESH_API void write_mesh(BinaryStreamWriter& writer,
                               const VertexSet& mesh);

// Reads a mesh written by write_mesh, of the implementation it names, with
// everything write_mesh keeps. Throws OpenQuarnMeshException (kind 0) on
// any malformed data: truncation, an unknown kind or implementation key,
// a count larger than the bytes left could hold, an index out of range, a
// non-finite point, an element or adjacency the mesh refuses. Nothing is
// returned on failure.
QUARN_MESH_API std::unique_ptr<VertexSet> read_mesh(BinaryStreamReader& reader);
} // namespace detail
} // namespace quarn
