/*
 * Carries the element mapping, vertex mapping and mesh attributes from an initial BRep over to one
 * rebuilt from a solid mesh. transfer_to_rebuilt_brep composes the initial-to-solid element lists
 * with the solid-to-new mappings and derives the component mapping. It then hands the work to a
 * RebuiltBRepTransfer, which handles corners, lines, surfaces and blocks in turn. The three Kind
 * structs supply what differs per component type, so transfer_component and interpolate are
 * written once. New vertices are tied to initial ones through unique vertices, and a new vertex
 * whose unique vertex has no initial counterpart is a split vertex. Split vertices get
 * interpolated values only after all imports and vertex mappings of their component are done.
 */
#include <quarn/conversion/from_elements/detail/brep_rebuild_transfer.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/blocks/model_component_mapping.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/from_elements/detail/rebuild_solid_elements.h>
#include <quarn/geometry/barycentric_coordinates.h>
#include <quarn/geometry/distance.h>
#include <quarn/geometry/epsilon.h>
#include <quarn/mesh/attribute_linear_interpolation.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/edged_curve.h>
#include <quarn/mesh/point_set.h>
#include <quarn/mesh/solid_mesh.h>
#include <quarn/mesh/surface_mesh.h>
#include <quarn/model/brep.h>
#include <quarn/model/convert_brep_into_solid.h>

namespace quarn {
namespace detail {
namespace {
using ElementVertices = absl::InlinedVector<index_t, 8>;

// Barycentric weights in an initial polygon: those of the fan triangle
// from its first vertex that holds the point best (all of them for a
// triangle).
std::vector<double> polygon_weights(const std::vector<Point<3>>& corners,
                                    const Point<3>& point) {
    // Vertices outside the chosen fan triangle keep weight zero.
    std::vector<double> weights(corners.size(), 0.);
    // Starts below any barycentric minimum so that the first fan triangle is always taken.
    double best = -1e300;
    for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
        const auto fan = safe_triangle_barycentric_coordinates(
            point, Triangle<3>{corners[0], corners[k], corners[k + 1]});
        // The fan triangle whose smallest weight is largest holds the point best, because a point
        // inside a triangle has no negative weight. For example, take the unit square
        // (0,0),(1,0),(1,1),(0,1) and the point (0.75,0.25). Triangle 0-1-2 gives {0.25,0.5,0.25}
        // with a minimum of 0.25. Triangle 0-2-3 gives {0.75,0.75,-0.5} with a minimum of -0.5.
        // The result is therefore {0.25,0.5,0.25,0}.
        const auto lowest = std::min({fan[0], fan[1], fan[2]});
        if (lowest > best) {
            best = lowest;
            // The reset is needed because an earlier, worse triangle may have written weights at
            // indices the new one does not cover.
            std::fill(weights.begin(), weights.end(), 0.);
            weights[0] = fan[0];
            weights[k] = fan[1];
            weights[k + 1] = fan[2];
        }
    }
    return weights;
}

// Barycentric weights in an initial tetrahedron; another polyhedron gives
// all the weight to its vertex nearest to the point (block splits only
// happen in tetrahedra).
std::vector<double> polyhedron_weights(const std::vector<Point<3>>& corners,
                                       const Point<3>& point) {
    // Only a four-corner polyhedron gets true barycentric weights.
    if (corners.size() == 4) {
        const auto weights = safe_tetrahedron_barycentric_coordinates(
            point, Tetrahedron{corners[0], corners[1], corners[2], corners[3]});
        return std::vector<double>(weights.begin(), weights.end());
    }
    std::vector<double> weights(corners.size(), 0.);
    std::size_t nearest = 0;
    // The strict comparison keeps the lowest index among equally near corners.
    for (std::size_t k = 1; k < corners.size(); ++k) {
        if (point_point_distance(point, corners[k]) <
            point_point_distance(point, corners[nearest])) {
            nearest = k;
        }
    }
    weights[nearest] = 1.;
    return weights;
}

// What differs between line edges, surface polygons and block polyhedra.
struct LineKind {
    using Component = Line<3>;
    using Mesh = EdgedCurve<3>;
    // Prefix of the error message that interpolate throws when a split vertex cannot be
    // interpolated in a line.
    static constexpr const char* SPLIT_OPERATION =
        "[transfer_attributes_on_line_split_vertices]";

