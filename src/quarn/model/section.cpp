/*
 * Builds Section models; a line enters a model boundary through the generic item insertion of
 * ComponentModelBuilder<2>.
 */
#include <quarn/model/section.h>

#include <quarn/model/section_builder.h>

namespace quarn {
SectionBuilder::SectionBuilder(Section& section)
    : ComponentModelBuilder<2>(section) {}

void SectionBuilder::add_line_in_model_boundary(
    const Line<2>& line, const ModelBoundary<2>& boundary) {
    add_item_in_model_boundary(line, boundary);
}
} // namespace quarn
