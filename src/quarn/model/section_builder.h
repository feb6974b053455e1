#pragma once

#include <quarn/model/component_model_builder.h>
#include <quarn/model/section.h>

namespace quarn {
// Edits a Section.
class QUARN_MODEL_API SectionBuilder : public ComponentModelBuilder<2> {
public:
    explicit SectionBuilder(Section& section);

    // Adds `line` to the model boundary `boundary`.
    void add_line_in_model_boundary(const Line<2>& line,
                                    const ModelBoundary<2>& boundary);
};
} // namespace quarn
