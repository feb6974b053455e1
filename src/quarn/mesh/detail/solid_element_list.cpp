/*
 * Keeps a deduplicated list of solid elements, either edges or vertex sets of any size, each with
 * a use count and attributes. Elements are filed under their smallest vertex: each vertex owns a
 * bucket of slots, and each slot holds the element index, a check value and the use count. add_use
 * and remove_use change the counts, and unused elements stay in place until remove_unused drops
 * them and renumbers the rest along with the attributes. add_vertices must grow the buckets before
 * sets touching new vertices are added.
 */
#include <quarn/mesh/detail/solid_element_list.h>

#include <algorithm>
#include <array>
#include <utility>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/solid_compaction.h>

namespace {
using quarn::index_t;

// Picks the edge path at compile time: an edge has exactly two vertices, so its key alone
// identifies it.
template <typename Vertices>
constexpr bool IS_EDGE = std::is_same_v<Vertices, std::array<index_t, 2>>;

// Spreads the bits of a vertex index, so that sums of a few of them
// rarely collide.
index_t mix(index_t value) {
    value ^= value >> 16;
    value *= 0x85ebca6bU;
    value ^= value >> 13;
    value *= 0xc2b2ae35U;
    value ^= value >> 16;
    return value;
}

// For an edge only the first two entries are read; any further ones are ignored.
template <typename Vertices>
Vertices make_vertices(absl::Span<const index_t> vertices) {
    if constexpr (IS_EDGE<Vertices>) {
        return {vertices[0], vertices[1]};
    } else {
        return Vertices(vertices.begin(), vertices.end());
    }
}
} // namespace

namespace quarn {
namespace detail {
bool is_same_vertex_set(absl::Span<const index_t> a,
                        absl::Span<const index_t> b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Both inclusions: sizes alone let {0, 1, 1} match {0, 1, 2}.
    const auto includes = [](absl::Span<const index_t> outer,
                             absl::Span<const index_t> inner) {
        for (const auto vertex : inner) {
            if (std::find(outer.begin(), outer.end(), vertex) == outer.end()) {
                return false;
            }
        }
        return true;
    };
    return includes(a, b) && includes(b, a);
}

template <typename Vertices>
SolidElementList<Vertices>::SolidElementList(index_t nb_vertices)
    : by_vertex_(nb_vertices) {}

template <typename Vertices>
std::pair<index_t, index_t>
SolidElementList<Vertices>::key(absl::Span<const index_t> vertices) {
    // Permuted inputs give the same key, since the minimum and the sum do not depend on order.
    if constexpr (IS_EDGE<Vertices>) {
        // The other vertex settles an edge.
        return {std::min(vertices[0], vertices[1]),
                std::max(vertices[0], vertices[1])};
    } else {
        auto first = vertices[0];
        // Starting from the size keeps sets of different sizes apart. For example, {3, 1, 2} gives
        // first 1 and check 3 + mix(3) + mix(1) + mix(2), with unsigned wrap-around.
        index_t check = static_cast<index_t>(vertices.size());
        for (const auto vertex : vertices) {
            first = std::min(first, vertex);
            check += mix(vertex);
        }
        return {first, check};
    }
}

template <typename Vertices>
std::optional<index_t>
SolidElementList<Vertices>::find(absl::Span<const index_t> vertices) const {
    // key reads vertices[0], and vertices[1] for an edge, so shorter spans must not reach it.
    if (vertices.size() < 2) {
        return std::nullopt;
    }
    if (const auto* slot = find_slot(vertices, key(vertices))) {
        // The element is returned even when its use count is zero, until remove_unused drops it.
        return slot->element;
    }
    return std::nullopt;
}

template <typename Vertices>
auto SolidElementList<Vertices>::find_slot(
    absl::Span<const index_t> vertices,
    const std::pair<index_t, index_t>& key) const -> const Slot* {
    for (const auto& slot : by_vertex_[key.first]) {
        if (slot.check != key.second) {
            continue;
        }
        // For an edge the bucket is the smaller vertex and the check is the larger, so a matching
        // check is an exact match.
        if constexpr (IS_EDGE<Vertices>) {
            return &slot;
        } else if (is_same_vertex_set(vertices_[slot.element], vertices)) {
            return &slot;
        }
    }
    return nullptr;
}

template <typename Vertices>
auto SolidElementList<Vertices>::find_slot(
    absl::Span<const index_t> vertices, const std::pair<index_t, index_t>& key)
    -> Slot* {
    // Reuses the const search; casting away const is valid because this overload is only reached
    // through a non-const object.
    return const_cast<Slot*>(
        static_cast<const SolidElementList&>(*this).find_slot(vertices, key));
}

template <typename Vertices>
void SolidElementList<Vertices>::add_use(absl::Span<const index_t> vertices) {
    const auto element_key = key(vertices);
    if (auto* slot = find_slot(vertices, element_key)) {
        if (slot->uses++ == 0) {
            --nb_unused_;
        }
        return;
    }
    // A new element starts with one use, so nb_unused_ is left unchanged. Its smallest vertex must
    // already have a bucket from the constructor or add_vertices.
    const auto element = size();
    vertices_.push_back(make_vertices<Vertices>(vertices));
    by_vertex_[element_key.first].push_back({element, element_key.second, 1});
    attributes_.resize(element + 1);
}

template <typename Vertices>
void SolidElementList<Vertices>::remove_use(
    absl::Span<const index_t> vertices) {
    auto* slot = find_slot(vertices, key(vertices));
    if (slot == nullptr || slot->uses == 0) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::BROKEN_EXPECTATION,
            concat("[SolidElementList::remove_use] No used entry with the ",
                   vertices.size(), " vertices starting with ", vertices[0]));
    }
    if (--slot->uses == 0) {
        ++nb_unused_;
    }
}

