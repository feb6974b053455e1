/*
 * Writes and reads one mesh as a record. The record holds the MESH tag, a kind code and a
 * dimension, the implementation key, the uuid, an optional name, the vertex count, the vertex
 * coordinates (except for plain graphs), the vertex attributes, and then a body specific to the
 * kind. write_mesh finds the concrete kind by trying dynamic casts in a fixed order. read_mesh
 * validates the kind and dimension, has MeshFactory create the implementation named by the key,
 * checks that it matches the announced kind, and fills it through a builder. Each reading step
 * mirrors a writing step, so the two sides must change together.
 */
#include <quarn/mesh/detail/mesh_io.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/binary_stream_reader.h>
#include <quarn/mesh/detail/binary_stream_writer.h>
#include <quarn/mesh/detail/mesh_io_attributes.h>
#include <quarn/mesh/detail/mesh_io_graph.h>
#include <quarn/mesh/detail/mesh_io_solid.h>
#include <quarn/mesh/detail/mesh_io_surface.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/edged_curve_builder.h>
#include <quarn/mesh/graph.h>
#include <quarn/mesh/graph_builder.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/point_set_builder.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/mesh/surface_mesh_builder.h>

namespace quarn {
namespace detail {
namespace {
constexpr char MESH_TAG[] = "MESH";
// These are the codes stored in the record's kind byte; read_identity admits only these five.
constexpr std::uint8_t POINT_SET = 1;
constexpr std::uint8_t GRAPH = 2;
constexpr std::uint8_t EDGED_CURVE = 3;
constexpr std::uint8_t SURFACE = 4;
constexpr std::uint8_t SOLID = 5;
// Upper bound passed to read_text for the implementation key.
constexpr std::uint64_t MAX_KEY_SIZE = 256;
// A graph vertex costs at least its varint count of attached ends.
constexpr std::uint64_t MIN_GRAPH_VERTEX_SIZE = 1;

// What precedes the vertices of a mesh record.
struct Identity {
    // Checked together with the dimension: read_identity refuses any pair that the kinds do not
    // admit.
    std::uint8_t kind;
    std::uint8_t dimension;
    MeshImpl impl;
    uuid id;
    // Set only when the record's name flag is true.
    std::optional<std::string> name;
};

void write_identity(BinaryStreamWriter& writer, const VertexSet& mesh,
                    std::uint8_t kind, std::uint8_t dimension) {
    writer.write_tag(MESH_TAG);
    writer.write_u8(kind);
    writer.write_u8(dimension);
    // The key is stored so that a reader can recreate the same implementation through MeshFactory.
    writer.write_text(mesh.impl_name().get(), "The mesh implementation key");
    writer.write_uuid(mesh.id());
    const auto name = mesh.name();
    // A flag byte precedes the name, which tells an absent name apart from an empty one.
    writer.write_bool(name.has_value());
    if (name) {
        writer.write_text(*name, concat("The name of mesh ", mesh.id()));
    }
    // Written as a u32 and read back by read_count, which weighs it against the bytes left.
    writer.write_u32(mesh.nb_vertices());
}

template <index_t dimension>
void write_points(BinaryStreamWriter& writer,
                  const MeshPoints<dimension>& points, index_t nb_vertices) {
    for (index_t vertex = 0; vertex < nb_vertices; ++vertex) {
        // No per-vertex count is written: the reader knows the dimension from the identity and
        // reads exactly that many doubles for each vertex.
        writer.write_f64s(points.point(vertex).coordinates());
    }
}

// The part of a record after the vertex attributes, by mesh kind.
template <index_t dimension>
void write_body(BinaryStreamWriter&, const PointSet<dimension>&) {}

void write_body(BinaryStreamWriter& writer, const Graph& graph) {
    write_graph_body(writer, graph);
}

template <index_t dimension>
void write_body(BinaryStreamWriter& writer,
                const SurfaceMesh<dimension>& surface) {
    write_surface_body(writer, surface);
}

void write_body(BinaryStreamWriter& writer, const SolidMesh<3>& solid) {
    write_solid_body(writer, solid);
}

// Writes `mesh` when it is a Mesh; tells whether it was.
template <typename Mesh>
bool write_if(BinaryStreamWriter& writer, const VertexSet& mesh,
              std::uint8_t kind, std::uint8_t dimension) {
    // A null cast means the mesh is another kind, and the caller then tries the next one.
    const auto* typed = dynamic_cast<const Mesh*>(&mesh);
    if (typed == nullptr) {
        return false;
    }
    write_identity(writer, mesh, kind, dimension);
    // Graphs have no coordinates, so their vertices are carried only by the count and the
    // attributes.
    if constexpr (!std::is_same_v<Mesh, Graph>) {
        write_points(writer, *typed, mesh.nb_vertices());
    }
    // The text identifies these attributes to write_attributes by the mesh uuid.
    write_attributes(writer, mesh.vertex_attribute_manager(), nullptr,
                     concat("the vertices of mesh ", mesh.id()));
    write_body(writer, *typed);
    return true;
}

Identity read_identity(BinaryStreamReader& reader) {
    // Data that does not start with the tag is refused before any other field is read.
    reader.expect_tag(MESH_TAG);
    Identity identity;
    identity.kind = reader.read_u8("the mesh kind");
    identity.dimension = reader.read_u8("the mesh dimension");
    const auto kind = identity.kind;
    const auto dimension = identity.dimension;
    // For example, kind 4 with dimension 1, or a graph of dimension 3, is refused.
    const bool valid =
        (kind == GRAPH && dimension == 0) ||
        (kind == SOLID && dimension == 3) ||
        ((kind == POINT_SET || kind == EDGED_CURVE || kind == SURFACE) &&
         (dimension == 2 || dimension == 3));
    if (!valid) {
        reader.fail("read_mesh",
                    concat("Unknown mesh kind ", static_cast<unsigned>(kind),
                           " of dimension ", static_cast<unsigned>(dimension)));
    }
    identity.impl =
        MeshImpl{reader.read_text("the mesh implementation key", MAX_KEY_SIZE)};
    identity.id = reader.read_uuid("the mesh uuid");
    if (reader.read_bool("the mesh name flag")) {
        // The name has no fixed bound; only the data left limits its length.
        identity.name = reader.read_text("the mesh name", reader.remaining());
    }
    return identity;
}

// Returns `mesh` as a Mesh; throws when its implementation is another kind.
template <typename Mesh>
Mesh& typed_mesh(BinaryStreamReader& reader, VertexSet& mesh,
                 const Identity& identity) {
    // The factory builds from the key alone, so the key may name an implementation of another
    // kind; this cast catches that case.
    auto* typed = dynamic_cast<Mesh*>(&mesh);
    if (typed == nullptr) {
        reader.fail("read_mesh",
                    concat("The implementation ", identity.impl.get(), " is a ",
                           mesh.type_name().get(),
                           ", not the mesh kind the data announces"));
    }
    return *typed;
}

// Gives the mesh its identifier and its vertices; returns their number.
index_t read_vertex_set(BinaryStreamReader& reader, VertexSetBuilder& builder,
                        const Identity& identity,
                        std::uint64_t min_vertex_size) {
    builder.set_id(identity.id);
    if (identity.name) {
        builder.set_name(*identity.name);
    }
    // min_vertex_size is the least number of bytes one vertex takes in the data. A count that the
    // remaining bytes cannot hold is therefore refused before any vertex is created.
    const auto nb_vertices = reader.read_count("vertices", min_vertex_size);
    // With zero vertices, create_vertices is skipped entirely.
    if (nb_vertices > 0) {
        builder.create_vertices(nb_vertices);
    }
    return nb_vertices;
}

template <index_t dimension>
void read_points(BinaryStreamReader& reader,
                 MeshPointsBuilder<dimension>& builder, index_t nb_vertices) {
    // This array is reused for every vertex, and each read overwrites all `dimension` coordinates.
    std::array<double, dimension> coordinates;
    for (index_t vertex = 0; vertex < nb_vertices; ++vertex) {
        reader.read_f64s(absl::MakeSpan(coordinates), "vertex coordinates");
        const Point<dimension> point{coordinates};
        // Infinities and NaN are refused, and the message gives the vertex index and its point.
        if (!point.is_finite()) {
            reader.fail("read_mesh",
                        concat("Vertex ", vertex,
                               " has a non-finite coordinate: ", point));
        }
        builder.set_point(vertex, point);
    }
}

// The part of a record after the vertex attributes, by mesh kind.
template <index_t dimension>
void read_body(BinaryStreamReader&, PointSet<dimension>&,
               PointSetBuilder<dimension>&) {}

template <index_t dimension>
void read_body(BinaryStreamReader& reader, EdgedCurve<dimension>& curve,
               EdgedCurveBuilder<dimension>& builder) {
    read_graph_body(reader, curve, builder);
}

template <index_t dimension>
void read_body(BinaryStreamReader& reader, SurfaceMesh<dimension>& surface,
               SurfaceMeshBuilder<dimension>& builder) {
    read_surface_body(reader, surface, builder);
}

void read_body(BinaryStreamReader& reader, SolidMesh<3>& solid,
               SolidMeshBuilder<3>& builder) {
    read_solid_body(reader, solid, builder);
}

// Reads the rest of the record of a mesh with points, of kind Mesh edited
// by Builder.
template <typename Mesh, typename Builder, index_t dimension>
void read_with_points(BinaryStreamReader& reader, VertexSet& mesh,
                      const Identity& identity) {
    auto& typed = typed_mesh<Mesh>(reader, mesh, identity);
    auto builder = MeshBuilderFactory::create_builder<Builder>(typed);
    const auto nb_vertices =
        read_vertex_set(reader, *builder, identity, 8 * dimension);
    // Points, then attributes, then body: the same order that write_if writes them in.
    read_points<dimension>(reader, *builder, nb_vertices);
    read_attributes(reader, mesh.vertex_attribute_manager());
    read_body(reader, typed, *builder);
}

void read_graph(BinaryStreamReader& reader, VertexSet& mesh,
                const Identity& identity) {
    auto& graph = typed_mesh<Graph>(reader, mesh, identity);
    // An edged curve is a graph too, but its record carries points.
    if (dynamic_cast<EdgedCurve<2>*>(&mesh) != nullptr ||
        dynamic_cast<EdgedCurve<3>*>(&mesh) != nullptr) {
        reader.fail("read_mesh",
                    concat("The implementation ", identity.impl.get(),
                           " is an edged curve, not the plain graph the data "
                           "announces"));
    }
    auto builder = MeshBuilderFactory::create_builder<GraphBuilder>(graph);
    read_vertex_set(reader, *builder, identity, MIN_GRAPH_VERTEX_SIZE);
    // There are no points to read, so the attributes follow the vertex count directly, just as
    // write_if writes them for a Graph.
    read_attributes(reader, mesh.vertex_attribute_manager());
    read_graph_body(reader, graph, *builder);
}
} // namespace

// The short-circuiting || stops at the first kind that matches, so at most one record is written;
// when none matches, the exception below is thrown.
void write_mesh(BinaryStreamWriter& writer, const VertexSet& mesh) {
    // Edged curves are graphs: try them first.
    const bool written =
        write_if<SolidMesh<3>>(writer, mesh, SOLID, 3) ||
        write_if<SurfaceMesh<3>>(writer, mesh, SURFACE, 3) ||
        write_if<SurfaceMesh<2>>(writer, mesh, SURFACE, 2) ||
        write_if<EdgedCurve<3>>(writer, mesh, EDGED_CURVE, 3) ||
        write_if<EdgedCurve<2>>(writer, mesh, EDGED_CURVE, 2) ||
        write_if<Graph>(writer, mesh, GRAPH, 0) ||
        write_if<PointSet<3>>(writer, mesh, POINT_SET, 3) ||
        write_if<PointSet<2>>(writer, mesh, POINT_SET, 2);
    if (!written) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[write_mesh] Mesh ", mesh.id(), " of type ",
                   mesh.type_name().get(), " is of no kind native files know"));
    }
}

