// Registers the mesh implementations once for every mesh test.
#include <gtest/gtest.h>

#include <quarn/mesh/openquarn_mesh_library.h>

namespace {
class MeshLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { quarn::OpenQuarnMeshLibrary::initialize(); }
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new MeshLibraryEnvironment);
} // namespace