    static ComponentRange<Component> components(const BRep& model) {
        return model.lines();
    }
    static const Component& component(const BRep& model, const uuid& id) {
        return model.line(id);
    }
    static index_t nb_elements(const Mesh& mesh) { return mesh.nb_edges(); }
    // Ends are returned in edge order, which is the order line_split_weights expects for its two
    // ends.
    static ElementVertices vertices(const Mesh& mesh, index_t edge) {
        const auto& ends = mesh.edge_vertices(edge);
        return {ends[0], ends[1]};
    }
    // Serves both as the import source (initial mesh) and as the import target (new mesh) in
    // transfer_component.
    static AttributeManager& element_attributes(const Mesh& mesh) {
        return mesh.edge_attribute_manager();
    }
    static std::vector<double> weights(const std::vector<Point<3>>& corners,
                                       const Point<3>& point) {
        return line_split_weights(corners, point);
    }
};

struct SurfaceKind {
    using Component = Surface<3>;
    using Mesh = SurfaceMesh<3>;
    static constexpr const char* SPLIT_OPERATION =
        "[transfer_attributes_on_surface_split_vertices]";

    static ComponentRange<Component> components(const BRep& model) {
        return model.surfaces();
    }
    static const Component& component(const BRep& model, const uuid& id) {
        return model.surface(id);
    }
    static index_t nb_elements(const Mesh& mesh) { return mesh.nb_polygons(); }
    static ElementVertices vertices(const Mesh& mesh, index_t polygon) {
        const auto vertices = mesh.polygon_vertices(polygon);
        return ElementVertices(vertices.begin(), vertices.end());
    }
    static AttributeManager& element_attributes(const Mesh& mesh) {
        return mesh.polygon_attribute_manager();
    }
    static std::vector<double> weights(const std::vector<Point<3>>& corners,
                                       const Point<3>& point) {
        return polygon_weights(corners, point);
    }
};

struct BlockKind {
    using Component = Block<3>;
    using Mesh = SolidMesh<3>;
    static constexpr const char* SPLIT_OPERATION =
        "[transfer_attributes_on_block_split_vertices]";

    static ComponentRange<Component> components(const BRep& model) {
        return model.blocks();
    }
    static const Component& component(const BRep& model, const uuid& id) {
        return model.block(id);
    }
    static index_t nb_elements(const Mesh& mesh) { return mesh.nb_polyhedra(); }
    static ElementVertices vertices(const Mesh& mesh, index_t polyhedron) {
        const auto vertices = mesh.polyhedron_vertices(polyhedron);
        return ElementVertices(vertices.begin(), vertices.end());
    }
    static AttributeManager& element_attributes(const Mesh& mesh) {
        return mesh.polyhedron_attribute_manager();
    }
    static std::vector<double> weights(const std::vector<Point<3>>& corners,
                                       const Point<3>& point) {
        return polyhedron_weights(corners, point);
    }
};

// Maps every composed pair: initial element to solid element to new
// element.
template <typename Middle>
void compose(const GenericMapping<MeshElement, Middle>& first,
             const GenericMapping<Middle, MeshElement>& second,
             GenericMapping<MeshElement>& composed) {
    // An initial element whose middle element has no output in `second` simply gets no composed
    // pair.
    for (const auto& [initial, middles] : first.in2out_map()) {
        for (const auto middle : middles) {
            if (!second.has_mapping_input(middle)) {
                continue;
            }
            for (const auto& element : second.in2out(middle)) {
                composed.map(initial, element);
            }
        }
    }
}

// Lets callers skip imports and interpolation when a manager holds no attribute at all.
bool has_attributes(const AttributeManager& manager) {
    return !manager.attribute_names().empty();
}

class RebuiltBRepTransfer {
public:
    RebuiltBRepTransfer(const BRep& initial, const BRep& rebuilt,
                        const RebuildSolidElements& elements,
                        const GenericMapping<index_t>& built_vertices)
        : initial_(initial), rebuilt_(rebuilt),
          initial_of_new_(rebuilt.nb_unique_vertices(), NO_ID) {
        // A new unique vertex made by a split has no solid vertex: it
        // keeps NO_ID.
        for (const auto& [solid_vertex, outputs] :
             built_vertices.in2out_map()) {
            // Each new unique vertex built from a solid vertex takes that solid vertex's initial
            // unique vertex. Solid vertex copies made by a cut carry their original's unique
            // vertex, so they lead back to the same initial vertex.
            for (const auto output : outputs) {
                initial_of_new_[output] =
                    elements.unique_vertices[solid_vertex];
            }
        }
    }

