/*
 * Groups lines or surfaces that repeat an earlier component of the range, comparing meshes only
 * through their unique vertices. DuplicateFinder reads each component once, keeping its
 * unique-vertex table and filing it in a bucket under a cheap key. groups() then walks components
 * in range order and compares each one only with later, unvisited members of its bucket. A
 * candidate must pass holds_first_element, a scan with no hash tables, before the reference's
 * Description is built and checked by duplicates.
 */
#include <quarn/conversion/identification/find_duplicated_components.h>

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <type_traits>

#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>

#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/basic/linked_hash_map.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace internal {
namespace {
using EdgeKey = detail::VertexCycle<std::array<index_t, 2>>;
// Inline room for the usual polygons: keys are built for every polygon
// of the components compared, often more than once.
using PolygonKey = detail::VertexCycle<absl::InlinedVector<index_t, 8>>;

// True for meshes deriving from Graph, whose elements are edges; every other mesh is compared on
// its polygons.
template <typename Mesh>
constexpr bool is_curve() {
    return std::is_base_of_v<Graph, Mesh>;
}

// What two components are compared on, read once per component.
template <typename Component>
struct Description {
    using Element = std::conditional_t<is_curve<typename Component::Mesh>(),
                                       EdgeKey, PolygonKey>;

    // Mesh vertices past the end of the unique table are stored as NO_ID, so several of them
    // collapse into one entry.
    absl::flat_hash_set<index_t> unique_vertices;
    absl::flat_hash_set<Element> elements;
};

template <typename Mesh>
index_t nb_elements(const Mesh& mesh) {
    if constexpr (is_curve<Mesh>()) {
        return mesh.nb_edges();
    } else {
        return mesh.nb_polygons();
    }
}

// Returns element `element` of `component` through its unique vertices.
template <typename Component>
auto element_key(const Component& component,
                 const std::vector<index_t>& unique_of, index_t element) {
    // A mesh vertex past the end of the unique table reads as NO_ID instead of indexing out of
    // range.
    const auto unique = [&unique_of](index_t vertex) {
        return vertex < unique_of.size() ? unique_of[vertex] : NO_ID;
    };
    const auto& mesh = component.mesh();
    if constexpr (is_curve<typename Component::Mesh>()) {
        const auto& ends = mesh.edge_vertices(element);
        return EdgeKey{{unique(ends[0]), unique(ends[1])}};
    } else {
        // Unique vertices are pushed in the mesh's polygon order, and the key then compares them
        // as a cycle.
        absl::InlinedVector<index_t, 8> cycle;
        for (const auto vertex :
             mesh.polygon_tables().polygon_vertices(element)) {
            cycle.push_back(unique(vertex));
        }
        return PolygonKey{std::move(cycle)};
    }
}

// Calls `visit` with every element of `component` through its unique
// vertices.
template <typename Component, typename Visit>
void for_each_element(const Component& component,
                      const std::vector<index_t>& unique_of, Visit visit) {
    const auto count = nb_elements(component.mesh());
    for (index_t element = 0; element < count; ++element) {
        visit(element_key(component, unique_of, element));
    }
}

template <typename Model, typename Component>
class DuplicateFinder {
    using Key = std::tuple<index_t, index_t, index_t>;

public:
    DuplicateFinder(const Model& model,
                    const ComponentRange<Component>& range) {
        for (const auto& component : range) {
            components_.push_back(&component);
            unique_of_.push_back(model.unique_vertices(component.id()));
            // Indices are pushed in range order, so every bucket lists its members in that order,
            // and groups() keeps that order for group members.
            buckets_[key(components_.size() - 1)].push_back(
                static_cast<index_t>(components_.size() - 1));
        }
    }

