// Initialises the conversion library once for every conversion test.
#include <gtest/gtest.h>

#include <quarn/conversion/common/quarn_conversion_model_library.h>

namespace {
class ConversionLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { quarn::QuarnConversionModelLibrary::initialize(); }
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new ConversionLibraryEnvironment);
} // namespace
