/*
 * Stores typed, directed relations between components (boundary, internal, item) and answers
 * queries about them. Relationships is the read-only view over a hidden Impl, and
 * RelationshipsBuilder writes to that same Impl through its impl_ member. Impl keeps every
 * relation in a vector of optional slots addressed by a stable index. A map from each component
 * uuid lists the indices of the relations touching it. Queries walk one component's list and
 * filter by type and direction, while removals clear slots and strip the index from both ends'
 * lists.
 */
#include <quarn/model/relationships.h>

#include <algorithm>

#include <absl/container/flat_hash_map.h>

namespace {
using quarn::ComponentID;
using quarn::index_t;
using quarn::RelationType;
using quarn::uuid;

// The builder's argument order fixes the direction: from is the boundary, internal or item end,
// and to is the incident, embedding or collection end.
struct Relation {
    ComponentID from;
    ComponentID to;
    RelationType type;
};

// Names the end a query returns: Side::from yields the from ends of relations whose to end is the
// queried id, and Side::to does the reverse.
enum class Side { from, to };
} // namespace

namespace quarn {
class Relationships::Impl {
public:
    // The components on the `side` end of the relations of `type` whose
    // other end is `id`.
    std::vector<ComponentID> related(const uuid& id, RelationType type,
                                     Side side) const {
        std::vector<ComponentID> result;
        for_each(id, type, side, [&result](const ComponentID& component) {
            result.push_back(component);
        });
        return result;
    }

    index_t count(const uuid& id, RelationType type, Side side) const {
        index_t result = 0;
        for_each(id, type, side, [&result](const ComponentID&) { ++result; });
        return result;
    }

    std::vector<ComponentID> all_related(const uuid& id) const {
        std::vector<ComponentID> result;
        for (const auto relation : relations_of(id)) {
            const auto& entry = *relations_[relation];
            // The list holds relations of every type in both directions, so each yields its
            // opposite end; a relation from a component to itself yields that component.
            result.push_back(entry.from.id() == id ? entry.to : entry.from);
        }
        return result;
    }

    index_t nb_relations(const uuid& id) const {
        // A relation from a component to itself is counted once, because add stores its index only
        // once.
        return static_cast<index_t>(relations_of(id).size());
    }

    std::optional<index_t> find(const uuid& from, const uuid& to,
                                std::optional<RelationType> type) const {
        // Scan the shorter of the two lists.
        const auto& from_list = relations_of(from);
        const auto& to_list = relations_of(to);
        // A relation between from and to is indexed under both ends, so either list is complete
        // and the shorter one is cheaper to scan.
        const auto& list =
            from_list.size() <= to_list.size() ? from_list : to_list;
        for (const auto relation : list) {
            const auto& entry = *relations_[relation];
            // With a type, the match is directional, so from must be the relation's from end;
            // without a type, either order matches and the first hit in the list is returned.
            if (type) {
                if (entry.type == *type && entry.from.id() == from &&
                    entry.to.id() == to) {
                    return relation;
                }
            } else if ((entry.from.id() == from && entry.to.id() == to) ||
                       (entry.from.id() == to && entry.to.id() == from)) {
                return relation;
            }
        }
        return std::nullopt;
    }

    void add(const ComponentID& from, const ComponentID& to,
             RelationType type) {
        // The same from, to and type a second time is ignored, but the same pair with another
        // type, or in reverse order, becomes a separate relation.
        if (find(from.id(), to.id(), type)) {
            return;
        }
        // Slots are never reused, so indices keep growing: after three adds and one removal, the
        // next index is 3.
        const auto relation = static_cast<index_t>(relations_.size());
        relations_.push_back(Relation{from, to, type});
        by_component_[from.id()].push_back(relation);
        // A relation from a component to itself is listed once, so removal and counts do not see
        // it twice.
        if (to.id() != from.id()) {
            by_component_[to.id()].push_back(relation);
        }
    }

    void remove_between(const uuid& a, const uuid& b) {
        // Removes every relation between a and b of any type and in either direction, because the
        // untyped find matches both orders; each remove drops the index from the lists, so the
        // loop ends.
        while (const auto relation = find(a, b, std::nullopt)) {
            remove(*relation);
        }
    }

    std::vector<ComponentRelation> all() const {
        std::vector<ComponentRelation> result;
        // Skips slots emptied by removals, so the result keeps insertion order with gaps closed.
        for (const auto& relation : relations_) {
            if (relation) {
                result.push_back(
                    {relation->from, relation->to, relation->type});
            }
        }
        return result;
    }

    void remove_component(const uuid& id) {
        const auto it = by_component_.find(id);
        if (it == by_component_.end()) {
            return;
        }
        // The list is copied because remove erases indices from this same vector, which would
        // invalidate a range loop over it.
        const auto list = it->second;
        for (const auto relation : list) {
            remove(relation);
        }
        // The other ends' lists have already lost these indices in remove, so only this id's own
        // entry is left to drop.
        by_component_.erase(id);
    }

private:
    template <typename Visit>
    void for_each(const uuid& id, RelationType type, Side side,
                  Visit visit) const {
        for (const auto relation : relations_of(id)) {
            const auto& entry = *relations_[relation];
            if (entry.type != type) {
                continue;
            }
            if (side == Side::from && entry.to.id() == id) {
                visit(entry.from);
            } else if (side == Side::to && entry.from.id() == id) {
                visit(entry.to);
            }
        }
    }

