/*
 * Serialises the polyhedra of a 3D solid mesh and reads them back through a builder. Writing
 * stores the polyhedron count and an encoding byte. It then stores either four vertices per
 * tetrahedron, or a table of distinct facet layouts followed by each polyhedron's layout index and
 * vertices. After that come one adjacency code per polyhedron facet, the polyhedron attributes and
 * the optional edge and facet lists. Reading follows the same order and checks every count, index
 * and size before it builds; it computes adjacency in bulk and then corrects only the facets whose
 * written code differs. Edge and facet lists are not stored entry by entry: a load rebuilds them
 * from the polyhedra and checks only their size before reading their attributes.
 */
#include <quarn/mesh/detail/mesh_io_solid.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/binary_stream_reader.h>
#include <quarn/mesh/detail/binary_stream_writer.h>
#include <quarn/mesh/detail/mesh_io_adjacency.h>
#include <quarn/mesh/detail/mesh_io_attributes.h>
#include <quarn/mesh/detail/mesh_io_list_numbering.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace quarn {
namespace detail {
namespace {
// Encoding byte written after the polyhedron count: TETRAHEDRA stores four vertex indices per
// polyhedron and no layout table, while LAYOUTS stores the table of write_layouts and a layout
// index per polyhedron.
constexpr std::uint8_t TETRAHEDRA = 0;
constexpr std::uint8_t LAYOUTS = 1;
// Four vertices and four adjacency codes of one byte at least.
constexpr std::uint64_t MIN_POLYHEDRON_SIZE = 4 * 4 + 4;
// Vertex and facet counts and four facets of three local vertices.
constexpr std::uint64_t MIN_LAYOUT_SIZE = 2 + 4 * 4;

// The most facet vertices a layout of `nb_vertices` vertices and
// `nb_facets` facets may have in the data. Loading walks the facets of
// every polyhedron (adjacency, edge and facet lists) while the data spends
// on it 4 bytes a vertex and at least one a facet: beyond twice that, a
// small file could ask for work and memory out of proportion. Polyhedra
// whose facets meet two by two along edges have 2 (V + F - 2 + 2 genus)
// facet vertices, well within the limit.
index_t max_facet_vertices(index_t nb_vertices, index_t nb_facets) {
    // Worked numbers: a tetrahedron (4 vertices, 4 facets) may have 2 * (16 + 4) = 40 facet
    // vertices and has 12. A layout of 255 vertices and 255 facets may have 2 * (1020 + 255) =
    // 2550, so 255 facets of 10 vertices pass and 255 of 11 (2805) are refused. Writing and
    // reading apply the same bound, so a save never gives a file the load refuses on this count.
    return 2 * (4 * nb_vertices + nb_facets);
}

// The local facets of a kind of polyhedron, as read.
struct Layout {
    // Read from one byte, so at most 255; it is also how many vertex indices each polyhedron of
    // this layout reads.
    index_t nb_vertices;
    // Local indices into the polyhedron's own vertex list; read_layout keeps each below
    // nb_vertices and each facet at three or more.
    std::vector<std::vector<local_index_t>> facets;
};

// Writes the layout table and each polyhedron's layout and vertices.
void write_layouts(BinaryStreamWriter& writer, const SolidMesh<3>& solid) {
    // A layout's key is its encoding in the file.
    absl::flat_hash_map<std::string, index_t> ids;
    // Distinct keys in first-seen order; a layout's index is its position here, which is also the
    // order the table is written in.
    std::vector<std::string> keys;
    // Layout index of each polyhedron, filled in the first walk and written in the second, after
    // the table it refers to.
    std::vector<index_t> layout_of(solid.nb_polyhedra());
    std::string key;
    for (index_t polyhedron = 0; polyhedron < solid.nb_polyhedra();
         ++polyhedron) {
        const auto nb_facets = solid.nb_polyhedron_facets(polyhedron);
        const auto nb_vertices = solid.nb_polyhedron_vertices(polyhedron);
        // Summed before encoding: the table is written only after every polyhedron has passed this
        // check, so a refused polyhedron leaves no layout bytes written.
        index_t nb_facet_vertices = 0;
        for (index_t facet = 0; facet < nb_facets; ++facet) {
            nb_facet_vertices += solid.nb_polyhedron_facet_vertices(
                {polyhedron, static_cast<local_index_t>(facet)});
        }
        if (nb_facet_vertices > max_facet_vertices(nb_vertices, nb_facets)) {
            throw OpenQuarnMeshException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[write_mesh] Polyhedron ", polyhedron, " of mesh ",
                       solid.id(), " has ", nb_facet_vertices,
                       " facet vertices for ", nb_vertices, " vertices and ",
                       nb_facets, " facets, more than native files hold (",
                       max_facet_vertices(nb_vertices, nb_facets), ")"));
        }
        // The key holds the exact bytes read_layout reads: vertex count, facet count, then for
        // each facet its size and its local vertices, one byte each. Polyhedra with the same local
        // facets share a key and so one table entry, e.g. the two tetrahedra of
        // pyramid_and_tetrahedra.
        key.clear();
        key.push_back(
            static_cast<char>(solid.nb_polyhedron_vertices(polyhedron)));
        key.push_back(static_cast<char>(nb_facets));
        for (index_t facet = 0; facet < nb_facets; ++facet) {
            const auto locals = solid.polyhedron_facet_local_vertices(
                {polyhedron, static_cast<local_index_t>(facet)});
            key.push_back(static_cast<char>(locals.size()));
            key.append(locals.begin(), locals.end());
        }
        // try_emplace offers keys.size() as the id; if the key already exists, the stored id wins
        // and keys is left unchanged, so ids stay dense from 0.
        const auto inserted =
            ids.try_emplace(key, static_cast<index_t>(keys.size()));
        if (inserted.second) {
            keys.push_back(key);
        }
        layout_of[polyhedron] = inserted.first->second;
    }
    // The table comes first, then for each polyhedron in index order a varint layout index and its
    // u32 vertices; read_layouts reads them back in that order.
    writer.write_u32(static_cast<std::uint32_t>(keys.size()));
    for (const auto& layout : keys) {
        writer.write_bytes(layout.data(), layout.size());
    }
    for (index_t polyhedron = 0; polyhedron < solid.nb_polyhedra();
         ++polyhedron) {
        writer.write_varint(layout_of[polyhedron]);
        writer.write_u32s(solid.polyhedron_vertices(polyhedron));
    }
}

