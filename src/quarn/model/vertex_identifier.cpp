/*
 * Maps each component mesh vertex to a unique vertex and back. Per unique vertex, the Impl keeps a
 * small list of registrations, each a component number and a mesh vertex. Per component uuid, it
 * keeps a table from mesh vertex to unique vertex or NO_ID, and the edits update both sides
 * together. Component numbers are resolved through one shared numbering. VertexIdentifier forwards
 * its reads to the Impl, and VertexIdentifierBuilder, a friend, forwards its edits to the same
 * Impl, so the builder's changes show in later reads.
 */
#include <quarn/model/vertex_identifier.h>

#include <algorithm>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/detail/numbering.h>
#include <quarn/basic/detail/prefetch.h>
#include <quarn/basic/openquarn_exception.h>

namespace quarn {
// The edits keep the two sides matching: registrations_[u] holds (n, v) where the table of
// component n maps v to u. In each edit, the checks that throw come before the first change.
class VertexIdentifier::Impl {
    // Most unique vertices carry one or two registrations (a surface
    // vertex, or one being copied into a new surface): those stay inside
    // the list, without a heap allocation of their own. A registration
    // names its component by number (see components_): 8 bytes instead of a
    // whole ComponentID.
    using Registration = detail::Registration;
    using Registrations = absl::InlinedVector<Registration, 2>;

public:
    index_t nb_unique_vertices() const {
        return static_cast<index_t>(registrations_.size());
    }