    // A corner mesh is handled as a single vertex, element 0. Every initial corner vertex mapped
    // onto it is recorded in the vertex mapping, and that vertex's attributes are imported.
    void transfer_corners(const GenericMapping<MeshElement>& elements,
                          GenericMapping<MeshVertex>& vertices) const {
        for (const auto& corner : rebuilt_.corners()) {
            if (!elements.has_mapping_output({corner.id(), 0})) {
                continue;
            }
            auto& target = corner.mesh().vertex_attribute_manager();
            for (const auto& from : elements.out2in({corner.id(), 0})) {
                vertices.map({from.component_id, from.element},
                             {corner.id(), 0});
                const auto& source = initial_.corner(from.component_id)
                                         .mesh()
                                         .vertex_attribute_manager();
                if (has_attributes(source)) {
                    // The table is sized to the target with NO_ID everywhere except entry 0, so
                    // the import only addresses the corner's vertex 0.
                    std::vector<index_t> source_of_target(target.nb_elements(),
                                                          NO_ID);
                    source_of_target[0] = from.element;
                    target.import(source,
                                  absl::Span<const index_t>{source_of_target});
                }
            }
        }
    }

    // Maps the vertices of every new component of the kind to the initial
    // vertices at their place in the initial element each new element
    // comes from, imports the attributes and interpolates those of the
    // split vertices.
    template <typename Kind>
    void transfer(const GenericMapping<MeshElement>& elements,
                  GenericMapping<MeshVertex>& vertices) {
        for (const auto& component : Kind::components(rebuilt_)) {
            transfer_component<Kind>(component, elements, vertices);
        }
    }

private:
    // The correspondences between one initial mesh and one new mesh:
    // source of every new vertex and element, NO_ID for none.
    struct Sources {
        // Id of the initial component; there is one Sources entry per initial component feeding
        // the new component.
        uuid initial;
        // Indexed by new vertex and holding initial vertex indices. It is used directly as the
        // vertex import table, and split vertices stay NO_ID here.
        std::vector<index_t> vertices;
        std::vector<index_t> elements;
    };

    // A new vertex made by a split, lying in an initial element.
    struct SplitVertex {
        index_t vertex;
        // The first origin element through which the split vertex was met; its vertices drive the
        // interpolation.
        MeshElement initial;
    };

    // Caches each initial component's unique-vertex table by id, so an initial component that
    // feeds many new elements or components is queried once.
    const std::vector<index_t>& initial_unique_vertices(const uuid& id) {
        auto it = initial_tables_.find(id);
        if (it == initial_tables_.end()) {
            it =
                initial_tables_.emplace(id, initial_.unique_vertices(id)).first;
        }
        return it->second;
    }

