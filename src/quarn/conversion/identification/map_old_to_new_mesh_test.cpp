#include <quarn/conversion/identification/map_old_to_new_mesh.h>

#include <vector>

#include <gtest/gtest.h>

namespace quarn {
namespace {
using internal::erase_mesh_outputs;
using internal::map_old_to_new_mesh_vertices;
using Outputs = GenericMapping<MeshVertex>::OutputList;

const uuid A;
const uuid B;
const uuid C;
const uuid D;

TEST(MapOldToNewMesh, ChainsCollapseOntoTheLastCopy) {
    GenericMapping<MeshVertex> mapping;
    const std::vector<uuid> initial{A};
    // a is replaced by b, b by c; each replaced component is then removed.
    map_old_to_new_mesh_vertices({A, 0}, {B, 3}, mapping, initial);
    erase_mesh_outputs(mapping, A, 1);
    map_old_to_new_mesh_vertices({B, 3}, {C, 1}, mapping, initial);
    erase_mesh_outputs(mapping, B, 4);
    EXPECT_EQ(mapping.in2out({A, 0}), (Outputs{{C, 1}}));
    EXPECT_FALSE(mapping.has_mapping_output({B, 3}));
    EXPECT_FALSE(mapping.has_mapping_output({A, 0}));
}

TEST(MapOldToNewMesh, EveryCopyReceivesTheInputs) {
    GenericMapping<MeshVertex> mapping;
    // An initial vertex copied into two pieces.
    map_old_to_new_mesh_vertices({A, 2}, {B, 0}, mapping, true);
    map_old_to_new_mesh_vertices({A, 2}, {C, 0}, mapping, true);
    EXPECT_EQ(mapping.in2out({A, 2}), (Outputs{{B, 0}, {C, 0}}));
    // A temporary vertex reached by two inputs, copied twice, then removed.
    mapping.map({A, 5}, {D, 1});
    mapping.map({A, 6}, {D, 1});
    map_old_to_new_mesh_vertices({D, 1}, {B, 7}, mapping, false);
    map_old_to_new_mesh_vertices({D, 1}, {C, 7}, mapping, false);
    erase_mesh_outputs(mapping, D, 2);
    for (const index_t input : {5, 6}) {
        EXPECT_EQ(mapping.in2out({A, input}), (Outputs{{B, 7}, {C, 7}}));
    }
}

TEST(MapOldToNewMesh, AWeldTargetStillStandsForItself) {
    GenericMapping<MeshVertex> mapping;
    // Vertex 3 of initial A was welded onto vertex 0, itself initial.
    mapping.map({A, 3}, {A, 0});
    map_old_to_new_mesh_vertices({A, 0}, {B, 1}, mapping, true);
    map_old_to_new_mesh_vertices({A, 0}, {C, 1}, mapping, true);
    erase_mesh_outputs(mapping, A, 4);
    for (const index_t input : {0, 3}) {
        EXPECT_EQ(mapping.in2out({A, input}), (Outputs{{B, 1}, {C, 1}}));
    }
}

TEST(MapOldToNewMesh, NothingForAVertexNoInputReaches) {
    GenericMapping<MeshVertex> mapping;
    map_old_to_new_mesh_vertices({D, 0}, {B, 0}, mapping,
                                 std::vector<uuid>{A, C});
    EXPECT_TRUE(mapping.empty());
}

TEST(MapOldToNewMesh, ElementsAndComponentsFollowTheSameRule) {
    GenericMapping<MeshElement> elements;
    internal::map_old_to_new_mesh_elements({A, 1}, {B, 0}, elements,
                                           std::vector<uuid>{A});
    internal::map_old_to_new_mesh_elements({B, 0}, {C, 4}, elements, false);
    erase_mesh_outputs(elements, B, 1);
    EXPECT_EQ(elements.in2out({A, 1}),
              (GenericMapping<MeshElement>::OutputList{{C, 4}}));

    GenericMapping<uuid> components;
    internal::map_old_to_new_component(A, B, components, true);
    internal::map_old_to_new_component(B, C, components, false);
    internal::map_old_to_new_component(B, D, components, false);
    components.erase_out(B);
    EXPECT_EQ(components.in2out(A), (GenericMapping<uuid>::OutputList{C, D}));
}
// A mapping holding every kind of entry on A (an output, an input, a weld
// target without input) and entries elsewhere. Bulk steps read its A
// entries once or look each key up, depending on their number of
// questions: both ways must end in the same mapping.
TEST(MapOldToNewMesh, ReadingTheEntriesOnceAgreesWithLookingEachUp) {
    GenericMapping<MeshVertex> base;
    base.map({D, 5}, {A, 1});
    base.map({A, 2}, {B, 9});
    base.map({D, 6}, {A, 3});
    base.map({C, 1}, {C, 2});
    std::vector<std::pair<MeshVertex, MeshVertex>> pairs;
    for (index_t vertex = 0; vertex < 5; ++vertex) {
        pairs.push_back({{A, vertex}, {B, 100 + vertex}});
    }
    for (const bool initial : {true, false}) {
        SCOPED_TRACE(initial);
        auto expected = base;
        for (const auto& [old_vertex, new_vertex] : pairs) {
            map_old_to_new_mesh_vertices(old_vertex, new_vertex, expected,
                                         initial);
        }
        for (const std::size_t nb_questions : {std::size_t{0}, pairs.size()}) {
            auto mapping = base;
            const internal::ComponentMappingKeys<MeshVertex> keys{mapping, A,
                                                                  nb_questions};
            map_old_to_new_mesh_vertices(pairs, mapping, keys, initial);
            EXPECT_EQ(mapping, expected) << nb_questions;
        }
    }
    // Erasing 4 outputs asks fewer questions than the mapping has
    // entries, erasing 100 more. What reached only the erased outputs is
    // recorded deleted.
    for (const index_t count : {4u, 100u}) {
        auto mapping = base;
        erase_mesh_outputs(mapping, A, count);
        auto expected = base;
        expected.delete_out({A, 1});
        expected.delete_out({A, 3});
        EXPECT_EQ(mapping, expected) << count;
        EXPECT_TRUE(mapping.is_deleted({D, 5})) << "it reached only A 1";
    }
}
} // namespace
} // namespace quarn
