#pragma once

#include <array>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>
#include <absl/types/span.h>

#include <quarn/basic/index.h>

namespace quarn {
namespace detail {
// The facets of the tetrahedron convention: facet f is opposite local
// vertex f, its right-hand normal pointing out of a tetrahedron of
// positive signed volume.
constexpr std::array<std::array<local_index_t, 3>, 4> TETRAHEDRON_FACETS{
    {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}}};

// How the facets of one kind of polyhedron are made of its local vertices,
// shared by every polyhedron of that kind.
struct SolidLayout {
    // Returns the number of facets.
    index_t nb_facets() const {
        return static_cast<index_t>(facet_starts.size() - 1);
    }

    // Returns the local vertices of `facet`, in the facet's order.
    absl::Span<const local_index_t> facet(index_t facet) const {
        return absl::MakeConstSpan(facet_vertices)
            .subspan(facet_starts[facet],
                     facet_starts[facet + 1] - facet_starts[facet]);
    }

    // Returns the mesh vertices of `facet` for a polyhedron of mesh
    // vertices `vertices`, in the facet's order.
    absl::InlinedVector<index_t, 4>
    facet_mesh_vertices(index_t facet,
                        absl::Span<const index_t> vertices) const {
        absl::InlinedVector<index_t, 4> result;
        for (const auto local : this->facet(facet)) {
            result.push_back(vertices[local]);
        }
        return result;
    }

    // Returns the position of local vertex `vertex` in `facet`, or NO_LID.
    local_index_t vertex_in_facet(index_t facet, local_index_t vertex) const;

    index_t nb_vertices{0};
    // Facet f is facet_vertices[facet_starts[f]] to [facet_starts[f + 1]].
    std::vector<index_t> facet_starts{0};
    std::vector<local_index_t> facet_vertices;
    // The distinct edges of the facets, each once, in order of first
    // appearance walking the facets in order and each facet's edges from
    // its vertex k to k + 1; each keeps its first orientation.
    std::vector<std::array<local_index_t, 2>> edges;
};

// The distinct layouts of one solid mesh, numbered in order of first use.
// The tetrahedron layout is always there, under TETRAHEDRON.
class SolidLayouts {
public:
    // Index of the layout of TETRAHEDRON_FACETS.
    static constexpr index_t TETRAHEDRON = 0;

    // Builds a table holding the tetrahedron layout only.
    SolidLayouts();

    // Returns the index of the layout of `nb_vertices` local vertices and
    // `facets`, adding it when new. The facets must have been checked.
    index_t find_or_add(index_t nb_vertices,
                        const std::vector<std::vector<local_index_t>>& facets);

    // Returns layout `layout`.
    const SolidLayout& operator[](index_t layout) const {
        return layouts_[layout];
    }

private:
    std::vector<SolidLayout> layouts_;
    // Key: vertex count, then each facet's size followed by its vertices.
    absl::flat_hash_map<std::vector<local_index_t>, index_t> ids_;
};
} // namespace detail
} // namespace quarn
