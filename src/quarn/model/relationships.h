#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <quarn/basic/component_id.h>
#include <quarn/basic/index.h>
#include <quarn/model/model_export.h>

namespace quarn {
// Kind of a relation between two components.
enum class RelationType : std::uint8_t {
    // The first component bounds the second (corner of a line, line of a
    // surface, surface of a block).
    boundary = 0,
    // The first component lies inside the second without bounding it.
    internal = 1,
    // The first component is an item of the second, a collection or a
    // model boundary.
    item = 2,
};

// One relation of a model: `from` bounds `to`, is internal to it or is one
// of its items, as `type` says.
struct ComponentRelation {
    ComponentID from;
    ComponentID to;
    RelationType type;
};

// The relations between the components of a model. Every range lists the
// relations of a component in the order they were created; removing a
// relation keeps the order of the others.
class QUARN_MODEL_API Relationships {
public:
    Relationships();
    ~Relationships();
    Relationships(Relationships&&) noexcept;
    Relationships& operator=(Relationships&&) noexcept;

    // Returns the number of relations `id` takes part in.
    index_t nb_relations(const uuid& id) const;

    // Returns the components related to `id` by any relation, in creation
    // order of the relations.
    std::vector<ComponentID> relations(const uuid& id) const;

    // Returns the components bounding `id`.
    std::vector<ComponentID> boundaries(const uuid& id) const;
    index_t nb_boundaries(const uuid& id) const;

    // Returns the components `id` bounds.
    std::vector<ComponentID> incidences(const uuid& id) const;
    index_t nb_incidences(const uuid& id) const;

    // Returns the components internal to `id`.
    std::vector<ComponentID> internals(const uuid& id) const;
    index_t nb_internals(const uuid& id) const;

    // Returns the components `id` is internal to.
    std::vector<ComponentID> embeddings(const uuid& id) const;
    index_t nb_embeddings(const uuid& id) const;

    // Returns the items of the collection or model boundary `id`.
    std::vector<ComponentID> items(const uuid& id) const;
    index_t nb_items(const uuid& id) const;

    // Returns the collections and model boundaries `id` is an item of.
    std::vector<ComponentID> collections(const uuid& id) const;
    index_t nb_collections(const uuid& id) const;

    // Tells whether `boundary` bounds `incident`.
    bool is_boundary(const uuid& boundary, const uuid& incident) const;

    // Tells whether `internal` is internal to `embedding`.
    bool is_internal(const uuid& internal, const uuid& embedding) const;

    // Tells whether `item` is an item of `collection`.
    bool is_item(const uuid& item, const uuid& collection) const;

    // Returns the index of the first relation between the two components,
    // in either direction; empty when they are not related. Indices are
    // stable until the relation is removed.
    std::optional<index_t> relation_index(const uuid& a, const uuid& b) const;

    // Returns every relation of the model in creation order; removed ones
    // leave no gap.
    std::vector<ComponentRelation> all_relations() const;

private:
    friend class RelationshipsBuilder;

    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Edits the Relationships of a model; reached through the model builders.
class QUARN_MODEL_API RelationshipsBuilder {
public:
    explicit RelationshipsBuilder(Relationships& relationships);

    // Records that `boundary` bounds `incident`; does nothing when that
    // relation exists.
    void add_boundary_relation(const ComponentID& boundary,
                               const ComponentID& incident);

    // Records that `internal` lies inside `embedding`; does nothing when
    // that relation exists.
    void add_internal_relation(const ComponentID& internal,
                               const ComponentID& embedding);

    // Records that `item` belongs to `collection`; does nothing when that
    // relation exists.
    void add_item_in_collection(const ComponentID& item,
                                const ComponentID& collection);

    // Removes every relation between the two components, whatever its
    // kind and direction.
    void remove_relation(const uuid& a, const uuid& b);

    // Removes every relation `id` takes part in.
    void remove_component(const uuid& id);

    // Replaces the content by a copy of `other`.
    void copy_relationships(const Relationships& other);

private:
    Relationships& relationships_;
};
} // namespace quarn
