// Initialises the modifier library once for every modifier test.
#include <gtest/gtest.h>

#include <quarn/modifier/quarn_common_modifier_model_library.h>

namespace {
class ModifierLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        quarn::QuarnCommonModifierModelLibrary::initialize();
    }
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new ModifierLibraryEnvironment);
} // namespace
