// Initialises the model library once for every model test.
#include <gtest/gtest.h>

#include <quarn/model/openquarn_model_library.h>

namespace {
class ModelLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { quarn::OpenQuarnModelLibrary::initialize(); }
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new ModelLibraryEnvironment);
} // namespace
