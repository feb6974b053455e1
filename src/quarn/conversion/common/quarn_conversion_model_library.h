#pragma once

#include <quarn/basic/library.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
// Registration object of the conversion library. Call initialize() once
// before any conversion; later calls do nothing.
class QUARN_CONVERSION_API QuarnConversionModelLibrary : public Library {
public:
    // Takes the process-wide instance (creating it under the registry's
    // lock on first use) and initialises it once under the name "Model":
    // the platform model library ("Model") and the modifier library
    // ("ModifierModel") are initialised first.
    static void initialize();

private:
    friend class Singleton;
    QuarnConversionModelLibrary();

    void do_initialize() override;
};
} // namespace quarn
