#pragma once

#include <quarn/basic/library.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
// Registration object of the mesh library: initialising it registers every
// mesh implementation and builder with the factories.
class QUARN_MESH_API OpenQuarnMeshLibrary : public Library {
public:
    // Takes the process-wide instance and initialises it once under the
    // name "Mesh".
    static void initialize();

private:
    friend class Singleton;
    OpenQuarnMeshLibrary();

    void do_initialize() override;
};
} // namespace quarn
