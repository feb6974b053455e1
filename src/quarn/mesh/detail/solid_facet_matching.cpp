/*
 * Finds, for every facet slot of a set of polyhedra, the polyhedron on the other side of that
 * facet's vertex set. FacetMatcher first files every facet under its smallest vertex with a
 * counting sort, then sorts each vertex's bucket on facet size and the next two smallest vertices.
 * Runs of triangles are settled from those keys alone, while runs of larger facets are split again
 * by their full sorted vertex lists. Only a vertex set met by exactly two facets writes an
 * adjacency, into both facets' slots; every other slot keeps NO_ID.
 */
#include <quarn/mesh/detail/solid_facet_matching.h>

#include <algorithm>
#include <tuple>

#include <absl/container/inlined_vector.h>

#include <quarn/mesh/detail/solid_layouts.h>

namespace {
using quarn::index_t;
using quarn::NO_ID;

// A facet filed under its smallest vertex, with what tells it from the
// other facets there: its size and its second and third smallest
// vertices, which settle triangles without reading the mesh again.
struct FiledFacet {
    index_t second;
    index_t third;
    index_t slot;
    index_t polyhedron;
    index_t size;
};

// Orders facets by size first, so a triangle and a larger facet with the same next two vertices
// never fall in the same run.
auto key(const FiledFacet& facet) {
    return std::tie(facet.size, facet.second, facet.third);
}

using SortedVertices = absl::InlinedVector<index_t, 8>;

class FacetMatcher {
public:
    // One result entry per facet slot, sized by the last entry of facet_starts, which is the total
    // slot count.
    explicit FacetMatcher(const quarn::detail::SolidPolyhedra& polyhedra)
        : polyhedra_(polyhedra),
          adjacents_(polyhedra.facet_starts.back(), NO_ID) {}

    // Filing must come first: each bucket's range in filed_ is read from bucket_ends_, a bucket
    // beginning where the previous one ended. adjacents_ is moved out, so a matcher answers one
    // call only.
    std::vector<index_t> match() {
        file_facets();
        index_t begin = 0;
        for (index_t vertex = 0; vertex < polyhedra_.nb_vertices; ++vertex) {
            const auto end = bucket_ends_[vertex];
            match_bucket(begin, end);
            begin = end;
        }
        return std::move(adjacents_);
    }

private:
    template <typename Action>
    void for_each_facet(Action&& action) const {
        const auto nb_polyhedra =
            static_cast<index_t>(polyhedra_.layout_of.size());
        // Visits polyhedra in order and each one's facets in layout order, handing over the
        // facet's slot, its local vertices and a pointer to the polyhedron's first mesh vertex.
        for (index_t polyhedron = 0; polyhedron < nb_polyhedra; ++polyhedron) {
            const auto& layout =
                polyhedra_.layouts[polyhedra_.layout_of[polyhedron]];
            const auto begin = polyhedra_.vertex_starts[polyhedron];
            const auto* vertices = polyhedra_.vertices.data() + begin;
            const auto first_slot = polyhedra_.facet_starts[polyhedron];
            for (index_t facet = 0; facet < layout.nb_facets(); ++facet) {
                action(polyhedron, first_slot + facet, layout.facet(facet),
                       vertices);
            }
        }
    }

    // Counting sort of the facets by smallest vertex: bucket_ends_[v] ends
    // the facets of smallest vertex v in filed_.
    void file_facets() {
        bucket_ends_.assign(polyhedra_.nb_vertices, 0);
        for_each_facet([this](index_t, index_t,
                              absl::Span<const quarn::local_index_t> locals,
                              const index_t* vertices) {
            // This first pass only counts facets per smallest vertex; the prefix sum below turns
            // counts into bucket ends, e.g. counts {2, 0, 1} give ends {2, 2, 3}.
            auto smallest = vertices[locals[0]];
            for (const auto local : locals) {
                smallest = std::min(smallest, vertices[local]);
            }
            ++bucket_ends_[smallest];
        });
        index_t total = 0;
        for (auto& end : bucket_ends_) {
            total += end;
            end = total;
        }
        // Filling from the back leaves bucket_ends_[v] at the bucket's
        // begin; the second loop restores the ends.
        filed_.resize(total);
        for_each_facet([this](index_t polyhedron, index_t slot,
                              absl::Span<const quarn::local_index_t> locals,
                              const index_t* vertices) {
            // Keeps the three smallest vertices in increasing order, each new vertex bubbling down
            // through the three places; for a triangle this is all its vertices, sorted.
            index_t lowest[3] = {NO_ID, NO_ID, NO_ID};
            for (const auto local : locals) {
                auto vertex = vertices[local];
                for (auto& low : lowest) {
                    if (vertex < low) {
                        std::swap(vertex, low);
                    }
                }
            }
            // The pre-decrement fills each bucket from its end downwards; with the ends {2, 2, 3}
            // above, the entries finish as the begins {0, 2, 2}.
            filed_[--bucket_ends_[lowest[0]]] = {
                lowest[1], lowest[2], slot, polyhedron,
                static_cast<index_t>(locals.size())};
        });
        // Each bucket ends where the next one begins, so shifting the begins by one place gives
        // the ends again: {0, 2, 2} becomes {2, 2, 3}, the last set to the total.
        for (index_t vertex = 0; vertex + 1 < polyhedra_.nb_vertices;
             ++vertex) {
            bucket_ends_[vertex] = bucket_ends_[vertex + 1];
        }
        if (polyhedra_.nb_vertices > 0) {
            bucket_ends_.back() = total;
        }
    }