// Writes the enabled edge and facet lists, numbered in one walk of the
// polyhedron facets.
void write_lists(BinaryStreamWriter& writer, const SolidMesh<3>& solid) {
    // Left empty when the list is not enabled; otherwise it holds the numbering of one list, sized
    // by its entry count.
    std::optional<ListNumbering> edges;
    std::optional<ListNumbering> facets;
    if (solid.are_edges_enabled()) {
        edges.emplace(solid.edges().nb_edges());
    }
    if (solid.are_facets_enabled()) {
        facets.emplace(solid.facets().nb_facets());
    }
    // Walks polyhedra, then their facets, in index order, as write_solid_body writes them; the
    // walk is skipped when neither list is enabled.
    for (index_t polyhedron = 0;
         (edges || facets) && polyhedron < solid.nb_polyhedra(); ++polyhedron) {
        for (index_t facet = 0; facet < solid.nb_polyhedron_facets(polyhedron);
             ++facet) {
            const auto vertices = solid.polyhedron_facet_vertices(
                {polyhedron, static_cast<local_index_t>(facet)});
            if (facets) {
                const auto& list = solid.facets();
                // value() requires every polyhedron facet to be in the facet list. meet gets the
                // entry and whether its stored vertex order equals the order this facet gives.
                const auto entry = list.facet_from_vertices(vertices).value();
                facets->meet(entry, list.facet_vertices(entry) == vertices);
            }
            // Edges are consecutive facet vertices, closing the cycle: facet {a, b, c} gives a-b,
            // b-c and c-a. An edge shared by two facets is met once per facet.
            for (std::size_t k = 0; edges && k < vertices.size(); ++k) {
                const auto& list = solid.edges();
                const std::array<index_t, 2> edge{
                    vertices[k], vertices[(k + 1) % vertices.size()]};
                const auto entry = list.edge_from_vertices(edge).value();
                edges->meet(entry, list.edge_vertices(entry) == edge);
            }
        }
    }
    // A flag byte precedes each list so read_solid_body knows whether to enable it; the edge flag
    // and list come before the facet flag.
    writer.write_bool(edges.has_value());
    if (edges) {
        write_list(writer, *edges, solid.edges().edge_attribute_manager(),
                   "edges", "polyhedra", solid.id());
    }
    writer.write_bool(facets.has_value());
    if (facets) {
        write_list(writer, *facets, solid.facets().facet_attribute_manager(),
                   "facets", "polyhedra", solid.id());
    }
}

