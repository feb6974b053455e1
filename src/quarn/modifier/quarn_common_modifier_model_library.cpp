/*
 * initialize() runs do_initialize through the process-wide instance under the name
 * "ModifierModel", and do_initialize initialises the model library first.
 */
#include <quarn/modifier/quarn_common_modifier_model_library.h>

#include <quarn/model/openquarn_model_library.h>

namespace quarn {
QuarnCommonModifierModelLibrary::QuarnCommonModifierModelLibrary() = default;

void QuarnCommonModifierModelLibrary::initialize() {
    Singleton::instance<QuarnCommonModifierModelLibrary>().call_initialize(
        "ModifierModel");
}

void QuarnCommonModifierModelLibrary::do_initialize() {
    OpenQuarnModelLibrary::initialize();
}
} // namespace quarn