    void match_bucket(index_t begin, index_t end) {
        // A bucket of fewer than two facets cannot pair, so it is not even sorted.
        if (end - begin < 2) {
            return;
        }
        const auto first = filed_.begin() + begin;
        const auto last = filed_.begin() + end;
        std::sort(first, last, [](const FiledFacet& a, const FiledFacet& b) {
            return key(a) < key(b);
        });
        // A run is a maximal stretch of equal size and equal next two smallest vertices; a run of
        // length one matches nothing.
        for (auto run = first; run != last;) {
            auto run_end = run + 1;
            while (run_end != last && key(*run_end) == key(*run)) {
                ++run_end;
            }
            if (run->size == 3) {
                // Three vertices known: the run is one vertex set.
                pair_if_two(run, run_end);
            } else if (run_end - run > 1) {
                match_large_facets(run, run_end);
            }
            run = run_end;
        }
    }

    // Facets of more than three vertices agreeing on their three smallest
    // ones: group them by their whole sorted vertex list.
    void match_large_facets(std::vector<FiledFacet>::iterator first,
                            std::vector<FiledFacet>::iterator last) {
        // Each facet is stored with its own sorted mesh vertices, read back through its layout, so
        // grouping compares whole sets; e.g. quads {1, 2, 3, 4} and {1, 2, 3, 5} share a run but
        // land in different groups and stay unpaired.
        std::vector<std::pair<SortedVertices, FiledFacet>> sorted;
        for (auto it = first; it != last; ++it) {
            sorted.emplace_back(sorted_vertices(*it), *it);
        }
        std::sort(
            sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<FiledFacet> group;
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            if (k > 0 && sorted[k].first != sorted[k - 1].first) {
                // A group closes when the sorted list changes; the last group is closed after the
                // loop.
                pair_if_two(group.begin(), group.end());
                group.clear();
            }
            group.push_back(sorted[k].second);
        }
        pair_if_two(group.begin(), group.end());
    }

    SortedVertices sorted_vertices(const FiledFacet& facet) const {
        const auto polyhedron = facet.polyhedron;
        const auto& layout =
            polyhedra_.layouts[polyhedra_.layout_of[polyhedron]];
        // The local facet index is recovered from the slot, since a polyhedron's slots follow its
        // facets in order from facet_starts.
        const auto local_facet =
            facet.slot - polyhedra_.facet_starts[polyhedron];
        SortedVertices result;
        for (const auto local : layout.facet(local_facet)) {
            result.push_back(
                polyhedra_
                    .vertices[polyhedra_.vertex_starts[polyhedron] + local]);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    // Only a vertex set shared by exactly two facets makes an adjacency;
    // one facet is a border, three or more a non-manifold border.
    template <typename Iterator>
    void pair_if_two(Iterator first, Iterator last) {
        if (last - first != 2) {
            return;
        }
        const auto& a = *first;
        const auto& b = *(first + 1);
        // Each slot receives the other facet's polyhedron, not the other facet.
        adjacents_[a.slot] = b.polyhedron;
        adjacents_[b.slot] = a.polyhedron;
    }

    const quarn::detail::SolidPolyhedra& polyhedra_;
    std::vector<index_t> adjacents_;
    std::vector<index_t> bucket_ends_;
    std::vector<FiledFacet> filed_;
};
} // namespace

namespace quarn {
namespace detail {
std::vector<index_t> match_polyhedron_facets(const SolidPolyhedra& polyhedra) {
    return FacetMatcher{polyhedra}.match();
}
} // namespace detail
} // namespace quarn
