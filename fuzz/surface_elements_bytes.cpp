/*
 * Converts fuzzer bytes into a small 2D surface mesh with corner and line lists, and builds such
 * bytes from readable parts. Bytes hands out one byte at a time and 0 once exhausted, so any
 * input, even an empty one, decodes to something. decode_mesh reads the mesh part and stops at the
 * corner count, where decode_surface_elements goes on with the two lists. encode_surface_elements
 * writes the mesh part, runs decode_mesh on those bytes to learn the edge numbering, then writes
 * each line edge as its index in that list.
 */
#include "surface_elements_bytes.h"

#include <quarn/mesh/surface_edges.h>
#include <quarn/mesh/surface_mesh_builder.h>
#include <quarn/mesh/triangulated_surface.h>

namespace {
constexpr std::uint8_t TRIANGULATED = 1;
constexpr std::uint8_t NO_ADJACENCY = 2;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(size) {}

    // Past the end every count reads as 0, which gives empty lists, and every coordinate byte
    // gives the point (0, 0).
    std::uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_{0};
};

// Decodes the mesh part; leaves `bytes` at the corner count.
std::unique_ptr<quarn::SurfaceMesh<2>> decode_mesh(Bytes& bytes) {
    using quarn::index_t;
    const auto flags = bytes.next();
    // The count is taken mod 64, so a count byte of 70 gives 6 points.
    std::vector<quarn::Point<2>> points(bytes.next() % 64);
    for (auto& point : points) {
        const auto value = bytes.next();
        // The low nibble is x and the high nibble is y, so byte 0x3A gives the point (10, 3).
        point = quarn::Point<2>{{static_cast<double>(value & 0x0F),
                                 static_cast<double>(value >> 4)}};
    }
    std::vector<std::vector<index_t>> polygons(bytes.next() % 64);
    bool triangles_only = true;
    for (auto& polygon : polygons) {
        // A size byte of 5 gives 3 + 5 % 4 = 4 vertices.
        polygon.resize(3 + bytes.next() % 4);
        triangles_only = triangles_only && polygon.size() == 3;
        for (auto& vertex : polygon) {
            // The max with 1 avoids a modulo by zero when there are no points; such polygons are
            // cleared just below.
            vertex = bytes.next() % std::max<std::size_t>(points.size(), 1);
        }
    }
    if (points.empty()) {
        polygons.clear();
    }
    // A TriangulatedSurface is built only when the flag bit is set and every polygon has three
    // vertices.
    auto mesh =
        (flags & TRIANGULATED) != 0 && triangles_only
            ? std::unique_ptr<quarn::SurfaceMesh<2>>{quarn::TriangulatedSurface<
                  2>::create()}
            : quarn::SurfaceMesh<2>::create();
    auto builder = quarn::SurfaceMeshBuilder<2>::create(*mesh);
    for (const auto& point : points) {
        builder->create_point(point);
    }
    for (const auto& polygon : polygons) {
        builder->create_polygon(polygon);
    }
    if ((flags & NO_ADJACENCY) == 0) {
        builder->compute_polygon_adjacencies();
    }
    return mesh;
}
} // namespace

namespace quarn {
namespace fuzz {
SurfaceElements decode_surface_elements(const std::uint8_t* data,
                                        std::size_t size) {
    Bytes bytes{data, size};
    SurfaceElements input;
    input.mesh = decode_mesh(bytes);
    input.corners.resize(bytes.next() % 16);
    for (auto& corner : input.corners) {
        // Corner values are kept unchecked, so they may exceed the vertex count.
        corner = bytes.next();
    }
    input.lines.resize(bytes.next() % 32);
    for (auto& line : input.lines) {
        line = bytes.next();
    }
    return input;
}

std::string
encode_surface_elements(std::uint8_t flags,
                        const std::vector<std::uint8_t>& points,
                        const std::vector<std::vector<std::uint8_t>>& polygons,
                        const std::vector<std::uint8_t>& corners,
                        const std::vector<std::array<index_t, 2>>& line_pairs) {
    std::string bytes;
    bytes.push_back(static_cast<char>(flags));
    bytes.push_back(static_cast<char>(points.size()));
    bytes.append(points.begin(), points.end());
    bytes.push_back(static_cast<char>(polygons.size()));
    for (const auto& polygon : polygons) {
        // The decoder reads 3 + value % 4 back, so only polygon sizes 3 to 6 come back unchanged.
        bytes.push_back(static_cast<char>(polygon.size() - 3));
        bytes.append(polygon.begin(), polygon.end());
    }
    // Line edges are numbered by the edge list of the decoded mesh.
    Bytes mesh_bytes{reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     bytes.size()};
    // Decoding the bytes written so far rebuilds the same mesh the decoder will build, so its edge
    // list gives the numbers the decoder will see.
    const auto mesh = decode_mesh(mesh_bytes);
    mesh->enable_edges();
    bytes.push_back(static_cast<char>(corners.size()));
    bytes.append(corners.begin(), corners.end());
    bytes.push_back(static_cast<char>(line_pairs.size()));
    for (const auto& pair : line_pairs) {
        // value() needs each pair to be an edge of that mesh; the edge index is written as a
        // single byte.
        bytes.push_back(
            static_cast<char>(mesh->edges().edge_from_vertices(pair).value()));
    }
    return bytes;
}
} // namespace fuzz
} // namespace quarn