    std::vector<std::vector<uuid>> groups() const {
        std::vector<std::vector<uuid>> result;
        // Marks both references already processed and components already placed in a group, so no
        // component starts or joins a second group.
        std::vector<bool> visited(components_.size(), false);
        for (index_t first = 0; first < components_.size(); ++first) {
            if (visited[first]) {
                continue;
            }
            visited[first] = true;
            // at() cannot miss, because the constructor filed every component under this same key.
            const auto& bucket = buckets_.at(key(first));
            // A bucket of one holds only `first` itself.
            if (bucket.size() < 2) {
                continue;
            }
            // Described only once a candidate passes the quick test.
            std::optional<Description<Component>> reference;
            std::vector<uuid> group{components_[first]->id()};
            // Earlier bucket members were already passed by the outer loop and `first` is visited,
            // so only later members are tried. Example: a line on 0 1 5 with edges 0-1 and 1-5 has
            // key (3, 2, 0), like one on 0 1 2. Its first edge 0-1 passes the quick test, and
            // vertex 5 then fails duplicates.
            for (const auto other : bucket) {
                if (visited[other] || !holds_first_element(first, other)) {
                    continue;
                }
                // Built at most once per reference, and never when no candidate passes the quick
                // test.
                if (!reference) {
                    reference = describe(first);
                }
                if (duplicates(*reference, other)) {
                    visited[other] = true;
                    group.push_back(components_[other]->id());
                }
            }
            // A reference whose bucket mates all failed leaves a group of one, which is dropped.
            if (group.size() > 1) {
                result.push_back(std::move(group));
            }
        }
        return result;
    }

private:
    // Vertex count, element count and smallest unique vertex: equal for
    // duplicates, different for most other pairs.
    Key key(index_t component) const {
        const auto& mesh = components_[component]->mesh();
        const auto& unique_of = unique_of_[component];
        auto smallest = NO_ID;
        for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
            smallest =
                std::min(smallest, v < unique_of.size() ? unique_of[v] : NO_ID);
        }
        return {mesh.nb_vertices(), nb_elements(mesh), smallest};
    }

    // Tells whether the first element of `other` (if any) is an element of
    // `reference`: a linear scan without tables, which sets apart most
    // components of one bucket (faces meeting at their smallest vertex)
    // before a full description is built.
    bool holds_first_element(index_t reference, index_t other) const {
        // With no elements there is nothing to test here, so the full comparison decides.
        if (nb_elements(components_[other]->mesh()) == 0) {
            return true;
        }
        const auto first =
            element_key(*components_[other], unique_of_[other], 0);
        bool found = false;
        for_each_element(*components_[reference], unique_of_[reference],
                         [&first, &found](const auto& element) {
                             // for_each_element cannot stop early, so every element of the
                             // reference is keyed even after a match.
                             found = found || element == first;
                         });
        return found;
    }

    // Builds the hash sets that duplicates() probes, keyed like element_key so keys from both
    // components compare equal.
    Description<Component> describe(index_t component) const {
        Description<Component> description;
        const auto& unique_of = unique_of_[component];
        const auto nb_vertices = components_[component]->mesh().nb_vertices();
        for (index_t v = 0; v < nb_vertices; ++v) {
            description.unique_vertices.insert(
                v < unique_of.size() ? unique_of[v] : NO_ID);
        }
        for_each_element(*components_[component], unique_of,
                         [&description](auto element) {
                             description.elements.insert(std::move(element));
                         });
        return description;
    }

    // Checks in one direction only: each unique vertex of `other` must be among the reference's,
    // stopping at the first miss, and then each element of `other` must be among the reference's
    // elements.
    bool duplicates(const Description<Component>& reference,
                    index_t other) const {
        const auto& unique_of = unique_of_[other];
        const auto nb_vertices = components_[other]->mesh().nb_vertices();
        for (index_t v = 0; v < nb_vertices; ++v) {
            if (!reference.unique_vertices.contains(
                    v < unique_of.size() ? unique_of[v] : NO_ID)) {
                return false;
            }
        }
        bool all_found = true;
        for_each_element(*components_[other], unique_of,
                         [&reference, &all_found](const auto& element) {
                             all_found = all_found &&
                                         reference.elements.contains(element);
                         });
        return all_found;
    }

    std::vector<const Component*> components_;
    // unique_of_[i][v] is the unique vertex of mesh vertex v of component i, as returned by
    // model.unique_vertices.
    std::vector<std::vector<index_t>> unique_of_;
    LinkedHashMap<Key, std::vector<index_t>> buckets_;
};
} // namespace

// The component type is deduced from what the range yields, with reference and const removed.
template <typename Model, typename Range>
std::vector<std::vector<uuid>> find_duplicated_components(const Model& model,
                                                          const Range& range) {
    using Component = std::decay_t<decltype(*range.begin())>;
    return DuplicateFinder<Model, Component>{model, range}.groups();
}

// Explicit instantiations for the lines and surfaces of a Section and of a BRep.
template QUARN_CONVERSION_API std::vector<std::vector<uuid>>
find_duplicated_components(const Section&, const ComponentRange<Line<2>>&);
template QUARN_CONVERSION_API std::vector<std::vector<uuid>>
find_duplicated_components(const Section&, const ComponentRange<Surface<2>>&);
template QUARN_CONVERSION_API std::vector<std::vector<uuid>>
find_duplicated_components(const BRep&, const ComponentRange<Line<3>>&);
template QUARN_CONVERSION_API std::vector<std::vector<uuid>>
find_duplicated_components(const BRep&, const ComponentRange<Surface<3>>&);
} // namespace internal
} // namespace quarn