    // operation names the public method for the message. Any index at or past the count is
    // refused, for example 3 with three unique vertices.
    void check(index_t unique_vertex, const char* operation) const {
        if (unique_vertex >= nb_unique_vertices()) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[", operation, "] Unique vertex ", unique_vertex,
                       " out of range, number of unique vertices: ",
                       nb_unique_vertices()));
        }
    }

    // Pairs the list with the numbering's ComponentIDs, which is how its entries give back a full
    // component_id from the stored number.
    ComponentMeshVertices registrations(index_t unique_vertex) const {
        check(unique_vertex, "VertexIdentifier::component_mesh_vertices");
        return {registrations_[unique_vertex], components_.values()};
    }

    // Gives NO_ID both for a component with no table and for a vertex past the end of its table.
    // Inside the table, an unregistered slot already holds NO_ID.
    index_t unique_vertex(const uuid& component, index_t vertex) const {
        const auto it = unique_of_.find(component);
        if (it == unique_of_.end() || vertex >= it->second.size()) {
            return NO_ID;
        }
        return it->second[vertex];
    }

    // Returns a pointer into the map, or null for a component without a table. A later insertion
    // into the flat hash map can move its tables, so the caller copies it at once.
    const std::vector<index_t>* table(const uuid& component) const {
        const auto it = unique_of_.find(component);
        return it == unique_of_.end() ? nullptr : &it->second;
    }

    index_t create(index_t count) {
        const auto first = nb_unique_vertices();
        // Written as a subtraction, so first + count cannot wrap. The total stays at most NO_ID -
        // 1, so no created index reaches NO_ID. With first at NO_ID - 3, a count of 2 passes and 3
        // throws.
        if (count > NO_ID - 1 - first) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[VertexIdentifierBuilder::create_unique_vertices] Too "
                       "many unique vertices: ",
                       first, " + ", count));
        }
        // New lists start empty, and a count of 0 adds nothing and returns the current count.
        registrations_.resize(first + count);
        return first;
    }

    void set(const ComponentMeshVertex& vertex, index_t unique_vertex) {
        check(unique_vertex, "VertexIdentifierBuilder::set_unique_vertex");
        if (vertex.vertex == NO_ID) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[VertexIdentifierBuilder::set_unique_vertex] No "
                       "vertex given for ",
                       vertex.component_id));
        }
        // operator[] creates an empty table for a new component. table and current stay valid
        // below, since nothing else inserts into unique_of_. Registering vertex 5 of a new
        // component makes six slots, with 0 to 4 left at NO_ID.
        auto& table = unique_of_[vertex.component_id.id()];
        if (vertex.vertex >= table.size()) {
            table.resize(vertex.vertex + 1, NO_ID);
        }
        auto& current = table[vertex.vertex];
        // The vertex is already there: returning keeps its place in the list and avoids a second
        // entry.
        if (current == unique_vertex) {
            return;
        }
        const Registration registration{components_.number(vertex.component_id),
                                        vertex.vertex};
        // A move takes the registration off its old list before appending it, so a vertex sits on
        // one list only.
        if (current != NO_ID) {
            remove_registration(current, registration);
        }
        registrations_[unique_vertex].push_back(registration);
        current = unique_vertex;
    }

    void set_all(absl::Span<const ComponentID> components,
                 absl::Span<const index_t> first_entries,
                 absl::Span<const index_t> unique_vertices) {
        check_bulk(components, first_entries, unique_vertices);
        // Room first, list by list: lists gaining several registrations
        // grow once instead of step by step, and those leaving their inline
        // room land side by side in the order of the unique vertices that
        // later walks follow.
        constexpr auto AHEAD = detail::PREFETCH_AHEAD;
        const auto nb_entries = unique_vertices.size();
        // Counts, per unique vertex, the registrations this call adds. The indices were
        // range-checked above, and the prefetches are only hints.
        std::vector<index_t> added(nb_unique_vertices(), 0);
        for (std::size_t entry = 0; entry < nb_entries; ++entry) {
            if (entry + AHEAD < nb_entries &&
                unique_vertices[entry + AHEAD] != NO_ID) {
                detail::prefetch(&added[unique_vertices[entry + AHEAD]]);
            }
            if (unique_vertices[entry] != NO_ID) {
                ++added[unique_vertices[entry]];
            }
        }
        for (index_t u = 0; u < added.size(); ++u) {
            auto& list = registrations_[u];
            // Lists gaining one entry are left to push_back. Only lists gaining several entries
            // beyond their capacity reserve the exact final size.
            if (added[u] > 1 && list.size() + added[u] > list.capacity()) {
                list.reserve(list.size() + added[u]);
            }
        }
        for (std::size_t c = 0; c < components.size(); ++c) {
            const auto first = first_entries[c];
            // first_entries has one more element than components, so c + 1 is in range, and the
            // range of components[c] is [first, end).
            auto end = first_entries[c + 1];
            // The table stops at the last registered vertex, as one
            // registration at a time leaves it.
            while (end > first && unique_vertices[end - 1] == NO_ID) {
                --end;
            }
            // A range holding only NO_ID is trimmed to nothing and gets neither a table nor a
            // registration.
            if (end == first) {
                continue;
            }
            // assign replaces any table already there, which check_bulk allows only when it holds
            // no registration. For entries {4, NO_ID, 7, NO_ID}, the table becomes {4, NO_ID, 7},
            // (n, 0) goes on 4 and (n, 2) goes on 7.
            unique_of_[components[c].id()].assign(
                unique_vertices.begin() + first, unique_vertices.begin() + end);
            // One Registration is reused for the whole component. Only its vertex changes, set to
            // the entry's offset in the range.
            Registration vertex{components_.number(components[c]), 0};
            for (auto entry = first; entry < end; ++entry) {
                if (entry + AHEAD < end &&
                    unique_vertices[entry + AHEAD] != NO_ID) {
                    detail::prefetch_for_write(
                        &registrations_[unique_vertices[entry + AHEAD]]);
                }
                const auto unique_vertex = unique_vertices[entry];
                if (unique_vertex != NO_ID) {
                    vertex.vertex = entry - first;
                    registrations_[unique_vertex].push_back(vertex);
                }
            }
        }
    }

    // Unknown components and vertices past the table end have nothing to remove. The table keeps
    // its length, and only the slot turns NO_ID.
    void unset(const ComponentMeshVertex& vertex) {
        const auto it = unique_of_.find(vertex.component_id.id());
        if (it == unique_of_.end() || vertex.vertex >= it->second.size()) {
            return;
        }
        auto& current = it->second[vertex.vertex];
        if (current != NO_ID) {
            remove_registration(
                current,
                {components_.number(vertex.component_id), vertex.vertex});
            current = NO_ID;
        }
    }

    void update(const ComponentID& component,
                const std::vector<index_t>& old2new) {
        const auto it = unique_of_.find(component.id());
        if (it == unique_of_.end()) {
            return;
        }
        // A copy, not a reference: it->second is replaced at the end, and the old numbers are
        // still read after the new table is built.
        const auto old_table = it->second;
        // Check everything first: nothing changes on bad input.
        index_t new_size = 0;
        for (index_t old = 0; old < old_table.size(); ++old) {
            if (old_table[old] == NO_ID) {
                continue;
            }
            // Only registered vertices need an entry, so old2new may be shorter than the table
            // when the table's tail is unregistered.
            if (old >= old2new.size()) {
                throw OpenQuarnModelException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat("[VertexIdentifierBuilder::update_unique_vertices] "
                           "No new index for registered vertex ",
                           old, " of ", component));
            }
            // new_size fits the highest new index of a kept vertex. With table {3, NO_ID, 5} and
            // old2new {2, 0, NO_ID}, vertex 0 goes to 2 and vertex 2 is dropped from list 5. The
            // table becomes {NO_ID, NO_ID, 3}.
            if (old2new[old] != NO_ID) {
                new_size = std::max(new_size, old2new[old] + 1);
            }
        }
        std::vector<index_t> new_table(new_size, NO_ID);
        constexpr auto AHEAD = detail::PREFETCH_AHEAD;
        for (index_t old = 0; old < old_table.size(); ++old) {
            const auto ahead = old + AHEAD;
            if (ahead < old_table.size() && ahead < old2new.size() &&
                old2new[ahead] < new_size) {
                detail::prefetch_for_write(&new_table[old2new[ahead]]);
            }
            const auto unique_vertex = old_table[old];
            // old2new[old] is read only after the NO_ID test, so only for registered vertices,
            // which the first pass proved it covers.
            if (unique_vertex == NO_ID || old2new[old] == NO_ID) {
                continue;
            }
            auto& slot = new_table[old2new[old]];
            // new_table is still local, so this throw also leaves the identifier unchanged.
            if (slot != NO_ID) {
                throw OpenQuarnModelException(
                    {}, ExceptionKind::INVALID_INPUT,
                    concat("[VertexIdentifierBuilder::update_unique_vertices] "
                           "Two registered vertices of ",
                           component, " map to vertex ", old2new[old]));
            }
            slot = unique_vertex;
        }
        const auto component_number = components_.number(component);
        // Picks the strategy by list count. With a table of 1000 slots, 3000 unique vertices walk
        // every list once, while 5000 look each entry up in its own list.
        if (registrations_.size() <= 4 * std::size_t{old_table.size()}) {
            renumber_in_every_list(component_number, old2new);
            it->second = std::move(new_table);
            return;
        }
        // Locate every entry before changing any: a renumbered entry may
        // carry the old index of another one.
        std::vector<std::pair<index_t, std::size_t>> places;
        places.reserve(old_table.size());
        for (index_t old = 0; old < old_table.size(); ++old) {
            const auto unique_vertex = old_table[old];
            if (unique_vertex == NO_ID) {
                places.emplace_back(NO_ID, 0);
                continue;
            }
            const auto& list = registrations_[unique_vertex];
            // A registration missing from its list gives the list's size as its position, which
            // the next loop skips.
            const auto entry = std::find(list.begin(), list.end(),
                                         Registration{component_number, old});
            places.emplace_back(unique_vertex,
                                static_cast<std::size_t>(entry - list.begin()));
        }
        bool dropped = false;
        for (index_t old = 0; old < old_table.size(); ++old) {
            const auto [unique_vertex, position] = places[old];
            if (unique_vertex == NO_ID ||
                position >= registrations_[unique_vertex].size()) {
                continue;
            }
            // Written in place, so the entry keeps its position. No erase happens in this loop, so
            // the stored positions hold.
            registrations_[unique_vertex][position].vertex = old2new[old];
            dropped = dropped || old2new[old] == NO_ID;
        }
        if (dropped) {
            // A list holding several vertices of the component is visited once per vertex. After
            // the first erase, the later visits find nothing.
            for (const auto& [unique_vertex, position] : places) {
                if (unique_vertex == NO_ID) {
                    continue;
                }
                auto& list = registrations_[unique_vertex];
                list.erase(std::remove_if(
                               list.begin(), list.end(),
                               [component_number](const auto& entry) {
                                   return entry.vertex == NO_ID &&
                                          entry.component == component_number;
                               }),
                           list.end());
            }
        }
        it->second = std::move(new_table);
    }

    std::vector<index_t> delete_isolated() {
        // Compacts the lists in order: list sizes {1, 0, 2} give old2new {0, NO_ID, 1}, moving
        // list 2 to 1.
        std::vector<index_t> old2new(registrations_.size(), NO_ID);
        index_t kept = 0;
        for (index_t old = 0; old < registrations_.size(); ++old) {
            if (!registrations_[old].empty()) {
                old2new[old] = kept;
                if (kept != old) {
                    registrations_[kept] = std::move(registrations_[old]);
                }
                ++kept;
            }
        }
        registrations_.resize(kept);
        // Tables need renumbering only when a list was removed. Because the two sides match, a
        // table entry names a list that holds its registration, so it maps to a kept index.
        if (kept != old2new.size()) {
            for (auto& [component, table] : unique_of_) {
                for (auto& unique_vertex : table) {
                    if (unique_vertex != NO_ID) {
                        unique_vertex = old2new[unique_vertex];
                    }
                }
            }
        }
        return old2new;
    }

    // Matches by uuid through the numbering and removes every entry of the component from each
    // list at once, so later visits to a cleared list find nothing. The component's number stays
    // in the numbering.
    void unregister(const uuid& component) {
        const auto it = unique_of_.find(component);
        if (it == unique_of_.end()) {
            return;
        }
        for (index_t vertex = 0; vertex < it->second.size(); ++vertex) {
            const auto unique_vertex = it->second[vertex];
            if (unique_vertex == NO_ID) {
                continue;
            }
            auto& list = registrations_[unique_vertex];
            list.erase(
                std::remove_if(list.begin(), list.end(),
                               [this, &component](Registration entry) {
                                   return components_[entry.component].id() ==
                                          component;
                               }),
                list.end());
        }
        unique_of_.erase(it);
    }

