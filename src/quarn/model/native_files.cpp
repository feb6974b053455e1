/*
 * The four public calls forward to detail::save_model and load_model, passing their own name as
 * the operation, so each exception message starts with it, as in "[load_brep] Cannot load".
 */
#include <quarn/model/native_files.h>

#include <quarn/model/brep.h>
#include <quarn/model/detail/model_io.h>
#include <quarn/model/section.h>

namespace quarn {
void save_brep(const BRep& brep, std::string_view filename) {
    detail::save_model(brep, filename, "save_brep");
}

BRep load_brep(std::string_view filename) {
    return detail::load_model<BRep>(filename, "load_brep");
}

void save_section(const Section& section, std::string_view filename) {
    detail::save_model(section, filename, "save_section");
}

Section load_section(std::string_view filename) {
    return detail::load_model<Section>(filename, "load_section");
}
} // namespace quarn
