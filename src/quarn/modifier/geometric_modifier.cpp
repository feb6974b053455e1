/*
 * Splits an edge or a polygon of a Section or BRep at a point in every component that shares it,
 * matching elements across components through their unique vertices. Each public method forwards
 * to Impl. Impl checks that the element is still active, reads its unique vertices and collects
 * the matching line, surface and block elements. It then creates one unique vertex and, per
 * component, adds an interpolated mesh vertex registered on it before splitting. Impl lazily
 * creates one mesh builder and one mesh modifier per touched component and reuses them across
 * splits, until clean() collects every modifier's tables and drops them all.
 */
#include <quarn/modifier/geometric_modifier.h>

#include <algorithm>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/component_mesh_elements.h>
#include <quarn/model/mesh_unique_vertices.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>
#include <quarn/modifier/detail/interpolated_vertex.h>

namespace {
using quarn::index_t;

// Orders a pair so that the same unordered edge compares equal either way; for example, {5, 2}
// becomes {2, 5}.
std::array<index_t, 2> sorted_pair(std::array<index_t, 2> pair) {
    if (pair[1] < pair[0]) {
        std::swap(pair[0], pair[1]);
    }
    return pair;
}

// The distinct unordered vertex pairs of `pairs`, in first-seen order.
std::vector<std::array<index_t, 2>>
distinct_pairs(const std::vector<std::array<index_t, 2>>& pairs) {
    std::vector<std::array<index_t, 2>> result;
    // Each input pair is compared against every pair kept so far, and the first orientation seen
    // is the one kept. For example, {{4, 9}, {9, 4}, {4, 7}} gives {{4, 9}, {4, 7}}.
    for (const auto& pair : pairs) {
        if (std::none_of(result.begin(), result.end(),
                         [&pair](const std::array<index_t, 2>& seen) {
                             return sorted_pair(seen) == sorted_pair(pair);
                         })) {
            result.push_back(pair);
        }
    }
    return result;
}
} // namespace

namespace quarn {
template <typename Model>
class GeometricModifier<Model>::Impl {
    // HAS_BLOCKS is true only for BRep. The block branches below sit under if constexpr on it, so
    // the Section instantiation never compiles them.
    static constexpr auto dimension = Model::dim;
    static constexpr bool HAS_BLOCKS = std::is_same_v<Model, BRep>;

    // Each entry owns a component's mesh builder and the modifier that works through it. The
    // builder is declared first, so it is destroyed after the modifier that refers to it.
    struct LineEntry {
        std::unique_ptr<EdgedCurveBuilder<dimension>> builder;
        std::unique_ptr<GraphModifier> modifier;
    };
    struct SurfaceEntry {
        std::unique_ptr<SurfaceMeshBuilder<dimension>> builder;
        std::unique_ptr<SurfaceMeshModifier<dimension>> modifier;
    };
    struct BlockEntry {
        std::unique_ptr<SolidMeshBuilder<3>> builder;
        std::unique_ptr<SolidMeshModifier<3>> modifier;
    };

public:
    Impl(Model& model, Builder& builder) : model_(model), builder_(builder) {}