    const std::vector<index_t>& relations_of(const uuid& id) const {
        // Returning a shared empty list lets unknown ids be queried without inserting into the
        // map.
        static const std::vector<index_t> none;
        const auto it = by_component_.find(id);
        return it == by_component_.end() ? none : it->second;
    }

    void remove(index_t relation) {
        auto& entry = relations_[relation];
        // Both ends' lists are cleaned; for a relation from a component to itself, the second pass
        // finds nothing left to erase.
        for (const auto* id : {&entry->from.id(), &entry->to.id()}) {
            const auto it = by_component_.find(*id);
            if (it == by_component_.end()) {
                continue;
            }
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), relation),
                       list.end());
        }
        // Resetting leaves an empty slot rather than shifting the vector, so indices already
        // returned by relation_index keep their meaning.
        entry.reset();
    }

    // Relation indices are never reused: a removed relation leaves an
    // empty slot, so indices handed out stay meaningful.
    std::vector<std::optional<Relation>> relations_;
    // For each component, the indices of live relations where it is either end, in the order they
    // were added.
    absl::flat_hash_map<uuid, std::vector<index_t>> by_component_;
};

Relationships::Relationships() : impl_(std::make_unique<Impl>()) {}
Relationships::~Relationships() = default;
Relationships::Relationships(Relationships&&) noexcept = default;
Relationships& Relationships::operator=(Relationships&&) noexcept = default;

index_t Relationships::nb_relations(const uuid& id) const {
    return impl_->nb_relations(id);
}

std::vector<ComponentID> Relationships::relations(const uuid& id) const {
    return impl_->all_related(id);
}

// Each accessor pair reads one relation type from opposite sides: boundaries of X are components
// added as boundary of incident X, while incidences of X are components X was added as boundary
// of.
std::vector<ComponentID> Relationships::boundaries(const uuid& id) const {
    return impl_->related(id, RelationType::boundary, Side::from);
}
index_t Relationships::nb_boundaries(const uuid& id) const {
    return impl_->count(id, RelationType::boundary, Side::from);
}
std::vector<ComponentID> Relationships::incidences(const uuid& id) const {
    return impl_->related(id, RelationType::boundary, Side::to);
}
index_t Relationships::nb_incidences(const uuid& id) const {
    return impl_->count(id, RelationType::boundary, Side::to);
}
std::vector<ComponentID> Relationships::internals(const uuid& id) const {
    return impl_->related(id, RelationType::internal, Side::from);
}
index_t Relationships::nb_internals(const uuid& id) const {
    return impl_->count(id, RelationType::internal, Side::from);
}
std::vector<ComponentID> Relationships::embeddings(const uuid& id) const {
    return impl_->related(id, RelationType::internal, Side::to);
}
index_t Relationships::nb_embeddings(const uuid& id) const {
    return impl_->count(id, RelationType::internal, Side::to);
}
std::vector<ComponentID> Relationships::items(const uuid& id) const {
    return impl_->related(id, RelationType::item, Side::from);
}
index_t Relationships::nb_items(const uuid& id) const {
    return impl_->count(id, RelationType::item, Side::from);
}
std::vector<ComponentID> Relationships::collections(const uuid& id) const {
    return impl_->related(id, RelationType::item, Side::to);
}
index_t Relationships::nb_collections(const uuid& id) const {
    return impl_->count(id, RelationType::item, Side::to);
}

// The check is directional: swapping the arguments tests the reverse relation and gives false for
// a relation added only one way.
bool Relationships::is_boundary(const uuid& boundary,
                                const uuid& incident) const {
    return impl_->find(boundary, incident, RelationType::boundary).has_value();
}
bool Relationships::is_internal(const uuid& internal,
                                const uuid& embedding) const {
    return impl_->find(internal, embedding, RelationType::internal).has_value();
}
bool Relationships::is_item(const uuid& item, const uuid& collection) const {
    return impl_->find(item, collection, RelationType::item).has_value();
}

// Matches any type in either direction and returns the first relation found in the shorter of the
// two components' lists.
std::optional<index_t> Relationships::relation_index(const uuid& a,
                                                     const uuid& b) const {
    return impl_->find(a, b, std::nullopt);
}

std::vector<ComponentRelation> Relationships::all_relations() const {
    return impl_->all();
}

RelationshipsBuilder::RelationshipsBuilder(Relationships& relationships)
    : relationships_(relationships) {}

void RelationshipsBuilder::add_boundary_relation(const ComponentID& boundary,
                                                 const ComponentID& incident) {
    // The builder writes straight into the shared Impl, so changes are visible at once through the
    // Relationships it was built on.
    relationships_.impl_->add(boundary, incident, RelationType::boundary);
}

void RelationshipsBuilder::add_internal_relation(const ComponentID& internal,
                                                 const ComponentID& embedding) {
    relationships_.impl_->add(internal, embedding, RelationType::internal);
}

void RelationshipsBuilder::add_item_in_collection(
    const ComponentID& item, const ComponentID& collection) {
    relationships_.impl_->add(item, collection, RelationType::item);
}

void RelationshipsBuilder::remove_relation(const uuid& a, const uuid& b) {
    relationships_.impl_->remove_between(a, b);
}

void RelationshipsBuilder::remove_component(const uuid& id) {
    relationships_.impl_->remove_component(id);
}

void RelationshipsBuilder::copy_relationships(const Relationships& other) {
    *relationships_.impl_ = *other.impl_;
}
} // namespace quarn
