/*
 * Saves and restores the edges of a graph or edged curve. write_graph_body writes each edge's two
 * end vertices, then each vertex's attached ends in their current order, then the edge attributes.
 * read_graph_body checks the ends against the existing vertices and creates every edge bare. It
 * then attaches ends vertex by vertex in file order through the builder, which restores the
 * attachment order, and finally checks that each stored end was listed exactly once.
 */
#include <quarn/mesh/detail/mesh_io_graph.h>

#include <cstdint>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/mesh/detail/binary_stream_reader.h>
#include <quarn/mesh/detail/binary_stream_writer.h>
#include <quarn/mesh/detail/mesh_io_attributes.h>
#include <quarn/mesh/graph.h>
#include <quarn/mesh/graph_builder.h>

namespace quarn {
namespace detail {
void write_graph_body(BinaryStreamWriter& writer, const Graph& graph) {
    const auto nb_edges = graph.nb_edges();
    writer.write_u32(nb_edges);
    std::vector<std::uint32_t> ends;
    ends.reserve(2 * static_cast<std::size_t>(nb_edges));
    for (index_t edge = 0; edge < nb_edges; ++edge) {
        const auto& vertices = graph.edge_vertices(edge);
        // Flat layout: the ends of edge e sit at 2e and 2e + 1, with NO_ID kept for an unset end.
        ends.insert(ends.end(), vertices.begin(), vertices.end());
    }
    writer.write_u32s(ends);
    // The attachment order is observable (edges_around_vertex) and edits
    // reorder it: write it as it is rather than assume creation order.
    for (index_t vertex = 0; vertex < graph.nb_vertices(); ++vertex) {
        const auto& around = graph.edges_around_vertex(vertex);
        writer.write_varint(around.size());
        for (const auto& end : around) {
            // For example, end 1 of edge 5 is written as 11.
            writer.write_varint(2 * static_cast<std::uint64_t>(end.edge_id) +
                                end.vertex_id);
        }
    }
    // A null numbering keeps edge indices as they are.
    write_attributes(writer, graph.edge_attribute_manager(), nullptr,
                     concat("the edges of mesh ", graph.id()));
}

void read_graph_body(BinaryStreamReader& reader, Graph& graph,
                     GraphBuilder& builder) {
    const auto nb_vertices = graph.nb_vertices();
    // Each edge takes two u32s, 8 bytes.
    const auto nb_edges = reader.read_count("graph edges", 8);
    std::vector<std::uint32_t> ends(2 * static_cast<std::size_t>(nb_edges));
    reader.read_u32s(absl::MakeSpan(ends), "graph edge vertices");
    std::size_t nb_set_ends = 0;
    for (std::size_t end = 0; end < ends.size(); ++end) {
        // An unset end is neither counted nor expected in any vertex's list.
        if (ends[end] == NO_ID) {
            continue;
        }
        if (ends[end] >= nb_vertices) {
            reader.fail("read_mesh",
                        concat("End ", end % 2, " of edge ", end / 2,
                               " is on vertex ", ends[end], ", out of range (",
                               nb_vertices, " vertices)"));
        }
        ++nb_set_ends;
    }
    // Edges start with no vertices; set_edge_vertex below attaches them in file order.
    for (index_t edge = 0; edge < nb_edges; ++edge) {
        builder.create_edge();
    }
    // Flags which ends are attached, so an end listed twice is caught.
    std::vector<bool> attached(ends.size(), false);
    std::size_t nb_attached = 0;
    for (index_t vertex = 0; vertex < nb_vertices; ++vertex) {
        const auto degree = reader.read_varint32("a vertex's edge count");
        // Each end code takes at least one varint byte.
        reader.check_fits(degree, 1, "attached edge ends");
        for (index_t k = 0; k < degree; ++k) {
            const auto code = reader.read_varint("an attached edge end");
            // The code must be an end stored on this very vertex: vertex 4 listing code 11 needs
            // ends[11] == 4.
            if (code >= ends.size() || ends[code] != vertex || attached[code]) {
                reader.fail("read_mesh",
                            concat("Vertex ", vertex, " lists edge end code ",
                                   code,
                                   " which is not one of its edge ends or "
                                   "is listed twice"));
            }
            attached[code] = true;
            ++nb_attached;
            builder.set_edge_vertex({static_cast<index_t>(code / 2),
                                     static_cast<local_index_t>(code % 2)},
                                    vertex);
        }
    }
    // Attached ends are distinct set ends, so equal counts mean every set end was listed.
    if (nb_attached != nb_set_ends) {
        reader.fail("read_mesh",
                    concat(nb_set_ends - nb_attached,
                           " edge ends with a vertex are listed by none"));
    }
    // Exactly nb_edges edges were created, matching the count the attributes were written with.
    read_attributes(reader, graph.edge_attribute_manager());
}
} // namespace detail
} // namespace quarn
