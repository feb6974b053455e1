/*
 * Tests mesh_partitionner on two kinds of solids: blocks of hexahedra sharing vertices, and rows
 * of separate hexahedra. It checks that each polyhedron lands in exactly one increasing list, that
 * parts are balanced, compact and repeatable, and that parts of a connected block are in one
 * piece. It also checks that one-sided adjacency acts like two-sided, that empty parts get filled,
 * and that zero parts is refused. Helpers build the solids, map each polyhedron to its part, count
 * cut facets and count parts split into several pieces.
 */
#include <quarn/mesh/mesh_partitionner.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/solid_mesh_builder.h>

namespace quarn {
namespace {
using Parts = std::vector<std::vector<index_t>>;

// Facets as local vertex lists over the order bottom 0 to 3, then top 4 to 7. Bottom 0,3,2,1 turns
// clockwise seen from above and top 4,5,6,7 counter-clockwise, so both face away from the cell, as
// the side facets do.
const std::vector<std::vector<local_index_t>> HEXAHEDRON{
    {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
    {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

// A block of n^3 unit hexahedra sharing vertices, numbered x first, with
// adjacency computed.
std::unique_ptr<SolidMesh<3>> make_block(index_t n) {
    auto solid = SolidMesh<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*solid);
    // Vertices per axis; for n = 6 that is 7, hence 343 vertices.
    const auto side = n + 1;
    for (index_t z = 0; z < side; ++z) {
        for (index_t y = 0; y < side; ++y) {
            for (index_t x = 0; x < side; ++x) {
                builder->create_point(
                    Point<3>({static_cast<double>(x), static_cast<double>(y),
                              static_cast<double>(z)}));
            }
        }
    }
    // Matches the z, y, x loop order of point creation. For example, with side 7, (1, 2, 3) gives
    // 1 + 7 × (2 + 21) = 162.
    const auto vertex = [side](index_t x, index_t y, index_t z) {
        return x + side * (y + side * z);
    };
    for (index_t z = 0; z < n; ++z) {
        for (index_t y = 0; y < n; ++y) {
            for (index_t x = 0; x < n; ++x) {
                // Polyhedron indices follow x + n × (y + n × z), which the checkerboard test
                // relies on.
                builder->create_polyhedron(
                    {vertex(x, y, z), vertex(x + 1, y, z),
                     vertex(x + 1, y + 1, z), vertex(x, y + 1, z),
                     vertex(x, y, z + 1), vertex(x + 1, y, z + 1),
                     vertex(x + 1, y + 1, z + 1), vertex(x, y + 1, z + 1)},
                    HEXAHEDRON);
            }
        }
    }
    // The partitioner builds its graph from polyhedron_adjacent only, so without this every
    // hexahedron would be isolated.
    builder->compute_polyhedron_adjacencies();
    return solid;
}

// `count` unit hexahedra in a row with a gap between each: no adjacency.
std::unique_ptr<SolidMesh<3>> make_scattered(index_t count) {
    auto solid = SolidMesh<3>::create();
    auto builder = SolidMeshBuilder<3>::create(*solid);
    for (index_t i = 0; i < count; ++i) {
        // Read before adding, so each hexahedron uses only its own eight new vertices.
        const auto first = solid->nb_vertices();
        // A step of 2 leaves a unit gap, so no two hexahedra share a vertex or a facet.
        const auto x = 2. * i;
        for (const auto z : {0., 1.}) {
            builder->create_point(Point<3>({x, 0., z}));
            builder->create_point(Point<3>({x + 1, 0., z}));
            builder->create_point(Point<3>({x + 1, 1., z}));
            builder->create_point(Point<3>({x, 1., z}));
        }
        builder->create_polyhedron({first, first + 1, first + 2, first + 3,
                                    first + 4, first + 5, first + 6, first + 7},
                                   HEXAHEDRON);
    }
    builder->compute_polyhedron_adjacencies();
    return solid;
}

// Checks every polyhedron is in exactly one list and lists increase.
void expect_partition(const Parts& parts, index_t nb_polyhedra) {
    // ASSERT_LT returns from this void helper before a bad index reaches seen.
    std::vector<int> seen(nb_polyhedra, 0);
    for (const auto& part : parts) {
        EXPECT_TRUE(std::is_sorted(part.begin(), part.end()));
        for (const auto polyhedron : part) {
            ASSERT_LT(polyhedron, nb_polyhedra);
            ++seen[polyhedron];
        }
    }
    // Any polyhedron seen 0 or 2 times drops this count below nb_polyhedra, so equality proves
    // exactly one list each.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1),
              static_cast<long>(nb_polyhedra));
}

// The part of every polyhedron.
std::vector<std::size_t> parts_of(const SolidMesh<3>& solid,
                                  const Parts& parts) {
    // Polyhedra absent from every list are left in part 0.
    std::vector<std::size_t> part_of(solid.nb_polyhedra());
    for (std::size_t part = 0; part < parts.size(); ++part) {
        for (const auto polyhedron : parts[part]) {
            part_of[polyhedron] = part;
        }
    }
    return part_of;
}

// Number of facet adjacencies between polyhedra of different parts.
index_t edge_cut(const SolidMesh<3>& solid, const Parts& parts) {
    const auto part_of = parts_of(solid, parts);
    index_t cut = 0;
    for (index_t p = 0; p < solid.nb_polyhedra(); ++p) {
        for (local_index_t f = 0; f < solid.nb_polyhedron_facets(p); ++f) {
            const auto adjacent = solid.polyhedron_adjacent({p, f});
            // Counting only when *adjacent > p counts each shared facet once; the bool adds 0 or
            // 1.
            cut +=
                adjacent && *adjacent > p && part_of[*adjacent] != part_of[p];
        }
    }
    return cut;
}

TEST(MeshPartitionner, CompactBalancedAndRepeatable) {
    const auto block = make_block(6);
    // 6^3 hexahedra.
    const index_t total = 216;
    // Slab cuts give a bound on the cut of compact parts: 36 facets per
    // plane, 1 plane for 2 parts, 3 for the 8 octants, 12 for 27 cubes.
    struct Case {
        index_t nb_parts;
        index_t slab_cut;
    };
    for (const auto& [nb_parts, slab_cut] :
         std::vector<Case>{{2, 36}, {3, 72}, {8, 108}, {27, 216}}) {
        SCOPED_TRACE(nb_parts);
        const auto parts = mesh_partitionner(*block, {nb_parts});
        ASSERT_EQ(parts.size(), nb_parts);
        expect_partition(parts, total);
        for (const auto& part : parts) {
            // METIS keeps parts within a few percent of the mean.
            EXPECT_GE(part.size(), total / nb_parts * 9 / 10);
            EXPECT_LE(part.size(), total / nb_parts * 11 / 10 + 1);
        }
        // Up to 1.5 slab cuts is allowed, for example 162 for 8 parts.
        EXPECT_LE(edge_cut(*block, parts), slab_cut * 3 / 2)
            << "parts are compact";
        // Repeatable because the partitioner seeds METIS with a fixed value.
        EXPECT_EQ(mesh_partitionner(*block, {nb_parts}), parts);
    }
}

// Number of parts made of several pieces joined through facets.
index_t nb_scattered_parts(const SolidMesh<3>& solid, const Parts& parts) {
    // Flood-fills each part from its first polyhedron through facets inside that part. A single
    // reached table serves all parts because parts are disjoint.
    const auto part_of = parts_of(solid, parts);
    index_t scattered = 0;
    std::vector<bool> reached(solid.nb_polyhedra(), false);
    for (std::size_t part = 0; part < parts.size(); ++part) {
        if (parts[part].empty()) {
            continue;
        }
        std::vector<index_t> stack{parts[part].front()};
        reached[stack.front()] = true;
        std::size_t nb_reached = 1;
        while (!stack.empty()) {
            const auto p = stack.back();
            stack.pop_back();
            for (local_index_t f = 0; f < solid.nb_polyhedron_facets(p); ++f) {
                const auto adjacent = solid.polyhedron_adjacent({p, f});
                if (adjacent && part_of[*adjacent] == part &&
                    !reached[*adjacent]) {
                    reached[*adjacent] = true;
                    ++nb_reached;
                    stack.push_back(*adjacent);
                }
            }
        }
        // The part is in several pieces when the fill reached fewer polyhedra than the part holds.
        scattered += nb_reached != parts[part].size() ? 1 : 0;
    }
    return scattered;
}

TEST(MeshPartitionner, PartsOfAConnectedSolidAreInOnePiece) {
    // Parts of a few polyhedra are where METIS, unasked, leaves pieces of
    // a part touching the rest only along edges or at vertices.
    struct Case {
        index_t n;
        index_t nb_parts;
    };
    // Cases with fewer than 8 parts go through recursive bisection; the others go through k-way,
    // where the one-piece demand applies.
    for (const auto& [n, nb_parts] : std::vector<Case>{{3, 4},
                                                       {4, 6},
                                                       {4, 9},
                                                       {4, 13},
                                                       {5, 12},
                                                       {6, 19},
                                                       {6, 27},
                                                       {8, 40}}) {
        SCOPED_TRACE(std::to_string(n) + "^3 hexahedra into " +
                     std::to_string(nb_parts));
        const auto block = make_block(n);
        const auto parts = mesh_partitionner(*block, {nb_parts});
        expect_partition(parts, block->nb_polyhedra());
        EXPECT_EQ(nb_scattered_parts(*block, parts), 0u);
    }
}

// With n = 4, p % 4, p / 4 % 4 and p / 16 are x, y and z. Cells with an even x + y + z are black;
// for example p = 5 is (1, 1, 0). Each neighbour differs in one coordinate by 1, so it is white.
TEST(MeshPartitionner, OneSidedAdjacencyCountsBothWays) {
    const auto block = make_block(4);
    const auto both_sides = mesh_partitionner(*block, {4});
    // Forget the adjacency of the black cells of a checkerboard: their
    // neighbours, all white, still know them, so the graph, hence the
    // parts, stay the same.
    auto builder = SolidMeshBuilder<3>::create(*block);
    for (index_t p = 0; p < block->nb_polyhedra(); ++p) {
        if ((p % 4 + p / 4 % 4 + p / 16) % 2 == 0) {
            // Hexahedra have 6 facets.
            for (local_index_t f = 0; f < 6; ++f) {
                builder->unset_polyhedron_adjacent({p, f});
            }
        }
    }
    EXPECT_EQ(mesh_partitionner(*block, {4}), both_sides);
}

TEST(MeshPartitionner, FewOrDisconnectedPolyhedra) {
    const auto three = make_scattered(3);
    // With no more polyhedra than parts, polyhedron i goes to list i without METIS.
    EXPECT_EQ(mesh_partitionner(*three, {5}), (Parts{{0}, {1}, {2}, {}, {}}))
        << "fewer polyhedra than parts: one each, then empty parts";
    EXPECT_EQ(mesh_partitionner(*three, {3}), (Parts{{0}, {1}, {2}}));
    // A single part takes every polyhedron without METIS.
    EXPECT_EQ(mesh_partitionner(*three, {1}), (Parts{{0, 1, 2}}));
    // No polyhedra is at most 2 parts, so the result is two empty lists.
    EXPECT_EQ(mesh_partitionner(*SolidMesh<3>::create(), {2}), (Parts{{}, {}}));

    // Without any adjacency METIS still splits; with parts of one or two
    // polyhedra it leaves some empty, which must be filled.
    const auto scattered = make_scattered(40);
    const auto small_block = make_block(3);
    // The 40 scattered cells give METIS a graph without edges, so the one-piece demand is dropped.
    // The 27-cell block into 26 parts leaves one part of two cells.
    for (const auto& [solid, nb_parts] :
         std::vector<std::pair<const SolidMesh<3>*, index_t>>{
             {scattered.get(), 2},
             {scattered.get(), 7},
             {scattered.get(), 12},
             {small_block.get(), 10},
             {small_block.get(), 20},
             {small_block.get(), 26}}) {
        SCOPED_TRACE(nb_parts);
        const auto parts = mesh_partitionner(*solid, {nb_parts});
        ASSERT_EQ(parts.size(), nb_parts);
        expect_partition(parts, solid->nb_polyhedra());
        for (const auto& part : parts) {
            // Any part METIS left empty must have been filled from the largest part.
            EXPECT_FALSE(part.empty());
        }
    }
}

TEST(MeshPartitionner, RefusesZeroParts) {
    const auto block = make_block(2);
    try {
        // A 2^3 block has the 8 polyhedra named in the message.
        mesh_partitionner(*block, {0});
        ADD_FAILURE() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_EQ(std::string{e.what()},
                  "[mesh_partitionner] The number of parts must be at least "
                  "1, got 0 for 8 polyhedra");
    }
}
} // namespace
} // namespace quarn