private:
    // Renumbers the entries of `component` list by list. For a component
    // holding a good share of the unique vertices, one walk through the
    // lists in order beats finding each vertex's entry in its list at
    // random.
    void renumber_in_every_list(index_t component,
                                const std::vector<index_t>& old2new) {
        // The lists go by unique vertex, the component's vertices in any
        // order: their new numbers are asked for a few lists ahead.
        constexpr auto AHEAD = detail::PREFETCH_AHEAD;
        const auto nb_lists = registrations_.size();
        for (std::size_t u = 0; u < nb_lists; ++u) {
            // Reads old2new for each entry of the list a few positions ahead, from any component,
            // bounded by old2new's size. This is only a hint.
            if (u + AHEAD < nb_lists) {
                for (const auto& entry : registrations_[u + AHEAD]) {
                    if (entry.vertex < old2new.size()) {
                        detail::prefetch(&old2new[entry.vertex]);
                    }
                }
            }
            auto& list = registrations_[u];
            bool dropped = false;
            for (auto& entry : list) {
                // Entries of this component are registered vertices, which update checked old2new
                // covers.
                if (entry.component == component) {
                    entry.vertex = old2new[entry.vertex];
                    dropped = dropped || entry.vertex == NO_ID;
                }
            }
            // Dropped entries are first marked NO_ID, then erased in one pass that keeps the order
            // of the rest.
            if (dropped) {
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [component](const auto& entry) {
                                              return entry.vertex == NO_ID &&
                                                     entry.component ==
                                                         component;
                                          }),
                           list.end());
            }
        }
    }

    void check_bulk(absl::Span<const ComponentID> components,
                    absl::Span<const index_t> first_entries,
                    absl::Span<const index_t> unique_vertices) const {
        const auto refuse = [](const auto&... why) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[VertexIdentifierBuilder::set_unique_vertices] ",
                       why...));
        };
        // The size test comes first, so front() and back() never run on an empty span. For
        // example, {0, 3, 3, 5} splits five entries among three components, and the second gets
        // none.
        if (first_entries.size() != components.size() + 1 ||
            first_entries.front() != 0 ||
            first_entries.back() != unique_vertices.size() ||
            !std::is_sorted(first_entries.begin(), first_entries.end())) {
            refuse("The first entries do not split the ",
                   unique_vertices.size(), " unique vertices given into ",
                   components.size(), " components");
        }
        // NO_ID is allowed and leaves a vertex out. Any other value must name an existing unique
        // vertex.
        for (const auto unique_vertex : unique_vertices) {
            if (unique_vertex != NO_ID &&
                unique_vertex >= nb_unique_vertices()) {
                refuse("Unique vertex ", unique_vertex,
                       " out of range, number of unique vertices: ",
                       nb_unique_vertices());
            }
        }
        absl::flat_hash_set<uuid> seen;
        for (const auto& component : components) {
            const auto it = unique_of_.find(component.id());
            // A table holding only NO_ID, as unset leaves it, counts as unregistered.
            const bool registered =
                it != unique_of_.end() &&
                std::any_of(it->second.begin(), it->second.end(),
                            [](index_t u) { return u != NO_ID; });
            if (!seen.insert(component.id()).second || registered) {
                refuse(component, " is given twice or already has "
                                  "registered vertices");
            }
        }
    }

    // Erases the first matching entry, shifting the rest so their order holds. A missing entry is
    // ignored.
    void remove_registration(index_t unique_vertex, Registration registration) {
        auto& list = registrations_[unique_vertex];
        const auto it = std::find(list.begin(), list.end(), registration);
        if (it != list.end()) {
            list.erase(it);
        }
    }

    // Indexed by unique vertex; its size is the unique vertex count.
    std::vector<Registrations> registrations_;
    // Keyed by component uuid. Each table is indexed by mesh vertex and holds a unique vertex or
    // NO_ID.
    absl::flat_hash_map<uuid, std::vector<index_t>> unique_of_;
    // Registrations name their component by its number here.
    detail::Numbering<ComponentID> components_;
};