// Reads `count` vertices of polyhedron `polyhedron`, checked in range.
absl::Span<const index_t>
read_polyhedron_vertices(BinaryStreamReader& reader, index_t polyhedron,
                         index_t count, index_t nb_vertices,
                         std::array<index_t, 255>& storage) {
    // The span points into the caller's storage, so it is valid only until the next call reuses
    // it. count is at most 255, since it is either 4 or a layout's one-byte vertex count.
    const auto vertices = absl::MakeSpan(storage.data(), count);
    reader.read_u32s(vertices, "polyhedron vertices");
    for (const auto vertex : vertices) {
        // Every index is checked before the builder sees it, so no polyhedron names a vertex the
        // solid lacks.
        if (vertex >= nb_vertices) {
            reader.fail("read_mesh",
                        concat("Polyhedron ", polyhedron, " uses vertex ",
                               vertex, ", out of range (", nb_vertices,
                               " vertices)"));
        }
    }
    return vertices;
}

// Reads exactly four vertex indices per tetrahedron, with no layout table, and creates the
// tetrahedra in file order.
void read_tetrahedra(BinaryStreamReader& reader, const SolidMesh<3>& solid,
                     TetrahedralSolidBuilder<3>& builder,
                     index_t nb_polyhedra) {
    std::array<index_t, 255> storage;
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        read_polyhedron_vertices(reader, polyhedron, 4, solid.nb_vertices(),
                                 storage);
        builder.create_tetrahedron(
            {storage[0], storage[1], storage[2], storage[3]});
    }
}

// Reads one table entry in the byte form write_layouts builds as its key. It refuses fewer than 4
// vertices or facets, facets under 3 vertices, local indices not below the vertex count, and a
// total over max_facet_vertices. `index` only appears in messages.
Layout read_layout(BinaryStreamReader& reader, index_t index) {
    Layout layout;
    layout.nb_vertices = reader.read_u8("a layout's vertex count");
    const auto nb_facets = reader.read_u8("a layout's facet count");
    if (layout.nb_vertices < 4 || nb_facets < 4) {
        reader.fail("read_mesh",
                    concat("Layout ", index, " has ", layout.nb_vertices,
                           " vertices and ", static_cast<unsigned>(nb_facets),
                           " facets, fewer than 4"));
    }
    layout.facets.resize(nb_facets);
    index_t nb_facet_vertices = 0;
    for (auto& facet : layout.facets) {
        const auto size = reader.read_u8("a layout's facet size");
        if (size < 3) {
            reader.fail("read_mesh",
                        concat("Layout ", index, " has a facet of ",
                               static_cast<unsigned>(size), " vertices"));
        }
        facet.resize(size);
        reader.read_bytes(facet.data(), size, "a layout's facet vertices");
        for (const auto local : facet) {
            if (local >= layout.nb_vertices) {
                reader.fail("read_mesh",
                            concat("Layout ", index, " names local vertex ",
                                   static_cast<unsigned>(local), " of ",
                                   layout.nb_vertices));
            }
        }
        // At most 255 facets of 255 bytes, 65025, so the sum stays small until the limit check.
        nb_facet_vertices += size;
    }
    const auto limit = max_facet_vertices(layout.nb_vertices, nb_facets);
    if (nb_facet_vertices > limit) {
        reader.fail("read_mesh",
                    concat("Layout ", index, " has ", nb_facet_vertices,
                           " facet vertices for ", layout.nb_vertices,
                           " vertices and ", static_cast<unsigned>(nb_facets),
                           " facets, more than the limit of ", limit,
                           " (twice 4 per vertex and 1 per facet)"));
    }
    return layout;
}