template <typename Vertices>
void SolidElementList<Vertices>::remove_unused() {
    if (nb_unused_ == 0) {
        return;
    }
    // Each element has exactly one slot, created by add_use, so this loop visits every element
    // once.
    std::vector<bool> to_delete(size(), false);
    for (const auto& slots : by_vertex_) {
        for (const auto& slot : slots) {
            to_delete[slot.element] = slot.uses == 0;
        }
    }
    // Attributes are compacted first because they supply old2new. Unused slots are erased before
    // the remap, since their old2new entries are NO_ID.
    const auto old2new = attributes_.delete_elements(to_delete);
    compact_values(vertices_, old2new);
    for (auto& slots : by_vertex_) {
        slots.erase(
            std::remove_if(slots.begin(), slots.end(),
                           [](const Slot& slot) { return slot.uses == 0; }),
            slots.end());
        for (auto& slot : slots) {
            slot.element = old2new[slot.element];
        }
    }
    nb_unused_ = 0;
}

template <typename Vertices>
void SolidElementList<Vertices>::add_vertices(index_t count) {
    // New vertices get empty buckets, so sets that use them can be added.
    by_vertex_.resize(by_vertex_.size() + count);
}

template <typename Vertices>
void SolidElementList<Vertices>::renumber_vertices(
    const std::vector<index_t>& old2new) {
    for (auto& vertices : vertices_) {
        for (auto& vertex : vertices) {
            vertex = old2new[vertex];
        }
    }
    // Renumbering keeps the order of the vertices: the smallest vertex of
    // a set stays the smallest and the slots only move with their vertex;
    // their checks are computed again.
    compact_values(by_vertex_, old2new);
    for (auto& slots : by_vertex_) {
        for (auto& slot : slots) {
            // Checks are recomputed because mix depends on the vertex values, which have just
            // changed.
            slot.check = key(vertices_[slot.element]).second;
        }
    }
}

template <typename Vertices>
void SolidElementList<Vertices>::copy(const SolidElementList& other) {
    vertices_ = other.vertices_;
    nb_unused_ = other.nb_unused_;
    by_vertex_ = other.by_vertex_;
    attributes_.copy(other.attributes_);
}

// Only these two element types are compiled, so other Vertices types will not link.
template class SolidElementList<std::array<index_t, 2>>;
template class SolidElementList<absl::InlinedVector<index_t, 4>>;
} // namespace detail
} // namespace quarn
