#pragma once

#include <quarn/model/component_model.h>

namespace quarn {
// A 2D model: corners, lines, surfaces, model boundaries (groups of lines)
// and collections. Movable, not copyable.
class QUARN_MODEL_API Section : public ComponentModel<2> {
public:
    static constexpr index_t dim = 2;

    // Returns the file extension of saved sections, "oq_sctn".
    static const char* native_extension() { return "oq_sctn"; }
};
} // namespace quarn
