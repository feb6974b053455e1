/*
 * Presents the component mesh vertices registered on one unique vertex as a read-only,
 * random-access sequence, without copying them. The data is a span of Registration pairs, each
 * holding a position in a table of ComponentID values and a vertex. ComponentMeshVertices keeps
 * that span and a pointer to the table, and its const_iterator joins the two on each access into a
 * ComponentMeshVertexRef. Both the span and the table are borrowed, so they must outlive every
 * list, iterator and ref made from them.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/component_mesh_vertex.h>
#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// A registration as the unique vertex lists store it: the number of the
// component in the identifier's table of components, and the vertex.
struct Registration {
    // Position in the components table handed to ComponentMeshVertices, not an identifier; the
    // iterator indexes that table with it.
    index_t component;
    index_t vertex;

    friend bool operator==(Registration a, Registration b) {
        return a.component == b.component && a.vertex == b.vertex;
    }
};
} // namespace detail

// A component mesh vertex read from a unique vertex's list: the component
// refers to the identifier's table, valid while the identifier lives.
struct ComponentMeshVertexRef {
    // Points into the table, so a ref kept after the table is reallocated or destroyed dangles;
    // convert to ComponentMeshVertex to keep a value.
    const ComponentID& component_id;
    index_t vertex;

    // Returns a copy that owns its component.
    operator ComponentMeshVertex() const { return {component_id, vertex}; }

    // Returns the text form of ComponentMeshVertex::string().
    std::string string() const { return ComponentMeshVertex{*this}.string(); }

    // The vertex number is compared first, so the component identifiers are compared only when the
    // vertices already match.
    friend bool operator==(const ComponentMeshVertexRef& a,
                           const ComponentMeshVertex& b) {
        return a.vertex == b.vertex && a.component_id == b.component_id;
    }
    friend bool operator==(const ComponentMeshVertex& a,
                           const ComponentMeshVertexRef& b) {
        return b == a;
    }
    friend std::ostream& operator<<(std::ostream& out,
                                    const ComponentMeshVertexRef& vertex) {
        return out << vertex.string();
    }
};

// The component mesh vertices registered on one unique vertex, in
// registration order, read as ComponentMeshVertexRef values. Valid until
// the next registration change.
class ComponentMeshVertices {
public:
    // Each access builds a new ComponentMeshVertexRef, so reference is a value type, pointer is
    // void and there is no operator->. For example, with registrations {1,4},{0,7} and table
    // {A,B}, iteration yields B with 4, then A with 7.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ComponentMeshVertex;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ComponentMeshVertexRef;

        // A default-constructed iterator holds null pointers and can only be compared, not
        // dereferenced.
        const_iterator() = default;
        const_iterator(const detail::Registration* at,
                       const std::vector<ComponentID>* components)
            : at_(at), components_(components) {}

        reference operator*() const {
            // Neither index is checked: at_ must lie inside the span, and its component number
            // must be below the table's size.
            return {(*components_)[at_->component], at_->vertex};
        }
        reference operator[](difference_type offset) const {
            return *(*this + offset);
        }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            auto copy = *this;
            ++at_;
            return copy;
        }
        const_iterator& operator--() {
            --at_;
            return *this;
        }
        const_iterator operator--(int) {
            auto copy = *this;
            --at_;
            return copy;
        }
        const_iterator& operator+=(difference_type offset) {
            at_ += offset;
            return *this;
        }
        const_iterator& operator-=(difference_type offset) {
            at_ -= offset;
            return *this;
        }
        friend const_iterator operator+(const_iterator it,
                                        difference_type offset) {
            return it += offset;
        }
        friend const_iterator operator+(difference_type offset,
                                        const_iterator it) {
            return it += offset;
        }
        friend const_iterator operator-(const_iterator it,
                                        difference_type offset) {
            return it -= offset;
        }
        friend difference_type operator-(const const_iterator& a,
                                         const const_iterator& b) {
            return a.at_ - b.at_;
        }
        friend bool operator==(const const_iterator& a,
                               const const_iterator& b) {
            return a.at_ == b.at_;
        }
        friend bool operator!=(const const_iterator& a,
                               const const_iterator& b) {
            return a.at_ != b.at_;
        }
        friend bool operator<(const const_iterator& a,
                              const const_iterator& b) {
            return a.at_ < b.at_;
        }

    private:
        const detail::Registration* at_{nullptr};
        const std::vector<ComponentID>* components_{nullptr};
    };
    using iterator = const_iterator;
    using value_type = ComponentMeshVertex;
    using size_type = std::size_t;

    ComponentMeshVertices(absl::Span<const detail::Registration> registrations,
                          const std::vector<ComponentID>& components)
        : registrations_(registrations), components_(&components) {}

    const_iterator begin() const {
        return {registrations_.data(), components_};
    }
    const_iterator end() const {
        return {registrations_.data() + registrations_.size(), components_};
    }
    std::size_t size() const { return registrations_.size(); }
    bool empty() const { return registrations_.empty(); }
    // Nothing checks i, so it must be below size().
    ComponentMeshVertexRef operator[](std::size_t i) const {
        return begin()[static_cast<std::ptrdiff_t>(i)];
    }
    // Needs a non-empty list; on an empty one begin() equals end() and would be dereferenced.
    ComponentMeshVertexRef front() const { return *begin(); }

    // Tells whether the list holds `vertices`, in the same order.
    friend bool operator==(const ComponentMeshVertices& list,
                           const std::vector<ComponentMeshVertex>& vertices) {
        // The size test is required because three-argument std::equal reads only as many elements
        // of vertices as the list holds. Without it, a longer vector starting with the list's
        // elements would compare equal, and a shorter one would be read past its end.
        return list.size() == vertices.size() &&
               std::equal(list.begin(), list.end(), vertices.begin());
    }

private:
    absl::Span<const detail::Registration> registrations_;
    // Set from a reference in the constructor, so it is not null there; as a pointer it still lets
    // lists be assigned.
    const std::vector<ComponentID>* components_;
};
} // namespace quarn
