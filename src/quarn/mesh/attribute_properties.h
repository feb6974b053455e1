#pragma once

namespace quarn {
// Flags telling how an attribute follows its elements when a mesh is
// edited: whether values may be copied between elements of one mesh,
// blended when an element is built from others, and carried to another
// mesh by AttributeManager::import.
struct AttributeProperties {
    // Builds the default flags: not assignable, not interpolable,
    // transferable.
    AttributeProperties() = default;

    // Builds the flags in the order of the members.
    AttributeProperties(bool assignable_value, bool interpolable_value,
                        bool transferable_value)
        : assignable(assignable_value), interpolable(interpolable_value),
          transferable(transferable_value) {}

    // Marks values that mesh edits may copy from one element to another;
    // AttributeManager::assign_attribute_value copies them whatever this
    // flag says.
    bool assignable{false};
    // New elements built from others get the weighted sum of their values
    // (arithmetic values and arrays of them only).
    bool interpolable{false};
    // AttributeManager::import carries the values to the target mesh.
    bool transferable{true};
};
} // namespace quarn