// Reads the whole layout table before any polyhedron, since a polyhedron's index may name any
// entry.
void read_layouts(BinaryStreamReader& reader, const SolidMesh<3>& solid,
                  SolidMeshBuilder<3>& builder, index_t nb_polyhedra) {
    // The count is read with the fewest bytes one entry can take, 2 + 4 * 4 = 18: two count bytes,
    // then four triangle facets of one size byte and three locals each.
    const auto nb_layouts =
        reader.read_count("polyhedron layouts", MIN_LAYOUT_SIZE);
    std::vector<Layout> layouts;
    layouts.reserve(nb_layouts);
    for (index_t layout = 0; layout < nb_layouts; ++layout) {
        layouts.push_back(read_layout(reader, layout));
    }
    std::array<index_t, 255> storage;
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        // The index is bounded by the table size, so layouts[layout] below is in range.
        const auto layout = reader.read_varint32("a polyhedron layout");
        if (layout >= nb_layouts) {
            reader.fail("read_mesh",
                        concat("Polyhedron ", polyhedron, " has layout ",
                               layout, ", out of range (", nb_layouts,
                               " layouts)"));
        }
        const auto vertices = read_polyhedron_vertices(
            reader, polyhedron, layouts[layout].nb_vertices,
            solid.nb_vertices(), storage);
        // Facets are given as local indices into `vertices`, so polyhedra sharing a layout share
        // its facets but not their vertices.
        builder.create_polyhedron(vertices, layouts[layout].facets);
    }
}

// Reads the size written for an edge or facet list and checks it against
// the list the polyhedra rebuilt.
void check_list_size(BinaryStreamReader& reader, const char* name,
                     index_t rebuilt) {
    // The list itself is rebuilt by enabling it on the loaded solid and the file keeps only its
    // size; a mismatch is refused before the list's attributes are read.
    const auto written = reader.read_u32("the size of a list");
    if (written != rebuilt) {
        reader.fail("read_mesh",
                    concat("The ", name, " list holds ", written,
                           " entries but the polyhedra give ", rebuilt));
    }
}
} // namespace

// Record order: polyhedron count, encoding byte, polyhedra, one signed varint adjacency code per
// facet in polyhedron-then-facet order, polyhedron attributes, then the lists. read_solid_body
// reads them in the same order.
void write_solid_body(BinaryStreamWriter& writer, const SolidMesh<3>& solid) {
    const auto nb_polyhedra = solid.nb_polyhedra();
    writer.write_u32(nb_polyhedra);
    // Only a TetrahedralSolid takes the TETRAHEDRA encoding; any other implementation goes through
    // layouts, even one that holds only tetrahedra.
    if (dynamic_cast<const TetrahedralSolid<3>*>(&solid) != nullptr) {
        writer.write_u8(TETRAHEDRA);
        for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
            writer.write_u32s(solid.polyhedron_vertices(polyhedron));
        }
    } else {
        writer.write_u8(LAYOUTS);
        write_layouts(writer, solid);
    }
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        for (index_t facet = 0; facet < solid.nb_polyhedron_facets(polyhedron);
             ++facet) {
            const auto adjacent = solid.polyhedron_adjacent(
                {polyhedron, static_cast<local_index_t>(facet)});
            // A facet with no neighbour is coded from NO_ID; adjacency_code also gets the
            // polyhedron's own index.
            writer.write_signed_varint(
                adjacency_code(polyhedron, adjacent.value_or(NO_ID)));
        }
    }
    write_attributes(writer, solid.polyhedron_attribute_manager(), nullptr,
                     concat("the polyhedra of mesh ", solid.id()));
    write_lists(writer, solid);
}

