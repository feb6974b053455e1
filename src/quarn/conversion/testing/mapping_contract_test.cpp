// The contract check must catch the faults it exists for: a dangling
// output, an element replaced without entry, a vanished component.
#include <quarn/conversion/testing/mapping_contract.h>

#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <quarn/model/testing/model_fixtures.h>

namespace quarn {
namespace {
// Tells whether the contract check reports at least one failure whose
// message contains `text`, without failing the test itself.
template <typename Snapshot, typename Model, typename Mappings>
bool reports(const Snapshot& snapshot, const Model& model,
             const Mappings& mappings, const std::string& text) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::
                INTERCEPT_ONLY_CURRENT_THREAD,
            &results);
        quarn::testing::expect_step_mapping_contract(snapshot, model, mappings);
    }
    for (int i = 0; i < results.size(); ++i) {
        if (std::string{results.GetTestPartResult(i).message()}.find(text) !=
            std::string::npos) {
            return true;
        }
    }
    return false;
}

class MappingContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        quarn::testing::create_unique_vertices<Section>(builder_, points_);
        surface_ = quarn::testing::add_surface(model_, builder_, points_,
                                               {{0, 1, 2}, {0, 2, 3}});
        line_ = quarn::testing::add_line(model_, builder_, points_, {0, 1});
        snapshot_ = quarn::testing::snapshot_model(model_);
    }

    std::vector<Point2D> points_{Point2D{{0, 0}}, Point2D{{1, 0}},
                                 Point2D{{1, 1}}, Point2D{{0, 1}}};
    Section model_;
    SectionBuilder builder_{model_};
    uuid surface_;
    uuid line_;
    quarn::testing::ModelSnapshot<Section> snapshot_;
    SectionMappings mappings_;
};

TEST_F(MappingContractTest, untouched_model_keeps_the_contract) {
    quarn::testing::expect_step_mapping_contract(snapshot_, model_, mappings_);
}

TEST_F(MappingContractTest, dangling_element_output_is_reported) {
    mappings_.mesh_elements.surfaces.map({surface_, 0}, {surface_, 7});
    EXPECT_TRUE(reports(snapshot_, model_, mappings_, "does not exist"));
}

TEST_F(MappingContractTest, renumbered_element_without_entry_is_reported) {
    // Deleting polygon 0 moves polygon 1 to index 0 and nothing records it.
    builder_.surface_mesh_builder(surface_)->delete_polygons({true, false});
    EXPECT_TRUE(reports(snapshot_, model_, mappings_, "has no entry"));
    // Recording the move and the deletion mends it.
    mappings_.mesh_elements.surfaces.map({surface_, 1}, {surface_, 0});
    mappings_.mesh_elements.surfaces.map({surface_, 0}, {surface_, 0});
    quarn::testing::expect_step_mapping_contract(snapshot_, model_, mappings_);
}

TEST_F(MappingContractTest, vanished_component_must_be_mapped_or_removed) {
    builder_.remove_line(model_.line(line_));
    EXPECT_TRUE(reports(snapshot_, model_, mappings_, "is gone"));
    // Listed as removed, neither it nor its mesh needs an entry.
    mappings_.removed_components[ComponentType{"Line"}].push_back(line_);
    quarn::testing::expect_step_mapping_contract(snapshot_, model_, mappings_);
}
} // namespace
} // namespace quarn
