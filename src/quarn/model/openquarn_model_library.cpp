/*
 * Model library initialisation runs the mesh library's initialisation inside do_initialize, so one
 * call readies both.
 */
#include <quarn/model/openquarn_model_library.h>

#include <quarn/mesh/openquarn_mesh_library.h>

namespace quarn {
OpenQuarnModelLibrary::OpenQuarnModelLibrary() = default;

void OpenQuarnModelLibrary::initialize() {
    Singleton::instance<OpenQuarnModelLibrary>().call_initialize("Model");
}

void OpenQuarnModelLibrary::do_initialize() {
    // The mesh implementations that models store must be registered before the model library
    // counts as ready.
    OpenQuarnMeshLibrary::initialize();
}
} // namespace quarn
