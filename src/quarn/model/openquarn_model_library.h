#pragma once

#include <quarn/basic/library.h>
#include <quarn/model/model_export.h>

namespace quarn {
// Registration object of the platform model library: initialising it makes
// the model facilities and the mesh implementations they store ready.
class QUARN_MODEL_API OpenQuarnModelLibrary : public Library {
public:
    // Takes the process-wide instance and initialises it once under the
    // name "Model".
    static void initialize();

private:
    friend class Singleton;
    OpenQuarnModelLibrary();

    void do_initialize() override;
};
} // namespace quarn