// The special members are defaulted here, where Impl is complete, as std::unique_ptr<Impl> needs
// for its deleter.
VertexIdentifier::VertexIdentifier() : impl_(std::make_unique<Impl>()) {}
VertexIdentifier::~VertexIdentifier() = default;
VertexIdentifier::VertexIdentifier(VertexIdentifier&&) noexcept = default;
VertexIdentifier&
VertexIdentifier::operator=(VertexIdentifier&&) noexcept = default;

index_t VertexIdentifier::nb_unique_vertices() const {
    return impl_->nb_unique_vertices();
}

ComponentMeshVertices
VertexIdentifier::component_mesh_vertices(index_t unique_vertex) const {
    return impl_->registrations(unique_vertex);
}

// Filters the list by uuid in list order; a component can hold several vertices on one unique
// vertex. An out-of-range index throws, through registrations.
std::vector<index_t>
VertexIdentifier::component_mesh_vertices(index_t unique_vertex,
                                          const uuid& component) const {
    std::vector<index_t> result;
    for (const auto& entry : impl_->registrations(unique_vertex)) {
        if (entry.component_id.id() == component) {
            result.push_back(entry.vertex);
        }
    }
    return result;
}

index_t
VertexIdentifier::unique_vertex(const ComponentMeshVertex& vertex) const {
    return impl_->unique_vertex(vertex.component_id.id(), vertex.vertex);
}