std::unique_ptr<VertexSet> read_mesh(BinaryStreamReader& reader) {
    const auto identity = read_identity(reader);
    // The implementation is chosen by the stored key, not by the kind byte; typed_mesh checks that
    // the two agree.
    auto mesh = MeshFactory::create(identity.impl);
    // Only point sets, edged curves and surfaces use this flag; graphs carry dimension 0 and
    // solids dimension 3.
    const bool in_plane = identity.dimension == 2;
    switch (identity.kind) {
    case POINT_SET:
        in_plane ? read_with_points<PointSet<2>, PointSetBuilder<2>, 2>(
                       reader, *mesh, identity)
                 : read_with_points<PointSet<3>, PointSetBuilder<3>, 3>(
                       reader, *mesh, identity);
        break;
    case GRAPH:
        read_graph(reader, *mesh, identity);
        break;
    case EDGED_CURVE:
        in_plane ? read_with_points<EdgedCurve<2>, EdgedCurveBuilder<2>, 2>(
                       reader, *mesh, identity)
                 : read_with_points<EdgedCurve<3>, EdgedCurveBuilder<3>, 3>(
                       reader, *mesh, identity);
        break;
    case SURFACE:
        in_plane ? read_with_points<SurfaceMesh<2>, SurfaceMeshBuilder<2>, 2>(
                       reader, *mesh, identity)
                 : read_with_points<SurfaceMesh<3>, SurfaceMeshBuilder<3>, 3>(
                       reader, *mesh, identity);
        break;
    // Of the kinds read_identity admits, SOLID is the only one the cases above leave.
    default:
        read_with_points<SolidMesh<3>, SolidMeshBuilder<3>, 3>(reader, *mesh,
                                                               identity);
        break;
    }
    return mesh;
}
} // namespace detail
} // namespace quarn
