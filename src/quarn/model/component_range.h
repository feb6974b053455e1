#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include <quarn/basic/index.h>

namespace quarn {
// A list of components of one type, iterated as const references, in the
// order the model gives them. It is a snapshot: components added or removed
// afterwards do not show in it.
template <typename Component>
class ComponentRange {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Component;
        using difference_type = std::ptrdiff_t;
        using pointer = const Component*;
        using reference = const Component&;

        explicit Iterator(
            typename std::vector<const Component*>::const_iterator position)
            : position_(position) {}

        reference operator*() const { return **position_; }
        pointer operator->() const { return *position_; }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        Iterator operator++(int) {
            auto copy = *this;
            ++position_;
            return copy;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.position_ == b.position_;
        }
        friend bool operator!=(const Iterator& a, const Iterator& b) {
            return a.position_ != b.position_;
        }

    private:
        typename std::vector<const Component*>::const_iterator position_;
    };

    ComponentRange() = default;
    explicit ComponentRange(std::vector<const Component*> components)
        : components_(std::move(components)) {}

    Iterator begin() const { return Iterator{components_.begin()}; }
    Iterator end() const { return Iterator{components_.end()}; }

    // Returns the number of components listed.
    index_t size() const { return static_cast<index_t>(components_.size()); }

    // Tells whether the range lists no component.
    bool empty() const { return components_.empty(); }

    // Returns the i-th component.
    const Component& operator[](index_t i) const { return *components_[i]; }

private:
    std::vector<const Component*> components_;
};
} // namespace quarn