// Scans the list and stops at the first entry of that type. An empty list gives false.
bool VertexIdentifier::has_component_mesh_vertices(
    index_t unique_vertex, const ComponentType& type) const {
    for (const auto& entry : impl_->registrations(unique_vertex)) {
        if (entry.component_id.type() == type) {
            return true;
        }
    }
    return false;
}

// Returns a copy of the table, so later edits do not touch it. The result is empty when the
// component has no table.
std::vector<index_t>
VertexIdentifier::unique_vertices(const uuid& component) const {
    const auto* table = impl_->table(component);
    return table ? *table : std::vector<index_t>{};
}

// Holds a reference, so the identifier must outlive the builder.
VertexIdentifierBuilder::VertexIdentifierBuilder(VertexIdentifier& identifier)
    : identifier_(identifier) {}

index_t VertexIdentifierBuilder::create_unique_vertices(index_t count) {
    return identifier_.impl_->create(count);
}

index_t VertexIdentifierBuilder::create_unique_vertex() {
    return identifier_.impl_->create(1);
}

void VertexIdentifierBuilder::set_unique_vertex(
    const ComponentMeshVertex& vertex, index_t unique_vertex) {
    identifier_.impl_->set(vertex, unique_vertex);
}

void VertexIdentifierBuilder::set_unique_vertices(
    absl::Span<const ComponentID> components,
    absl::Span<const index_t> first_entries,
    absl::Span<const index_t> unique_vertices) {
    identifier_.impl_->set_all(components, first_entries, unique_vertices);
}

void VertexIdentifierBuilder::unset_unique_vertex(
    const ComponentMeshVertex& vertex) {
    identifier_.impl_->unset(vertex);
}

void VertexIdentifierBuilder::update_unique_vertices(
    const ComponentID& component, const std::vector<index_t>& old2new) {
    identifier_.impl_->update(component, old2new);
}

std::vector<index_t> VertexIdentifierBuilder::delete_isolated_vertices() {
    return identifier_.impl_->delete_isolated();
}

void VertexIdentifierBuilder::unregister_component(const uuid& component) {
    identifier_.impl_->unregister(component);
}

// Copy-assigns the whole Impl, numbering included, so registrations keep resolving to the same
// ComponentIDs.
void VertexIdentifierBuilder::copy_identifier(const VertexIdentifier& other) {
    *identifier_.impl_ = *other.impl_;
}
} // namespace quarn
