/*
 * Initialisation of the conversion library. initialize() asks the process-wide instance to
 * initialise itself under "Model". do_initialize, the Library override, first initialises the
 * platform model and modifier libraries.
 */
#include <quarn/conversion/common/quarn_conversion_model_library.h>

#include <quarn/model/openquarn_model_library.h>
#include <quarn/modifier/quarn_common_modifier_model_library.h>

namespace quarn {
QuarnConversionModelLibrary::QuarnConversionModelLibrary() = default;

void QuarnConversionModelLibrary::initialize() {
    Singleton::instance<QuarnConversionModelLibrary>().call_initialize("Model");
}

void QuarnConversionModelLibrary::do_initialize() {
    Singleton::instance<OpenQuarnModelLibrary>().call_initialize("Model");
    Singleton::instance<QuarnCommonModifierModelLibrary>().call_initialize(
        "ModifierModel");
}
} // namespace quarn