void read_solid_body(BinaryStreamReader& reader, SolidMesh<3>& solid,
                     SolidMeshBuilder<3>& builder) {
    // MIN_POLYHEDRON_SIZE is 20: four u32 vertices and four adjacency codes of one byte at least.
    // The count is read with it as the least each polyhedron needs.
    const auto nb_polyhedra =
        reader.read_count("polyhedra", MIN_POLYHEDRON_SIZE);
    const auto mode = reader.read_u8("the polyhedron encoding");
    // Null unless the builder is a TetrahedralSolidBuilder; whether it is null decides which
    // encoding the load accepts.
    auto* tetrahedra = dynamic_cast<TetrahedralSolidBuilder<3>*>(&builder);
    // Tetrahedral solids may reorder the vertices of a polyhedron given by
    // its facets: only their own encoding keeps them exactly.
    if (mode > LAYOUTS || (mode == TETRAHEDRA) != (tetrahedra != nullptr)) {
        // Refused: any byte above 1, a 0 into a non-tetrahedral builder, and a 1 into a
        // tetrahedral one, as the test record of encoding 1 for a tetrahedral solid checks.
        reader.fail("read_mesh",
                    concat("Polyhedron encoding ", static_cast<unsigned>(mode),
                           " does not suit implementation ",
                           solid.impl_name().get()));
    }
    if (mode == TETRAHEDRA) {
        read_tetrahedra(reader, solid, *tetrahedra, nb_polyhedra);
    } else {
        read_layouts(reader, solid, builder, nb_polyhedra);
    }
    // Files mostly hold the adjacency the facets give, which the bulk
    // computation finds faster than facet by facet: compute it, then set
    // the facets that differ.
    builder.compute_polyhedron_adjacencies();
    // Each facet's code is read in the order write_solid_body wrote it. The facet count is asked
    // of the solid just built from the layouts or tetrahedra.
    for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
        for (index_t facet = 0; facet < solid.nb_polyhedron_facets(polyhedron);
             ++facet) {
            const auto adjacent =
                read_adjacent(reader, polyhedron, facet, nb_polyhedra);
            const PolyhedronFacet side{polyhedron,
                                       static_cast<local_index_t>(facet)};
            if (solid.polyhedron_adjacent(side).value_or(NO_ID) == adjacent) {
                continue;
            }
            // A NO_ID code where the bulk computation found a neighbour is unset, which restores
            // one-sided adjacency; any other differing code is set directly.
            if (adjacent == NO_ID) {
                builder.unset_polyhedron_adjacent(side);
            } else {
                builder.set_polyhedron_adjacent(side, adjacent);
            }
        }
    }
    read_attributes(reader, solid.polyhedron_attribute_manager());
    if (reader.read_bool("the edge list flag")) {
        // Enabling builds the edge list from the polyhedra just created, so the size check and the
        // attributes use the rebuilt numbering.
        solid.enable_edges();
        check_list_size(reader, "edge", solid.edges().nb_edges());
        read_attributes(reader, solid.edges().edge_attribute_manager());
    }
    if (reader.read_bool("the facet list flag")) {
        solid.enable_facets();
        check_list_size(reader, "facet", solid.facets().nb_facets());
        read_attributes(reader, solid.facets().facet_attribute_manager());
    }
}
} // namespace detail
} // namespace quarn