    // An edge replaced by an earlier split is refused before anything changes. is_edge_active also
    // checks the index, so a bad index throws the mesh exception first.
    SplitInfo split_line_edge(const Line<dimension>& line, index_t edge,
                              const Point<dimension>& point) {
        if (!is_edge_active(line, edge)) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[GeometricModifier::split_edge] Edge ", edge,
                       " of Line ", line.id(),
                       " was replaced by an earlier split"));
        }
        // Only the edge's two unique vertices are passed on, so edges in other components are
        // found through the same unique pair.
        return split_unique_edge(edge_unique_vertices(model_, line, edge),
                                 point);
    }

    SplitInfo split_surface_edge(const Surface<dimension>& surface,
                                 const PolygonEdge& polygon_edge,
                                 const Point<dimension>& point) {
        // The polygon owning the edge must still be active. Its messages carry the public name
        // split_edge.
        check_polygon_active(surface, polygon_edge.polygon_id,
                             "GeometricModifier::split_edge");
        return split_unique_edge(
            edge_unique_vertices(model_, surface, polygon_edge), point);
    }

    // Every check runs before the unique vertex is created, so a refused split leaves the model as
    // it was.
    SplitInfo split_polygon(const Surface<dimension>& surface, index_t polygon,
                            const Point<dimension>& point) {
        check_polygon_active(surface, polygon,
                             "GeometricModifier::split_triangle");
        // The polygon's cycle of unique vertices identifies the same face in other surfaces and
        // among block facets.
        const auto cycle = polygon_unique_vertices(model_, surface, polygon);
        check_unique_vertices(cycle, "GeometricModifier::split_triangle");
        const auto elements = component_mesh_polygons(model_, cycle);
        SplitInfo info;
        info.unique_vertex = builder_.create_unique_vertex();
        // Within one surface, all active polygons on the cycle share one new mesh vertex. It is
        // created at the first active polygon and interpolated from that polygon's vertices. A
        // surface with no active candidate gets no vertex and no entry in info.surfaces, although
        // its entry is still created.
        for (const auto& [id, polygons] : elements.surface_polygons) {
            const auto& component = model_.surface(id);
            auto& entry = surface_entry(id);
            index_t vertex = NO_ID;
            for (const auto candidate : polygons) {
                if (!entry.modifier->is_polygon_active(candidate)) {
                    continue;
                }
                if (vertex == NO_ID) {
                    vertex =
                        new_vertex(component, *entry.builder,
                                   component.mesh().polygon_vertices(candidate),
                                   point, info.unique_vertex);
                }
                info.surfaces[id].push_back(
                    entry.modifier->split_polygon(candidate, vertex));
            }
        }
        if constexpr (HAS_BLOCKS) {
            for (const auto& [id, facets] : elements.block_facets) {
                const auto& component = model_.block(id);
                const auto& mesh = component.mesh();
                auto& entry = block_entry(id);
                for (const auto& facet : facets) {
                    if (!entry.modifier->is_polyhedron_active(
                            facet.polyhedron_id)) {
                        continue;
                    }
                    // The facet's vertices serve twice: to interpolate the new vertex and to tell
                    // the modifier which facet to split.
                    const auto vertices = mesh.polyhedron_facet_vertices(facet);
                    const auto vertex =
                        new_vertex(component, *entry.builder, vertices, point,
                                   info.unique_vertex);
                    info.blocks[id].push_back(entry.modifier->split_facet(
                        absl::Span<const index_t>{vertices.data(),
                                                  vertices.size()},
                        vertex));
                    // One vertex per block: the split reached every active
                    // polyhedron on this facet.
                    break;
                }
            }
        }
        return info;
    }

    // check_polygon throws on a bad index first. A surface with no entry has not been split since
    // construction or since the last clean(), so all its polygons count as active.
    bool is_polygon_active(const Surface<dimension>& surface,
                           index_t polygon) const {
        surface.mesh().check_polygon(polygon,
                                     "GeometricModifier::is_triangle_active");
        const auto it = surfaces_.find(surface.id());
        return it == surfaces_.end() ||
               it->second.modifier->is_polygon_active(polygon);
    }

    // Same rule as for polygons: a line with no entry has all its edges active.
    bool is_edge_active(const Line<dimension>& line, index_t edge) const {
        line.mesh().check_edge(edge, "GeometricModifier::is_edge_active");
        const auto it = lines_.find(line.id());
        return it == lines_.end() || it->second.modifier->is_edge_active(edge);
    }

    // Tables go into the mappings in entry order, so components appear in the order they were
    // first touched. Clearing the entries afterwards makes the next split build fresh builders and
    // modifiers on the cleaned meshes, where every element counts as active again.
    CleanMappings clean() {
        CleanMappings mappings;
        for (auto& [id, entry] : lines_) {
            auto tables = entry.modifier->clean();
            mappings.vertices.lines.emplace(id, std::move(tables.vertices));
            mappings.elements.lines.emplace(id, std::move(tables.edges));
        }
        for (auto& [id, entry] : surfaces_) {
            auto tables = entry.modifier->clean();
            mappings.vertices.surfaces.emplace(id, std::move(tables.vertices));
            mappings.elements.surfaces.emplace(id, std::move(tables.polygons));
        }
        for (auto& [id, entry] : blocks_) {
            auto tables = entry.modifier->clean();
            mappings.vertices.blocks.emplace(id, std::move(tables.vertices));
            mappings.elements.blocks.emplace(id, std::move(tables.polyhedra));
        }
        lines_.clear();
        surfaces_.clear();
        blocks_.clear();
        return mappings;
    }

