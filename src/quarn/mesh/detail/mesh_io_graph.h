#pragma once

namespace quarn {
class Graph;
class GraphBuilder;
namespace detail {
class BinaryStreamReader;
class BinaryStreamWriter;

// Writes the edges of a graph or edged curve, the attachment order of
// their ends and the edge attributes (see mesh_io.h).
void write_graph_body(BinaryStreamWriter& writer, const Graph& graph);

// Reads what write_graph_body writes into `graph`, whose vertices exist
// and which has no edge, through `builder`. Throws OpenQuarnMeshException
// (kind 0) on malformed data.
void read_graph_body(BinaryStreamReader& reader, Graph& graph,
                     GraphBuilder& builder);
} // namespace detail
} // namespace quarn