    template <typename Kind>
    void transfer_component(const typename Kind::Component& component,
                            const GenericMapping<MeshElement>& elements,
                            GenericMapping<MeshVertex>& vertices) {
        const auto& mesh = component.mesh();
        const auto id = component.id();
        // The unique vertex of each new mesh vertex, read as new_unique[w] below.
        const auto new_unique = rebuilt_.unique_vertices(id);
        std::vector<Sources> sources;
        std::vector<SplitVertex> splits;
        // Stops a split vertex shared by several new elements from being listed and interpolated
        // twice.
        std::vector<bool> is_split_listed(mesh.nb_vertices(), false);
        // Finds or creates, by linear search, the Sources entry of an initial component. A new
        // entry starts with all-NO_ID tables sized to the new mesh.
        const auto sources_of = [&sources,
                                 &mesh](const uuid& initial) -> Sources& {
            for (auto& entry : sources) {
                if (entry.initial == initial) {
                    return entry;
                }
            }
            sources.push_back(
                {initial, std::vector<index_t>(mesh.nb_vertices(), NO_ID),
                 std::vector<index_t>(Kind::nb_elements(mesh), NO_ID)});
            return sources.back();
        };
        for (index_t e = 0; e < Kind::nb_elements(mesh); ++e) {
            // A new element with no origin is only an error for blocks; line edges and polygons
            // without origin are skipped.
            if (!elements.has_mapping_output({id, e})) {
                check_block_origin<Kind>(mesh, id, e, 0);
                continue;
            }
            const auto& origins = elements.out2in({id, e});
            check_block_origin<Kind>(mesh, id, e,
                                     static_cast<index_t>(origins.size()));
            const auto new_vertices = Kind::vertices(mesh, e);
            for (const auto& origin : origins) {
                auto& pair = sources_of(origin.component_id);
                // If several origins come from the same initial component, the last one becomes
                // the element's import source.
                pair.elements[e] = origin.element;
                const auto& initial_mesh =
                    Kind::component(initial_, origin.component_id).mesh();
                const auto& initial_unique =
                    initial_unique_vertices(origin.component_id);
                const auto initial_vertices =
                    Kind::vertices(initial_mesh, origin.element);
                for (const auto w : new_vertices) {
                    // Traces w through its new unique vertex to an initial unique vertex. NO_ID
                    // means that w has no unique vertex or that it came from a split.
                    const auto place =
                        w < new_unique.size() && new_unique[w] != NO_ID
                            ? initial_of_new_[new_unique[w]]
                            : NO_ID;
                    // Split vertices are listed once, with the origin in hand, and left out of the
                    // import tables.
                    if (place == NO_ID) {
                        if (!is_split_listed[w]) {
                            is_split_listed[w] = true;
                            splits.push_back({w, origin});
                        }
                        continue;
                    }
                    // Looks for the initial element vertex sharing w's initial unique vertex. If
                    // none is found, w gets no source from this origin.
                    for (const auto v : initial_vertices) {
                        if (v < initial_unique.size() &&
                            initial_unique[v] == place) {
                            // Vertex w is visited once per new element containing it. This check
                            // keeps an unchanged pair from being mapped again.
                            if (pair.vertices[w] != v) {
                                pair.vertices[w] = v;
                                vertices.map({origin.component_id, v}, {id, w});
                            }
                            break;
                        }
                    }
                }
            }
        }
        // Imports run only after every element is scanned, so each table is complete. Each initial
        // component feeding this new component gets one import.
        for (const auto& pair : sources) {
            const auto& initial_mesh =
                Kind::component(initial_, pair.initial).mesh();
            if (has_attributes(initial_mesh.vertex_attribute_manager())) {
                mesh.vertex_attribute_manager().import(
                    initial_mesh.vertex_attribute_manager(),
                    absl::Span<const index_t>{pair.vertices});
            }
            if (has_attributes(Kind::element_attributes(initial_mesh))) {
                Kind::element_attributes(mesh).import(
                    Kind::element_attributes(initial_mesh),
                    absl::Span<const index_t>{pair.elements});
            }
        }
        // Runs last because interpolation needs the vertex mapping of this component to be filled.
        // Running after the imports also keeps them from touching the interpolated values.
        for (const auto& split : splits) {
            interpolate<Kind>(component, split, vertices);
        }
    }

    // A new block polyhedron comes from exactly one initial polyhedron.
    template <typename Kind>
    void check_block_origin(const typename Kind::Mesh& mesh, const uuid& id,
                            index_t element, index_t nb_origins) const {
        // Compiled out for lines and surfaces, which may have any number of origins.
        if constexpr (std::is_same_v<Kind, BlockKind>) {
            if (nb_origins != 1) {
                throw QuarnConversionModelException(
                    mesh.point(mesh.polyhedron_vertex({element, 0})),
                    ExceptionKind::BROKEN_EXPECTATION,
                    concat("[BRepTopologyRebuilder::add_blocks_vertices_"
                           "mappings] There should be only one block "
                           "polyhedron from final BRep block polyhedron [",
                           id, ", ", element, "]."));
            }
        }
    }