private:
    void check_polygon_active(const Surface<dimension>& surface,
                              index_t polygon, const char* operation) const {
        if (!is_polygon_active(surface, polygon)) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[", operation, "] Polygon ", polygon, " of Surface ",
                       surface.id(), " was replaced by an earlier split"));
        }
    }

    // Any NO_ID among the element's unique vertices is refused, because a vertex with no unique
    // vertex cannot be matched in other components.
    static void check_unique_vertices(const std::vector<index_t>& vertices,
                                      const char* operation) {
        if (std::find(vertices.begin(), vertices.end(), NO_ID) !=
            vertices.end()) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[", operation,
                       "] A vertex of the element has no unique vertex"));
        }
    }

    // The checks run first, then one unique vertex is created for the whole split. Each component
    // below adds its own mesh vertex registered on it.
    SplitInfo split_unique_edge(const std::array<index_t, 2>& unique_vertices,
                                const Point<dimension>& point) {
        check_unique_vertices({unique_vertices[0], unique_vertices[1]},
                              "GeometricModifier::split_edge");
        // Gathers, per component uuid, the elements found on this unique pair, grouped as line
        // edges, surface polygon edges and block edges.
        const auto elements = component_mesh_edges(model_, unique_vertices);
        SplitInfo info;
        info.unique_vertex = builder_.create_unique_vertex();
        for (const auto& [id, edges] : elements.line_edges) {
            const auto& line = model_.line(id);
            auto& entry = line_entry(id);
            // In a line, active edges with the same unordered vertex pair share one new vertex:
            // the first edge creates it and later edges reuse it by its position in
            // vertices_of_pair. Every active edge is still split on its own. For example, edges 3
            // = {2, 5} and 7 = {5, 2} give one vertex and two splits.
            std::vector<std::array<index_t, 2>> pairs;
            std::vector<index_t> vertices_of_pair;
            for (const auto edge : edges) {
                if (!entry.modifier->is_edge_active(edge)) {
                    continue;
                }
                const auto pair = line.mesh().edge_vertices(edge);
                const auto found = std::find_if(
                    pairs.begin(), pairs.end(),
                    [&pair](const std::array<index_t, 2>& seen) {
                        return sorted_pair(seen) == sorted_pair(pair);
                    });
                index_t vertex;
                if (found == pairs.end()) {
                    vertex = new_vertex(line, *entry.builder, pair, point,
                                        info.unique_vertex);
                    pairs.push_back(pair);
                    vertices_of_pair.push_back(vertex);
                } else {
                    vertex = vertices_of_pair[found - pairs.begin()];
                }
                info.lines[id].push_back(
                    entry.modifier->split_edge(edge, vertex));
            }
        }
        for (const auto& [id, polygon_edges] : elements.surface_edges) {
            const auto& surface = model_.surface(id);
            auto& entry = surface_entry(id);
            // Both polygons along an edge report it, in opposite orientations. distinct_pairs
            // folds these into one pair, so the surface gets one vertex and one split_edge call
            // per distinct pair, and that call is given the pair rather than a polygon edge. Edges
            // seen only on inactive polygons are dropped.
            std::vector<std::array<index_t, 2>> pairs;
            for (const auto& edge : polygon_edges) {
                if (entry.modifier->is_polygon_active(edge.polygon_id)) {
                    pairs.push_back(surface.mesh().polygon_edge_vertices(edge));
                }
            }
            for (const auto& pair : distinct_pairs(pairs)) {
                const auto vertex = new_vertex(surface, *entry.builder, pair,
                                               point, info.unique_vertex);
                info.surfaces[id].push_back(
                    entry.modifier->split_edge(pair, vertex));
            }
        }
        if constexpr (HAS_BLOCKS) {
            for (const auto& [id, edges] : elements.block_edges) {
                const auto& block = model_.block(id);
                auto& entry = block_entry(id);
                // Block edges carry no activity flag of their own, so a pair is split only while
                // some active polyhedron still holds both of its vertices.
                for (const auto& pair : distinct_pairs(edges)) {
                    if (!has_active_polyhedron(block.mesh(), *entry.modifier,
                                               pair)) {
                        continue;
                    }
                    const auto vertex = new_vertex(block, *entry.builder, pair,
                                                   point, info.unique_vertex);
                    info.blocks[id].push_back(
                        entry.modifier->split_edge(pair, vertex));
                }
            }
        }
        return info;
    }

    // Looks through the polyhedra around pair[0] for an active one that also contains pair[1]; the
    // first match ends the search.
    static bool has_active_polyhedron(const SolidMesh<3>& mesh,
                                      const SolidMeshModifier<3>& modifier,
                                      const std::array<index_t, 2>& pair) {
        for (const auto& around : mesh.polyhedra_around_vertex(pair[0])) {
            if (modifier.is_polyhedron_active(around.polyhedron_id) &&
                mesh.vertex_in_polyhedron(around.polyhedron_id, pair[1])) {
                return true;
            }
        }
        return false;
    }

    // Adds a vertex at `point` to `component`'s mesh, interpolated from the
    // element of `vertices`, registered on `unique_vertex`.
    template <typename Component, typename MeshBuilder, typename Vertices>
    index_t new_vertex(const Component& component, MeshBuilder& builder,
                       const Vertices& vertices, const Point<dimension>& point,
                       index_t unique_vertex) {
        // The point and its attributes are created first. Registering the new vertex on the
        // split's unique vertex is what ties together the new mesh vertices of all components.
        const auto vertex = detail::create_interpolated_vertex(
            component.mesh(), builder, vertices, point);
        builder_.set_unique_vertex({component.component_id(), vertex},
                                   unique_vertex);
        return vertex;
    }

    // try_emplace makes an empty entry on first use. The builder must be set before the modifier,
    // because the modifier is built on *builder. Later calls return the same entry until clean().
    LineEntry& line_entry(const uuid& id) {
        auto [it, inserted] = lines_.try_emplace(id);
        if (inserted) {
            it->second.builder = builder_.line_mesh_builder(id);
            it->second.modifier = std::make_unique<GraphModifier>(
                model_.line(id).mesh(), *it->second.builder);
        }
        return it->second;
    }

    // Same lazy setup as line_entry, for surfaces.
    SurfaceEntry& surface_entry(const uuid& id) {
        auto [it, inserted] = surfaces_.try_emplace(id);
        if (inserted) {
            it->second.builder = builder_.surface_mesh_builder(id);
            it->second.modifier =
                std::make_unique<SurfaceMeshModifier<dimension>>(
                    model_.surface(id).mesh(), *it->second.builder);
        }
        return it->second;
    }

    // For a Section, try_emplace would still insert an entry and leave it without a builder or
    // modifier. This method is only called from branches under HAS_BLOCKS.
    BlockEntry& block_entry(const uuid& id) {
        auto [it, inserted] = blocks_.try_emplace(id);
        if constexpr (HAS_BLOCKS) {
            if (inserted) {
                it->second.builder = builder_.block_mesh_builder(id);
                it->second.modifier = std::make_unique<SolidMeshModifier<3>>(
                    model_.block(id).mesh(), *it->second.builder);
            }
        }
        return it->second;
    }

    Model& model_;
    Builder& builder_;
    // Keyed by component uuid. Insertion order fixes the order of the tables that clean() returns.
    LinkedHashMap<uuid, LineEntry> lines_;
    LinkedHashMap<uuid, SurfaceEntry> surfaces_;
    LinkedHashMap<uuid, BlockEntry> blocks_;
};

