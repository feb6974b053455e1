#pragma once

#include <quarn/basic/library.h>
#include <quarn/modifier/modifier_export.h>

namespace quarn {
// Registration object of the modifier library (edge splits and cleaning on
// models and meshes); initialising it initialises the model library too.
class QUARN_MODIFIER_API QuarnCommonModifierModelLibrary : public Library {
public:
    // Takes the process-wide instance and initialises it once under the
    // name "ModifierModel".
    static void initialize();

private:
    friend class Singleton;
    QuarnCommonModifierModelLibrary();

    void do_initialize() override;
};
} // namespace quarn
