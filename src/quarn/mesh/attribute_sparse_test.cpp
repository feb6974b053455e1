#include <quarn/mesh/attribute_sparse.h>

#include <string>

#include <gtest/gtest.h>

#include <quarn/mesh/attribute_manager.h>

namespace quarn {
namespace {
TEST(SparseAttribute, StoresOnlyTheElementsWritten) {
    AttributeManager manager;
    manager.resize(1000);
    const auto labels =
        manager.find_or_create_attribute<SparseAttribute, std::string>("labels",
                                                                       "none");
    labels->set_value(999, "last");
    // An unset element starts from the default before being modified.
    labels->modify_value(5, [](std::string& label) { label += "+"; });

    EXPECT_EQ(labels->nb_set_values(), 2u);
    EXPECT_EQ(labels->value(5), "none+");
    EXPECT_EQ(labels->value(999), "last");
    EXPECT_EQ(labels->value(6), "none");

    // Dropping the last element drops its stored value too.
    manager.resize(999);
    EXPECT_EQ(labels->nb_set_values(), 1u);
}
} // namespace
} // namespace quarn