// Impl keeps references to the model and the builder, which must outlive the modifier.
template <typename Model>
GeometricModifier<Model>::GeometricModifier(Model& model, Builder& builder)
    : impl_(std::make_unique<Impl>(model, builder)) {}

// Defined here, where Impl is complete, as std::unique_ptr<Impl> requires in order to delete it.
template <typename Model>
GeometricModifier<Model>::~GeometricModifier() = default;

template <typename Model>
typename GeometricModifier<Model>::SplitInfo
GeometricModifier<Model>::split_edge(const Line<dim>& line, index_t edge,
                                     const Point<dim>& point) {
    return impl_->split_line_edge(line, edge, point);
}

template <typename Model>
typename GeometricModifier<Model>::SplitInfo
GeometricModifier<Model>::split_edge(const Surface<dim>& surface,
                                     const PolygonEdge& polygon_edge,
                                     const Point<dim>& point) {
    return impl_->split_surface_edge(surface, polygon_edge, point);
}

template <typename Model>
typename GeometricModifier<Model>::SplitInfo
GeometricModifier<Model>::split_triangle(const Surface<dim>& surface,
                                         index_t polygon,
                                         const Point<dim>& point) {
    // The public triangle name forwards to the general polygon split.
    return impl_->split_polygon(surface, polygon, point);
}

template <typename Model>
bool GeometricModifier<Model>::is_triangle_active(const Surface<dim>& surface,
                                                  index_t polygon) const {
    return impl_->is_polygon_active(surface, polygon);
}

template <typename Model>
bool GeometricModifier<Model>::is_edge_active(const Line<dim>& line,
                                              index_t edge) const {
    return impl_->is_edge_active(line, edge);
}

template <typename Model>
typename GeometricModifier<Model>::CleanMappings
GeometricModifier<Model>::clean() {
    return impl_->clean();
}

// Only these two instantiations are compiled here; the template's definitions live in this file,
// so other Model types have none to link against.
template class GeometricModifier<Section>;
template class GeometricModifier<BRep>;
} // namespace quarn
