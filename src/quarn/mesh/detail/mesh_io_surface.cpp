/*
 * Serialises the polygons of a 2D or 3D surface mesh and reads them back through a builder. The
 * record holds the polygon count and a common size byte; when polygon sizes differ that byte is 0
 * and one size byte per polygon follows. Next come every polygon's u32 vertices, one signed varint
 * adjacency code per polygon edge, the polygon attributes and an optional edge list. Reading
 * checks sizes and vertex indices before creating each polygon and sets only the adjacencies the
 * file names. It rebuilds the edge list from the polygons and checks its size before reading its
 * attributes.
 */
#include <quarn/mesh/detail/mesh_io_surface.h>

#include <array>
#include <cstdint>
#include <vector>

#include <quarn/basic/concat.h>
#include <quarn/mesh/detail/binary_stream_reader.h>
#include <quarn/mesh/detail/binary_stream_writer.h>
#include <quarn/mesh/detail/mesh_io_adjacency.h>
#include <quarn/mesh/detail/mesh_io_attributes.h>
#include <quarn/mesh/detail/mesh_io_list_numbering.h>
#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace detail {
namespace {
// Three vertices and three adjacency codes of one byte at least.
constexpr std::uint64_t MIN_POLYGON_SIZE = 3 * 4 + 3;

// Returns 0 when there is no polygon or when any size differs from polygon 0's; the 0 tells the
// reader that a size byte per polygon follows. Triangulated surfaces give 3.
template <index_t dimension>
std::uint8_t common_polygon_size(const SurfaceMesh<dimension>& surface) {
    if (surface.nb_polygons() == 0) {
        return 0;
    }
    const auto size = surface.nb_polygon_vertices(0);
    for (index_t polygon = 1; polygon < surface.nb_polygons(); ++polygon) {
        if (surface.nb_polygon_vertices(polygon) != size) {
            return 0;
        }
    }
    return static_cast<std::uint8_t>(size);
}

template <index_t dimension>
void write_edges(BinaryStreamWriter& writer,
                 const SurfaceMesh<dimension>& surface) {
    const auto& edges = surface.edges();
    ListNumbering numbering{edges.nb_edges()};
    // The numbering gets each edge as polygons, then their edges, meet it in index order, with
    // whether the listed vertex order equals this polygon edge's.
    for (index_t polygon = 0; polygon < surface.nb_polygons(); ++polygon) {
        for (index_t edge = 0; edge < surface.nb_polygon_edges(polygon);
             ++edge) {
            const auto vertices = surface.polygon_edge_vertices(
                {polygon, static_cast<local_index_t>(edge)});
            // value() requires every polygon edge to be in the edge list.
            const auto entry = edges.edge_from_vertices(vertices).value();
            numbering.meet(entry, edges.edge_vertices(entry) == vertices);
        }
    }
    write_list(writer, numbering, edges.edge_attribute_manager(), "edges",
               "polygons", surface.id());
}

// Reads polygon sizes and vertices and creates the polygons in file order; read_surface_body reads
// the adjacency afterwards.
template <index_t dimension>
void read_polygons(BinaryStreamReader& reader,
                   const SurfaceMesh<dimension>& surface,
                   SurfaceMeshBuilder<dimension>& builder,
                   index_t nb_polygons) {
    const auto common_size = reader.read_u8("the common polygon size");
    // 0 means per-polygon sizes, 1 and 2 are refused, and 3 to 255 are a shared size.
    if (common_size != 0 && common_size < 3) {
        reader.fail("read_mesh", concat("Invalid common polygon size ",
                                        static_cast<unsigned>(common_size)));
    }
    std::vector<std::uint8_t> sizes;
    // Computed in 64 bits, since up to 255 corners times a 32-bit polygon count can exceed 32
    // bits; e.g. 10 triangles give 30 corners and so at least 150 bytes in the check below.
    std::uint64_t nb_corners =
        static_cast<std::uint64_t>(common_size) * nb_polygons;
    if (common_size == 0) {
        sizes.resize(nb_polygons);
        // One byte per polygon, the bytes write_surface_body writes when sizes differ; each must
        // be 3 or more.
        reader.read_bytes(sizes.data(), sizes.size(), "polygon sizes");
        nb_corners = 0;
        for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
            if (sizes[polygon] < 3) {
                reader.fail("read_mesh",
                            concat("Polygon ", polygon, " has ",
                                   static_cast<unsigned>(sizes[polygon]),
                                   " vertices, fewer than 3"));
            }
            nb_corners += sizes[polygon];
        }
    }
    // Each corner brings a vertex and the code of its edge.
    reader.check_fits(nb_corners, 4 + 1, "polygon vertices");
    const auto nb_vertices = surface.nb_vertices();
    // Reused for every polygon; 255 entries hold the largest one-byte size.
    std::array<index_t, 255> vertices;
    for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
        const auto size = common_size != 0 ? common_size : sizes[polygon];
        const auto polygon_vertices = absl::MakeSpan(vertices.data(), size);
        reader.read_u32s(polygon_vertices, "polygon vertices");
        for (const auto vertex : polygon_vertices) {
            if (vertex >= nb_vertices) {
                reader.fail("read_mesh",
                            concat("Polygon ", polygon, " uses vertex ", vertex,
                                   ", out of range (", nb_vertices,
                                   " vertices)"));
            }
        }
        // The span is used here, before the next polygon overwrites the storage.
        builder.create_polygon(polygon_vertices);
    }
}
} // namespace

