/*
 * Initialises the mesh library through its process-wide singleton, whose call_initialize under the
 * name "Mesh" leads to do_initialize.
 */
#include <quarn/mesh/openquarn_mesh_library.h>

#include <quarn/mesh/detail/mesh_registration.h>

namespace quarn {
OpenQuarnMeshLibrary::OpenQuarnMeshLibrary() = default;

void OpenQuarnMeshLibrary::initialize() {
    Singleton::instance<OpenQuarnMeshLibrary>().call_initialize("Mesh");
}

// Registers each mesh kind in turn, point sets first.
void OpenQuarnMeshLibrary::do_initialize() {
    detail::register_point_sets();
    detail::register_graphs();
    detail::register_edged_curves();
    detail::register_surface_meshes();
    detail::register_solid_meshes();
}
} // namespace quarn
