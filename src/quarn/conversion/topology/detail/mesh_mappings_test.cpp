#include <quarn/conversion/topology/detail/mesh_mappings.h>

#include <gtest/gtest.h>

#include <quarn/basic/mesh_element.h>

namespace quarn {
namespace internal {
namespace {
using Outputs = GenericMapping<MeshVertex>::OutputList;

TEST(MeshMappings, RenumberingFollowsEveryEntry) {
    const uuid surface;
    GenericMapping<MeshVertex> mapping;
    const MeshVertex a{uuid{}, 0};
    const MeshVertex b{uuid{}, 1};
    // Initial vertices of another component reach vertices 12 and 5.
    mapping.map(a, {surface, 12});
    mapping.map(b, {surface, 5});
    // Vertex 5 is deleted, 12 becomes 9; 3 (initial, no entry) becomes 2.
    std::vector<index_t> old2new(13, NO_ID);
    old2new[0] = 0;
    old2new[3] = 2;
    old2new[12] = 9;
    record_renumbering<MeshVertex>(mapping, surface, old2new, true);

    EXPECT_EQ(mapping.in2out(a), (Outputs{{surface, 9}}));
    EXPECT_TRUE(mapping.is_deleted(b)) << "it reached only vertex 5";
    EXPECT_FALSE(mapping.has_mapping_output({surface, 5}));
    EXPECT_FALSE(mapping.has_mapping_output({surface, 12}));
    EXPECT_EQ(mapping.in2out({surface, 3}), (Outputs{{surface, 2}}));
    EXPECT_FALSE(mapping.has_mapping_input({surface, 0}))
        << "an unmoved vertex needs no entry";
    EXPECT_TRUE(mapping.is_deleted({surface, 7}))
        << "an initial vertex deleted says so";
}

// A permutation moves keys onto keys that move in turn: each must follow
// what reached it before the renumbering, not what reaches it midway.
TEST(MeshMappings, PermutationFollowsEveryEntryOnce) {
    const uuid surface;
    GenericMapping<MeshVertex> mapping;
    const MeshVertex a{uuid{}, 0};
    keep_identity(mapping, {surface, 2}, true);
    mapping.map(a, {surface, 2});
    record_renumbering<MeshVertex>(mapping, surface, {1, 2, 0}, true);

    EXPECT_EQ(mapping.in2out({surface, 0}), (Outputs{{surface, 1}}));
    EXPECT_EQ(mapping.in2out({surface, 1}), (Outputs{{surface, 2}}));
    EXPECT_EQ(mapping.in2out({surface, 2}), (Outputs{{surface, 0}}));
    EXPECT_EQ(mapping.in2out(a), (Outputs{{surface, 0}}));
    EXPECT_EQ(mapping.size_in(), 4u);
    EXPECT_EQ(mapping.size_out(), 3u);

    // The same with nothing recorded yet, one key staying, one deleted.
    GenericMapping<MeshVertex> fresh;
    record_renumbering<MeshVertex>(fresh, surface, {2, 1, 0, NO_ID}, true);
    EXPECT_EQ(fresh.in2out({surface, 0}), (Outputs{{surface, 2}}));
    EXPECT_EQ(fresh.in2out({surface, 2}), (Outputs{{surface, 0}}));
    EXPECT_TRUE(fresh.is_deleted({surface, 3}));
    EXPECT_EQ(fresh.size_in(), 3u);

    // Nothing reaches the surface, but its vertex 0 already went to another
    // component: the index it leaves names something unrelated to it.
    GenericMapping<MeshVertex> moved;
    const MeshVertex elsewhere{uuid{}, 4};
    moved.map({surface, 0}, elsewhere);
    record_renumbering<MeshVertex>(moved, surface, {2, 1, 0}, true);
    EXPECT_EQ(moved.in2out({surface, 0}), (Outputs{elsewhere}));
    EXPECT_EQ(moved.in2out({surface, 2}), (Outputs{{surface, 0}}));
    EXPECT_EQ(moved.size_in(), 2u);
}

TEST(MeshMappings, RenumberingOfAComponentMadeOnTheWayRecordsNoInput) {
    const uuid made;
    GenericMapping<MeshVertex> mapping;
    record_renumbering<MeshVertex>(mapping, made, {1, 0}, false);
    EXPECT_TRUE(mapping.empty());
}

TEST(MeshMappings, ReplacementAndCopy) {
    const uuid line;
    GenericMapping<MeshVertex> mapping;
    const MeshVertex kept{line, 0};
    const MeshVertex gone{line, 1};
    // Merging onto an initial vertex keeps that vertex's own entry.
    keep_identity(mapping, kept, true);
    record_replacement<MeshVertex>(mapping, gone, {&kept, 1}, true);
    EXPECT_EQ(mapping.out2in(kept).size(), 2u);
    EXPECT_EQ(mapping.in2out(kept), (Outputs{kept}));

    // A copy of vertex 0 is reached by both its inputs, 0 stays.
    const MeshVertex copy{line, 7};
    record_copy(mapping, kept, copy, true);
    EXPECT_EQ(mapping.in2out(gone), (Outputs{kept, copy}));
    EXPECT_EQ(mapping.in2out(kept), (Outputs{kept, copy}));

    // A copy of an untouched initial vertex keeps the vertex itself.
    const MeshVertex lone{line, 3};
    record_copy(mapping, lone, {line, 8}, true);
    EXPECT_EQ(mapping.in2out(lone), (Outputs{lone, {line, 8}}));
}
} // namespace
} // namespace internal
} // namespace quarn