template <index_t dimension>
void write_surface_body(BinaryStreamWriter& writer,
                        const SurfaceMesh<dimension>& surface) {
    const auto nb_polygons = surface.nb_polygons();
    writer.write_u32(nb_polygons);
    const auto common_size = common_polygon_size(surface);
    writer.write_u8(common_size);
    if (common_size == 0) {
        for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
            writer.write_u8(static_cast<std::uint8_t>(
                surface.nb_polygon_vertices(polygon)));
        }
    }
    for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
        writer.write_u32s(surface.polygon_vertices(polygon));
    }
    // One code per polygon edge, from NO_ID where the edge has no neighbour, in polygon-then-edge
    // order.
    for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
        for (index_t edge = 0; edge < surface.nb_polygon_edges(polygon);
             ++edge) {
            const auto adjacent = surface.polygon_adjacent(
                {polygon, static_cast<local_index_t>(edge)});
            writer.write_signed_varint(
                adjacency_code(polygon, adjacent.value_or(NO_ID)));
        }
    }
    write_attributes(writer, surface.polygon_attribute_manager(), nullptr,
                     concat("the polygons of mesh ", surface.id()));
    writer.write_bool(surface.are_edges_enabled());
    if (surface.are_edges_enabled()) {
        write_edges(writer, surface);
    }
}

template <index_t dimension>
void read_surface_body(BinaryStreamReader& reader,
                       SurfaceMesh<dimension>& surface,
                       SurfaceMeshBuilder<dimension>& builder) {
    const auto nb_polygons = reader.read_count("polygons", MIN_POLYGON_SIZE);
    read_polygons(reader, surface, builder, nb_polygons);
    // No bulk computation here: only edges with a written neighbour are set, so a one-sided
    // adjacency stays one-sided and NO_ID codes need nothing.
    for (index_t polygon = 0; polygon < nb_polygons; ++polygon) {
        for (index_t edge = 0; edge < surface.nb_polygon_edges(polygon);
             ++edge) {
            const auto adjacent =
                read_adjacent(reader, polygon, edge, nb_polygons);
            if (adjacent == NO_ID) {
                continue;
            }
            builder.set_polygon_adjacent(
                {polygon, static_cast<local_index_t>(edge)}, adjacent);
        }
    }
    read_attributes(reader, surface.polygon_attribute_manager());
    if (!reader.read_bool("the edge list flag")) {
        return;
    }
    // Enabling rebuilds the list from the polygons. The file gives only its size, which must match
    // before the edge attributes are read in the rebuilt numbering.
    surface.enable_edges();
    const auto nb_edges = reader.read_u32("the number of edges");
    if (nb_edges != surface.edges().nb_edges()) {
        reader.fail("read_mesh", concat("The edge list holds ", nb_edges,
                                        " edges but the polygons give ",
                                        surface.edges().nb_edges()));
    }
    read_attributes(reader, surface.edges().edge_attribute_manager());
}

// Explicit instantiations for 2D and 3D surfaces; the header declares only the templates.
template void write_surface_body(BinaryStreamWriter&, const SurfaceMesh<2>&);
template void write_surface_body(BinaryStreamWriter&, const SurfaceMesh<3>&);
template void read_surface_body(BinaryStreamReader&, SurfaceMesh<2>&,
                                SurfaceMeshBuilder<2>&);
template void read_surface_body(BinaryStreamReader&, SurfaceMesh<3>&,
                                SurfaceMeshBuilder<3>&);
} // namespace detail
} // namespace quarn