    // Gives a split vertex the values interpolated from the new
    // counterparts, in its mesh, of the initial element's vertices.
    template <typename Kind>
    void interpolate(const typename Kind::Component& component,
                     const SplitVertex& split,
                     const GenericMapping<MeshVertex>& vertices) const {
        const auto& mesh = component.mesh();
        const auto& initial_mesh =
            Kind::component(initial_, split.initial.component_id).mesh();
        AttributeLinearInterpolation interpolation;
        std::vector<Point<3>> corners;
        // Every vertex of the initial element must already have a counterpart in this same new
        // component. Counterparts in other components do not count.
        for (const auto v :
             Kind::vertices(initial_mesh, split.initial.element)) {
            const MeshVertex from{split.initial.component_id, v};
            index_t counterpart = NO_ID;
            if (vertices.has_mapping_input(from)) {
                for (const auto& to : vertices.in2out(from)) {
                    if (to.component_id == component.id()) {
                        counterpart = to.vertex;
                        break;
                    }
                }
            }
            if (counterpart == NO_ID) {
                throw QuarnConversionModelException(
                    initial_mesh.point(v), ExceptionKind::BROKEN_EXPECTATION,
                    concat(Kind::SPLIT_OPERATION,
                           " Could not find output vertex in mapping."));
            }
            // Indices and corner points are pushed in the same order, so the weights line up with
            // the counterparts.
            interpolation.indices.push_back(counterpart);
            corners.push_back(initial_mesh.point(v));
        }
        auto& attributes = mesh.vertex_attribute_manager();
        // This check comes after the counterpart search, so a missing counterpart throws even when
        // there is nothing to interpolate.
        if (!has_attributes(attributes)) {
            return;
        }
        // The weights come from the initial element's geometry, evaluated at the split vertex's
        // position in the new mesh.
        interpolation.lambdas =
            Kind::weights(corners, mesh.point(split.vertex));
        attributes.interpolate_attribute_value(interpolation, split.vertex);
    }

    const BRep& initial_;
    const BRep& rebuilt_;
    // The initial unique vertex of every new unique vertex, or NO_ID.
    std::vector<index_t> initial_of_new_;
    absl::flat_hash_map<uuid, std::vector<index_t>> initial_tables_;
};
} // namespace

std::vector<double> line_split_weights(const std::vector<Point<3>>& ends,
                                       const Point<3>& point) {
    const auto to_first = point_point_distance(point, ends[0]);
    const auto to_second = point_point_distance(point, ends[1]);
    // Each end is weighted by the distance to the other end, so the nearer end weighs more.
    // Example: ends at x=0 and x=10 with the point at x=2 give sum 10 and weights {8/10, 2/10} =
    // {0.8, 0.2}.
    const auto sum = to_first + to_second;
    // Both ends coincide with the point, so the ratios would divide by about zero.
    if (sum <= GLOBAL_EPSILON) {
        return {0.5, 0.5};
    }
    return {to_second / sum, to_first / sum};
}

BRepMappings transfer_to_rebuilt_brep(
    const BRep& initial, const BRep& rebuilt, const BRepSolid& merged,
    const RebuildSolidElements& elements,
    const BRepMeshesElementMapping<index_t>& built_elements,
    const GenericMapping<index_t>& built_vertices) {
    BRepMappings mappings;
    auto& composed = mappings.mesh_elements;
    compose(elements.corner_vertices, built_elements.corners, composed.corners);
    compose(elements.line_edges, built_elements.lines, composed.lines);
    compose(elements.surface_polygons, built_elements.surfaces,
            composed.surfaces);
    // Blocks are not composed through compose. merged.block_polyhedra gives the initial block
    // polyhedron of each solid polyhedron p directly.
    composed.blocks.reserve(merged.block_polyhedra.size());
    for (index_t p = 0; p < merged.block_polyhedra.size(); ++p) {
        // Solid polyhedra that produced no new polyhedron add no pair.
        if (!built_elements.blocks.has_mapping_input(p)) {
            continue;
        }
        for (const auto& element : built_elements.blocks.in2out(p)) {
            composed.blocks.map(merged.block_polyhedra[p], element);
        }
    }
    // The component mapping is derived from the composed element mapping only, before any vertex
    // is transferred.
    mappings.components = build_brep_component_mapping(rebuilt, composed);

    RebuiltBRepTransfer transfer{initial, rebuilt, elements, built_vertices};
    auto& vertices = mappings.mesh_vertices;
    // Each kind fills only its own part of the vertex mapping.
    transfer.transfer_corners(composed.corners, vertices.corners);
    transfer.transfer<LineKind>(composed.lines, vertices.lines);
    transfer.transfer<SurfaceKind>(composed.surfaces, vertices.surfaces);
    transfer.transfer<BlockKind>(composed.blocks, vertices.blocks);
    return mappings;
}
} // namespace detail
} // namespace quarn
