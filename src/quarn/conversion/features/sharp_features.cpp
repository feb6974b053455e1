/*
 * Adds and removes sharp features on BRep and Section models. For a BRep, every surface edge
 * sharper than the threshold derived from the angle goes into one new line in a named collection.
 * Each line vertex sharper than the threshold that has no corner gets one, and the topology is
 * then rebuilt from unique vertices with regrouping. The returned mappings are edited afterwards
 * so that the sharp lines and corners appear mapped from nothing and are not listed as unchanged.
 * A Section only gets corners. Removal deletes the components of the named collections, rebuilds,
 * and throws when the rebuild invents a component of a refused type.
 */
#include <quarn/conversion/features/sharp_features.h>

#include <algorithm>
#include <array>
#include <optional>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <quarn/basic/logger.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/features/detail/feature_collections.h>
#include <quarn/conversion/features/detail/sharp_features_search.h>
#include <quarn/conversion/topology/model_builder_from_unique_vertices.h>
#include <quarn/model/mesh_unique_vertices.h>

namespace quarn {
namespace {
const ComponentType CORNER{"Corner"};
const ComponentType LINE{"Line"};

template <index_t dimension>
[[noreturn]] void throw_missing_unique_vertex(const Point<dimension>& point) {
    throw QuarnConversionModelException(
        point, ExceptionKind::INVALID_INPUT,
        "[add_sharp_features] Missing unique vertices on input model");
}

// When the type is absent, a reference to a static empty vector is returned, so callers can hold
// the result without copying and without a dangling reference.
const std::vector<uuid>& listed(const ComponentsPerType& lists,
                                const ComponentType& type) {
    static const std::vector<uuid> none;
    const auto it = lists.find(type);
    return it == lists.end() ? none : it->second;
}

// Keeps only the items of the requested type, in the order the model lists them.
std::vector<uuid> items_of(const Relationships& model, const uuid& collection,
                           const ComponentType& type) {
    std::vector<uuid> items;
    for (const auto& item : model.items(collection)) {
        if (item.type() == type) {
            items.push_back(item.id());
        }
    }
    return items;
}

// Throws `message` (invalid input) when the rebuilding added components
// of `type`.
template <typename Mappings>
void refuse_added(const Mappings& mappings, const ComponentType& type,
                  const char* message) {
    // An absent type and an empty list both pass.
    if (!listed(mappings.added_components, type).empty()) {
        throw QuarnConversionModelException({}, ExceptionKind::INVALID_INPUT,
                                            message);
    }
}

template <typename Model>
typename TypedModelMappings<Model>::type rebuild_topology(Model& model) {
    // Regrouping is on, so the rebuild splits and merges components around the new sharp lines and
    // corners.
    const ModelBuildTopologyParameters parameters{true};
    ModelBuilderFromUniqueVertices<Model> builder{model, parameters};
    return builder.update_model();
}

// Adds the sharp line through every sharp surface edge, in a new line
// collection, and returns that collection; returns nothing, with neither
// line nor collection left, when no edge is sharp.
std::optional<uuid>
add_sharp_line(BRep& model, BRepBuilder& builder,
               const std::vector<internal::SharpSurfaceEdges>& found) {
    // The collection and the line are created before it is known whether any edge is sharp; both
    // are removed at the end if the line got no edge.
    const auto collection = internal::add_named_collection<BRep>(
        builder, LINE, SHARP_COLLECTION_NAME);
    // A single line holds every sharp edge of every surface; the rebuild afterwards cuts it into
    // proper lines.
    const auto line = builder.add_line();
    internal::add_in_collection<BRep>(builder, LINE, {line}, collection);
    const auto line_component = model.line(line).component_id();
    {
        auto mesh = builder.line_mesh_builder(line);
        // Keyed by unique vertex, so edges from different surfaces that share a unique vertex
        // share one line vertex. For example, edge A-B on one surface and edge B-C on another give
        // three line vertices and two connected edges.
        absl::flat_hash_map<index_t, index_t> vertex_of;
        for (const auto& surface_edges : found) {
            const auto& surface = model.surface(surface_edges.surface);
            const auto& surface_mesh = surface.mesh();
            for (const auto& edge : surface_edges.edges) {
                const auto unique_vertices =
                    edge_unique_vertices(model, surface, edge);
                std::array<index_t, 2> ends;
                for (local_index_t end = 0; end < 2; ++end) {
                    const auto& point = surface_mesh.point(
                        surface_mesh.polygon_edge_vertex(edge, end));
                    const auto unique_vertex = unique_vertices[end];
                    if (unique_vertex == NO_ID) {
                        throw_missing_unique_vertex(point);
                    }
                    const auto it =
                        vertex_of.try_emplace(unique_vertex, NO_ID).first;
                    if (it->second == NO_ID) {
                        // Tying the new line vertex to the existing unique vertex is what lets the
                        // rebuild place the line among the surfaces it runs along.
                        it->second = mesh->create_point(point);
                        builder.set_unique_vertex({line_component, it->second},
                                                  unique_vertex);
                    }
                    ends[end] = it->second;
                }
                // Two ends on one place make no line edge: the edge of a
                // polygon repeating a unique vertex.
                if (ends[0] != ends[1]) {
                    mesh->create_edge(ends[0], ends[1]);
                }
            }
        }
    }
    // Reached with no edge when no edge was sharp or when every sharp edge had both ends on one
    // unique vertex.
    if (model.line(line).mesh().nb_edges() > 0) {
        return collection;
    }
    builder.remove_line(model.line(line));
    builder.remove_line_collection(model.line_collection(collection));
    return std::nullopt;
}

// Adds a corner at the unique vertex of every sharp line vertex that has
// none yet, in a new corner collection, and returns that collection;
// returns nothing, without collection, when no corner was added.
template <typename Model>
std::optional<uuid>
add_sharp_corners(Model& model, ModelBuilder<Model>& builder,
                  const std::vector<internal::SharpLineVertices>& found) {
    const auto collection = internal::add_named_collection<Model>(
        builder, CORNER, SHARP_COLLECTION_NAME);
    std::vector<uuid> corners;
    // The corner search follows the same pattern as add_sharp_line, but corners enter the
    // collection only at the end, so an empty result removes only the collection.
    for (const auto& line_vertices : found) {
        const auto& line = model.line(line_vertices.line);
        for (const auto vertex : line_vertices.vertices) {
            const auto& point = line.mesh().point(vertex);
            const auto unique_vertex =
                model.unique_vertex({line.component_id(), vertex});
            if (unique_vertex == NO_ID) {
                throw_missing_unique_vertex(point);
            }
            // Also skips the vertices met again: their corner is made.
            if (model.has_component_mesh_vertices(unique_vertex, CORNER)) {
                continue;
            }
            // Each sharp corner holds one mesh vertex, tied to the unique vertex of the line
            // vertex it sits on.
            const auto corner = builder.add_corner();
            const auto corner_vertex =
                builder.corner_mesh_builder(corner)->create_point(point);
            builder.set_unique_vertex(
                {model.corner(corner).component_id(), corner_vertex},
                unique_vertex);
            corners.push_back(corner);
        }
    }
    if (corners.empty()) {
        builder.remove_corner_collection(model.corner_collection(collection));
        return std::nullopt;
    }
    internal::add_in_collection<Model>(builder, CORNER, corners, collection);
    return collection;
}

void erase_component_output(ModelMapping<GenericMapping<uuid>>& components,
                            const ComponentType& type, const uuid& id) {
    // Guarded because at() on a type the mappings do not hold is not an option.
    if (components.has_mapping_type(type)) {
        components.at(type).erase_out(id);
    }
}

// Makes the corners of the collection mapped from nothing: they are new to
// the caller, whatever the rebuilding made of them.
template <typename Model, typename Mappings>
void unmap_corners(const Model& model, const std::vector<uuid>& corners,
                   Mappings& mappings) {
    for (const auto& id : corners) {
        const auto nb_vertices = model.corner(id).mesh().nb_vertices();
        for (index_t v = 0; v < nb_vertices; ++v) {
            // A corner's mesh elements are its vertices, so both mappings are erased with the same
            // vertex ids.
            mappings.mesh_vertices.corners.erase_out({id, v});
            mappings.mesh_elements.corners.erase_out({id, v});
        }
        erase_component_output(mappings.components, CORNER, id);
    }
}

// Makes the lines of the collection mapped from nothing.
void unmap_lines(const BRep& model, const std::vector<uuid>& lines,
                 BRepMappings& mappings) {
    for (const auto& id : lines) {
        const auto& mesh = model.line(id).mesh();
        for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
            mappings.mesh_vertices.lines.erase_out({id, v});
        }
        // For a line, elements are edges and are erased separately from vertices.
        for (index_t e = 0; e < mesh.nb_edges(); ++e) {
            mappings.mesh_elements.lines.erase_out({id, e});
        }
        erase_component_output(mappings.components, LINE, id);
    }
}

// Drops `ids` from the list of `type`: the caller never had them.
void unlist(ComponentsPerType& lists, const ComponentType& type,
            const std::vector<uuid>& ids) {
    const auto it = lists.find(type);
    if (it == lists.end() || ids.empty()) {
        return;
    }
    // The hash set makes each membership test constant time, and remove_if with erase keeps the
    // remaining ids in their order.
    const absl::flat_hash_set<uuid> dropped(ids.begin(), ids.end());
    auto& list = it->second;
    list.erase(std::remove_if(
                   list.begin(), list.end(),
                   [&dropped](const uuid& id) { return dropped.contains(id); }),
               list.end());
}

// The sharp corners of the collection after the rebuilding: unmapped,
// unlisted from the unchanged corners.
template <typename Model, typename Mappings>
void hand_over_corners(const Model& model, const uuid& collection,
                       Mappings& mappings) {
    // The items are read after the rebuild because the collection may by then also hold corners
    // the rebuild added.
    const auto corners = items_of(model, collection, CORNER);
    unmap_corners(model, corners, mappings);
    unlist(mappings.unchanged_components, CORNER, corners);
}
} // namespace

