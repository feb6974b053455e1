#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <absl/container/inlined_vector.h>
#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/mesh/attribute_manager.h>

namespace quarn {
namespace detail {
// Tells whether the two lists hold the same vertices, whatever their
// order; repeated vertices make a list match no list of distinct ones.
bool is_same_vertex_set(absl::Span<const index_t> a,
                        absl::Span<const index_t> b);

// The distinct vertex sets (edges or facets) used by the polyhedra of a
// solid, numbered in order of first use, each with its number of uses and
// its attributes. Vertices is std::array<index_t, 2> for edges, an
// inlined vector for facets.
//
// Lookup goes through the smallest vertex of a set: each vertex lists the
// sets it is the smallest vertex of, each with a check value (the other
// vertex of an edge, an order-free hash of a facet's vertices), so a
// lookup compares a few numbers and reads the stored vertices of a
// facet only when its check matches. Entries whose use count falls to
// zero stay until remove_unused().
template <typename Vertices>
class SolidElementList {
public:
    // Builds an empty list over `nb_vertices` mesh vertices.
    explicit SolidElementList(index_t nb_vertices);

    // Returns the number of entries.
    index_t size() const { return static_cast<index_t>(vertices_.size()); }

    // Returns the number of mesh vertices the list knows.
    index_t nb_vertices() const {
        return static_cast<index_t>(by_vertex_.size());
    }

    // Returns the vertices of `element`, in their order of first use.
    const Vertices& vertices(index_t element) const {
        return vertices_[element];
    }

    // Returns the entry with the vertex set of `vertices` (distinct, in
    // range), whatever their order.
    std::optional<index_t> find(absl::Span<const index_t> vertices) const;

    // Returns the manager of the entries' attributes.
    AttributeManager& attribute_manager() const { return attributes_; }

    // Counts one more use of the vertex set of `vertices`, appending it in
    // this order when absent.
    void add_use(absl::Span<const index_t> vertices);

    // Counts one use less of the vertex set of `vertices`. Throws
    // OpenQuarnMeshException (kind 1) when it is absent or unused.
    void remove_use(absl::Span<const index_t> vertices);

    // Deletes the entries no polyhedron uses; the others keep their
    // relative order and attribute values.
    void remove_unused();

    // Makes room for `count` new mesh vertices.
    void add_vertices(index_t count);

    // Renumbers the mesh vertices by `old2new`, whose NO_ID entries are
    // vertices no entry uses.
    void renumber_vertices(const std::vector<index_t>& old2new);

    // Replaces the contents by a deep copy of `other`.
    void copy(const SolidElementList& other);

private:
    // An entry filed under its smallest vertex; its use count lives here,
    // where a lookup has just read, rather than in a table of its own.
    struct Slot {
        index_t element;
        index_t check;
        index_t uses;
    };

    // Returns the smallest vertex of `vertices` and their check value.
    static std::pair<index_t, index_t> key(absl::Span<const index_t> vertices);

    // Returns the slot of the vertex set of `vertices`, or null.
    const Slot* find_slot(absl::Span<const index_t> vertices,
                          const std::pair<index_t, index_t>& key) const;
    Slot* find_slot(absl::Span<const index_t> vertices,
                    const std::pair<index_t, index_t>& key);

    std::vector<Vertices> vertices_;
    index_t nb_unused_{0};
    std::vector<absl::InlinedVector<Slot, 2>> by_vertex_;
    mutable AttributeManager attributes_;
};
} // namespace detail
} // namespace quarn