BRepMappings add_sharp_features(BRep& model, double angle) {
    const auto threshold =
        internal::sharpness_threshold(angle, "add_sharp_features");
    BRepBuilder builder{model};
    // The line is added first, so the corner search runs on a model that already holds the sharp
    // line.
    const auto line_collection = add_sharp_line(
        model, builder, internal::find_sharp_surface_edges(model, threshold));
    auto corner_collection = add_sharp_corners(
        model, builder, internal::find_sharp_line_vertices(model, threshold));
    // Only the rebuild turns the single sharp line and the loose corners into a consistent
    // topology, so the mapping edits below must come after it.
    auto mappings = rebuild_topology(model);
    // With regrouping, the rebuild should only split the registered sharp line; any other added
    // line means the sharp edges were not captured as expected.
    if (!listed(mappings.added_components, LINE).empty()) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::BROKEN_EXPECTATION,
            "[add_sharp_features] Error while building sharp features. "
            "Creation of model from unique vertices should not add lines not "
            "registered as sharp feature lines");
    }
    if (line_collection) {
        // The collection is read again because, after the rebuild, it holds the lines that the
        // single sharp line became.
        const auto lines = items_of(model, *line_collection, LINE);
        unmap_lines(model, lines, mappings);
        unlist(mappings.unchanged_components, LINE, lines);
    }
    // The corners the rebuilding added join the sharp ones; they have no
    // mapping entry to drop.
    const auto& added_corners = listed(mappings.added_components, CORNER);
    if (!added_corners.empty()) {
        if (!corner_collection) {
            // Needed when add_sharp_corners found no corner to add but the rebuild still added
            // some.
            corner_collection = internal::add_named_collection<BRep>(
                builder, CORNER, SHARP_COLLECTION_NAME);
        }
        internal::add_in_collection<BRep>(builder, CORNER, added_corners,
                                          *corner_collection);
    }
    if (corner_collection) {
        hand_over_corners(model, *corner_collection, mappings);
    }
    return mappings;
}

// A Section gets sharp corners only, and unlike the BRep case, both added corners and added lines
// are refused.
SectionMappings add_sharp_features(Section& model, double angle) {
    const auto threshold =
        internal::sharpness_threshold(angle, "add_sharp_features");
    SectionBuilder builder{model};
    const auto corner_collection = add_sharp_corners(
        model, builder, internal::find_sharp_line_vertices(model, threshold));
    auto mappings = rebuild_topology(model);
    refuse_added(mappings, CORNER,
                 "[add_sharp_features] Conversion from unique vertices should "
                 "not add corner not registered as sharp feature");
    refuse_added(mappings, LINE,
                 "[add_sharp_features] Conversion from unique vertices should "
                 "not add line not registered as sharp feature");
    if (corner_collection) {
        hand_over_corners(model, *corner_collection, mappings);
    }
    return mappings;
}

BRepMappings remove_sharp_features(BRep& model) {
    BRepBuilder builder{model};
    const auto removed = internal::remove_named_collections<BRep>(
        model, builder, SHARP_COLLECTION_NAME, {CORNER, LINE});
    auto mappings = rebuild_topology(model);
    const auto& added_corners = listed(mappings.added_components, CORNER);
    // Every unexpected corner is logged with its position before refuse_added throws, so the log
    // shows all of them, not just the first.
    for (const auto& id : added_corners) {
        const auto& mesh = model.corner(id).mesh();
        Logger::log_debug(
            "[remove_sharp_features] Corner ", id.string(), " at position [",
            mesh.nb_vertices() > 0 ? mesh.point(0).string() : std::string{},
            "] should not have been added to the model when removing sharp "
            "features");
    }
    refuse_added(mappings, CORNER,
                 "[remove_sharp_features] Conversion from unique vertices "
                 "after removing sharp features should not add corners "
                 "unmapped to previous ones");
    refuse_added(mappings, LINE,
                 "[remove_sharp_features] Conversion from unique vertices "
                 "after removing sharp features should not add lines unmapped "
                 "to previous ones");
    // Appended after the rebuild, which only sees the model as it was after the collections were
    // removed.
    internal::append_components(mappings.removed_components, removed);
    return mappings;
}

SectionMappings remove_sharp_features(Section& model) {
    SectionBuilder builder{model};
    // Only corner collections are removed from a Section, matching what add_sharp_features adds to
    // it; unlike the BRep case, nothing the rebuild adds is refused.
    const auto removed = internal::remove_named_collections<Section>(
        model, builder, SHARP_COLLECTION_NAME, {CORNER});
    auto mappings = rebuild_topology(model);
    internal::append_components(mappings.removed_components, removed);
    return mappings;
}
} // namespace quarn
