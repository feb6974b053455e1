#pragma once

// The mapping contract every conversion and reconstruction keeps, checked
// on a model and the record it came with:
// - every output named in a mapping exists in the model (component of the
//   right type, element or vertex index in range);
// - every input is an initial component, element or vertex;
// - every initial element (vertex) without entry is itself: its component
//   still exists and the same index holds the same points (point), within
//   a tolerance. An element or vertex that is gone says so: an entry
//   without output (GenericMapping::map_to_nothing);
// - every vertex output lies within the tolerance of its input's point;
// - every initial component without entry that is not listed as removed
//   still exists; the added, unchanged and removed lists agree with the
//   model and the initial components. The mesh of a component listed as
//   removed needs no entries;
// - the model is sound: check_topology finds nothing wrong with it.
//
// Usage: take a snapshot of the model before the operation, then call
// expect_mapping_contract(snapshot, model, record) on the result
// (expect_step_mapping_contract for one step of a reconstruction run
// alone, whose model is not complete).

#include <algorithm>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/basic/linked_hash_map.h>
#include <quarn/conversion/common/elements_conversion.h>
#include <quarn/conversion/common/model_mappings.h>
#include <quarn/model/brep.h>
#include <quarn/model/component_kind.h>
#include <quarn/model/topology_check.h>
#include <quarn/model/section.h>

namespace quarn {
namespace testing {
// The vertices and elements of one initial component.
template <index_t dimension>
struct ComponentSnapshot {
    std::vector<Point<dimension>> vertices;
    // Points of each element, sorted (orientation may change).
    std::vector<std::vector<Point<dimension>>> elements;
};

// The components of a model before an operation, per component type.
template <typename Model>
struct ModelSnapshot {
    LinkedHashMap<ComponentType,
                  LinkedHashMap<uuid, ComponentSnapshot<Model::dim>>>
        components;
};

namespace internal_contract {
template <index_t dim, typename Component, typename Elements>
ComponentSnapshot<dim> snapshot_component(const Component& component,
                                          index_t nb_elements,
                                          const Elements& element_vertices) {
    ComponentSnapshot<dim> snapshot;
    const auto& mesh = component.mesh();
    for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
        snapshot.vertices.push_back(mesh.point(v));
    }
    for (index_t e = 0; e < nb_elements; ++e) {
        std::vector<Point<dim>> points;
        for (const auto v : element_vertices(e)) {
            points.push_back(mesh.point(v));
        }
        std::sort(points.begin(), points.end());
        snapshot.elements.push_back(std::move(points));
    }
    return snapshot;
}

template <index_t dim, typename Range, typename Count, typename Vertices>
void snapshot_range(const Range& range, Count count, Vertices vertices,
                    LinkedHashMap<uuid, ComponentSnapshot<dim>>& out) {
    for (const auto& component : range) {
        const auto& mesh = component.mesh();
        out.emplace(component.id(),
                    snapshot_component<dim>(component, count(mesh),
                                            [&mesh, &vertices](index_t e) {
                                                return vertices(mesh, e);
                                            }));
    }
}

// has_component, failing the test on a type no component has.
template <typename Model>
bool is_in_model(const Model& model, const ComponentType& type,
                 const uuid& id) {
    if (component_kind(type) == ComponentKind::unknown) {
        ADD_FAILURE() << "unexpected component type " << type.get();
        return false;
    }
    return has_component(model, type, id);
}

// Returns (vertex count, element count) of a component, or nothing.
template <typename Model>
std::optional<std::pair<index_t, index_t>>
mesh_sizes(const Model& model, const ComponentType& type, const uuid& id) {
    if (!is_in_model(model, type, id)) {
        return std::nullopt;
    }
    switch (component_kind(type)) {
    case ComponentKind::corner: {
        const auto& mesh = model.corner(id).mesh();
        return std::make_pair(mesh.nb_vertices(), mesh.nb_vertices());
    }
    case ComponentKind::line: {
        const auto& mesh = model.line(id).mesh();
        return std::make_pair(mesh.nb_vertices(), mesh.nb_edges());
    }
    case ComponentKind::surface: {
        const auto& mesh = model.surface(id).mesh();
        return std::make_pair(mesh.nb_vertices(), mesh.nb_polygons());
    }
    case ComponentKind::block:
        if constexpr (Model::dim == 3) {
            const auto& mesh = model.block(id).mesh();
            return std::make_pair(mesh.nb_vertices(), mesh.nb_polyhedra());
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Current sorted points of an element of an existing component.
template <typename Model>
std::vector<Point<Model::dim>> element_points(const Model& model,
                                              const ComponentType& type,
                                              const uuid& id, index_t e) {
    std::vector<Point<Model::dim>> points;
    const auto kind = component_kind(type);
    if (kind == ComponentKind::corner) {
        points.push_back(model.corner(id).mesh().point(e));
    } else if (kind == ComponentKind::line) {
        const auto& mesh = model.line(id).mesh();
        for (const auto v : mesh.edge_vertices(e)) {
            points.push_back(mesh.point(v));
        }
    } else if (kind == ComponentKind::surface) {
        const auto& mesh = model.surface(id).mesh();
        for (const auto v : mesh.polygon_vertices(e)) {
            points.push_back(mesh.point(v));
        }
    } else if constexpr (Model::dim == 3) {
        const auto& mesh = model.block(id).mesh();
        for (const auto v : mesh.polyhedron_vertices(e)) {
            points.push_back(mesh.point(v));
        }
    }
    std::sort(points.begin(), points.end());
    return points;
}

// The point of an existing vertex of a component of `type`.
template <typename Model>
Point<Model::dim> vertex_point(const Model& model, const ComponentType& type,
                               const MeshVertex& vertex) {
    const auto& id = vertex.component_id;
    const auto kind = component_kind(type);
    if (kind == ComponentKind::corner) {
        return model.corner(id).mesh().point(vertex.vertex);
    } else if (kind == ComponentKind::line) {
        return model.line(id).mesh().point(vertex.vertex);
    } else if (kind == ComponentKind::surface) {
        return model.surface(id).mesh().point(vertex.vertex);
    }
    if constexpr (Model::dim == 3) {
        return model.block(id).mesh().point(vertex.vertex);
    }
    return {};
}

template <index_t dimension>
bool near(const Point<dimension>& a, const Point<dimension>& b,
          double tolerance) {
    double squared = 0;
    for (index_t axis = 0; axis < dimension; ++axis) {
        const auto d = a.value(axis) - b.value(axis);
        squared += d * d;
    }
    return squared <= tolerance * tolerance;
}

inline bool listed(const ComponentsPerType& lists, const ComponentType& type,
                   const uuid& id) {
    const auto it = lists.find(type);
    return it != lists.end() && std::find(it->second.begin(), it->second.end(),
                                          id) != it->second.end();
}
template <typename Model, typename ElementMapping, typename VertexMapping>
void check_mesh_part(const ModelSnapshot<Model>& snapshot, const Model& model,
                     const ComponentType& type, const ElementMapping& elements,
                     const VertexMapping& vertices,
                     const ComponentsPerType& removed, double tolerance) {
    SCOPED_TRACE(type.get());
    const auto initial_it = snapshot.components.find(type);
    const auto* initial =
        initial_it == snapshot.components.end() ? nullptr : &initial_it->second;
    for (const auto& [out, ins] : elements.out2in_map()) {
        const auto sizes = mesh_sizes(model, type, out.component_id);
        EXPECT_TRUE(sizes && out.element < sizes->second)
            << "element output " << out.component_id.string() << " "
            << out.element << " does not exist";
        for (const auto& in : ins) {
            const bool known =
                initial && initial->contains(in.component_id) &&
                in.element < initial->at(in.component_id).elements.size();
            EXPECT_TRUE(known) << "element input " << in.component_id.string()
                               << " " << in.element << " is not initial";
        }
    }
    for (const auto& [out, ins] : vertices.out2in_map()) {
        const auto sizes = mesh_sizes(model, type, out.component_id);
        const bool exists = sizes && out.vertex < sizes->first;
        EXPECT_TRUE(exists) << "vertex output " << out.component_id.string()
                            << " " << out.vertex << " does not exist";
        for (const auto& in : ins) {
            const bool known =
                initial && initial->contains(in.component_id) &&
                in.vertex < initial->at(in.component_id).vertices.size();
            EXPECT_TRUE(known) << "vertex input " << in.component_id.string()
                               << " " << in.vertex << " is not initial";
            if (!known || !exists) {
                continue;
            }
            const auto& was = initial->at(in.component_id).vertices[in.vertex];
            const auto now = vertex_point(model, type, out);
            EXPECT_TRUE(near(now, was, tolerance))
                << "vertex input " << in.component_id.string() << " "
                << in.vertex << " at " << was.string() << " maps to "
                << out.component_id.string() << " " << out.vertex << " at "
                << now.string();
        }
    }
    if (!initial) {
        return;
    }
    for (const auto& [id, component] : *initial) {
        if (listed(removed, type, id)) {
            continue;
        }
        const auto sizes = mesh_sizes(model, type, id);
        for (index_t e = 0; e < component.elements.size(); ++e) {
            if (elements.has_mapping_input({id, e})) {
                continue;
            }
            if (!sizes || e >= sizes->second) {
                ADD_FAILURE() << "initial element " << id.string() << " " << e
                              << " has no entry and no longer exists";
                continue;
            }
            const auto now = element_points(model, type, id, e);
            bool same = now.size() == component.elements[e].size();
            for (std::size_t k = 0; same && k < now.size(); ++k) {
                same = near(now[k], component.elements[e][k], tolerance);
            }
            EXPECT_TRUE(same) << "initial element " << id.string() << " " << e
                              << " has no entry but is another element now";
        }
        for (index_t v = 0; v < component.vertices.size(); ++v) {
            if (vertices.has_mapping_input({id, v})) {
                continue;
            }
            if (!sizes || v >= sizes->first) {
                ADD_FAILURE() << "initial vertex " << id.string() << " " << v
                              << " has no entry and no longer exists";
                continue;
            }
            const auto now = vertex_point(model, type, {id, v});
            EXPECT_TRUE(near(now, component.vertices[v], tolerance))
                << "initial vertex " << id.string() << " " << v
                << " has no entry but moved to " << now.string();
        }
    }
}

} // namespace internal_contract

// Records the components of `model` with their vertices and elements.
template <typename Model>
ModelSnapshot<Model> snapshot_model(const Model& model) {
    using namespace internal_contract;
    ModelSnapshot<Model> snapshot;
    snapshot_range(
        model.corners(), [](const auto& mesh) { return mesh.nb_vertices(); },
        [](const auto&, index_t e) { return std::vector<index_t>{e}; },
        snapshot.components[ComponentType{"Corner"}]);
    snapshot_range(
        model.lines(), [](const auto& mesh) { return mesh.nb_edges(); },
        [](const auto& mesh, index_t e) {
            const auto& ends = mesh.edge_vertices(e);
            return std::vector<index_t>{ends[0], ends[1]};
        },
        snapshot.components[ComponentType{"Line"}]);
    snapshot_range(
        model.surfaces(), [](const auto& mesh) { return mesh.nb_polygons(); },
        [](const auto& mesh, index_t e) {
            const auto vertices = mesh.polygon_vertices(e);
            return std::vector<index_t>(vertices.begin(), vertices.end());
        },
        snapshot.components[ComponentType{"Surface"}]);
    if constexpr (Model::dim == 3) {
        snapshot_range(
            model.blocks(),
            [](const auto& mesh) { return mesh.nb_polyhedra(); },
            [](const auto& mesh, index_t e) {
                const auto vertices = mesh.polyhedron_vertices(e);
                return std::vector<index_t>(vertices.begin(), vertices.end());
            },
            snapshot.components[ComponentType{"Block"}]);
    }
    for (const auto& boundary : model.model_boundaries()) {
        snapshot.components[ComponentType{"ModelBoundary"}].emplace(
            boundary.id(), ComponentSnapshot<Model::dim>{});
    }
    return snapshot;
}

// Reports every violation check_topology finds in `model`.
template <typename Model>
void expect_sound_topology(const Model& model) {
    for (const auto& violation : check_topology(model)) {
        ADD_FAILURE() << violation.message;
    }
}

// Checks the contract (see the top of this file) of the record of one
// step of a reconstruction run alone, whose model is not complete yet
// (lines without corners, surfaces not split along them): everything but
// the topology check. Vertices may have moved by `tolerance` (colocation).
template <typename Model, typename Mappings>
void expect_step_mapping_contract(const ModelSnapshot<Model>& snapshot,
                                  const Model& model, const Mappings& mappings,
                                  double tolerance = 1e-5) {
    using namespace internal_contract;
    const auto is_initial = [&snapshot](const ComponentType& type,
                                        const uuid& id) {
        const auto it = snapshot.components.find(type);
        return it != snapshot.components.end() && it->second.contains(id);
    };
    for (const auto& [type, mapping] : mappings.components) {
        SCOPED_TRACE(type.get());
        for (const auto& [in, outs] : mapping.in2out_map()) {
            EXPECT_TRUE(is_initial(type, in))
                << "component input " << in.string() << " is not initial";
            for (const auto& out : outs) {
                EXPECT_TRUE(is_in_model(model, type, out))
                    << "component output " << out.string() << " does not exist";
            }
        }
    }
    for (const auto& [type, initial] : snapshot.components) {
        SCOPED_TRACE(type.get());
        const bool has_entry = mappings.components.has_mapping_type(type);
        for (const auto& [id, component] : initial) {
            (void)component;
            if ((has_entry &&
                 mappings.components.at(type).has_mapping_input(id)) ||
                listed(mappings.removed_components, type, id)) {
                continue;
            }
            EXPECT_TRUE(is_in_model(model, type, id))
                << "initial component " << id.string()
                << " has no entry, is not listed removed and is gone";
        }
    }
    for (const auto& [type, ids] : mappings.added_components) {
        for (const auto& id : ids) {
            EXPECT_TRUE(is_in_model(model, type, id))
                << "added " << type.get() << " " << id.string()
                << " does not exist";
            EXPECT_FALSE(is_initial(type, id)) << "added " << type.get() << " "
                                               << id.string() << " is initial";
        }
    }
    for (const auto& [type, ids] : mappings.unchanged_components) {
        for (const auto& id : ids) {
            EXPECT_TRUE(is_in_model(model, type, id))
                << "unchanged " << type.get() << " " << id.string()
                << " does not exist";
            EXPECT_TRUE(is_initial(type, id))
                << "unchanged " << type.get() << " " << id.string()
                << " is not initial";
        }
    }
    for (const auto& [type, ids] : mappings.removed_components) {
        for (const auto& id : ids) {
            EXPECT_FALSE(is_in_model(model, type, id))
                << "removed " << type.get() << " " << id.string()
                << " still exists";
        }
    }
    check_mesh_part(snapshot, model, ComponentType{"Corner"},
                    mappings.mesh_elements.corners,
                    mappings.mesh_vertices.corners, mappings.removed_components,
                    tolerance);
    check_mesh_part(snapshot, model, ComponentType{"Line"},
                    mappings.mesh_elements.lines, mappings.mesh_vertices.lines,
                    mappings.removed_components, tolerance);
    check_mesh_part(snapshot, model, ComponentType{"Surface"},
                    mappings.mesh_elements.surfaces,
                    mappings.mesh_vertices.surfaces,
                    mappings.removed_components, tolerance);
    if constexpr (Model::dim == 3) {
        check_mesh_part(snapshot, model, ComponentType{"Block"},
                        mappings.mesh_elements.blocks,
                        mappings.mesh_vertices.blocks,
                        mappings.removed_components, tolerance);
    }
}

// Checks the contract (see the top of this file) of the record of a
// conversion, a reconstruction or an operation on a model, and that the
// model is sound. Vertices may have moved by `tolerance` (colocation).
template <typename Model, typename Mappings>
void expect_mapping_contract(const ModelSnapshot<Model>& snapshot,
                             const Model& model, const Mappings& mappings,
                             double tolerance = 1e-5) {
    expect_sound_topology(model);
    expect_step_mapping_contract(snapshot, model, mappings, tolerance);
}

namespace internal_contract {
template <typename Model>
void check_element_outputs(const Model& model,
                           const GenericMapping<index_t, MeshElement>& part,
                           const ComponentType& type) {
    SCOPED_TRACE(type.get());
    for (const auto& [out, ins] : part.out2in_map()) {
        (void)ins;
        const auto sizes = mesh_sizes(model, type, out.component_id);
        EXPECT_TRUE(sizes && out.element < sizes->second)
            << "element output " << out.component_id.string() << " "
            << out.element << " does not exist";
    }
}

template <typename Model>
void check_unique_vertex_outputs(const Model& model,
                                 const GenericMapping<index_t>& mapping) {
    for (const auto& [out, ins] : mapping.out2in_map()) {
        (void)ins;
        EXPECT_LT(out, model.nb_unique_vertices())
            << "unique vertex output " << out << " does not exist";
    }
}
} // namespace internal_contract

// Checks that every output of a conversion of the elements of one mesh
// exists: each element output is an element of an existing component and
// each unique-vertex output a unique vertex of the model; and that the
// model is sound.
template <typename Model>
void expect_conversion_outputs_exist(
    const Model& model, const ModelMeshesElementMapping<index_t>& elements,
    const GenericMapping<index_t>& unique_vertices) {
    using namespace internal_contract;
    expect_sound_topology(model);
    check_element_outputs(model, elements.corners, ComponentType{"Corner"});
    check_element_outputs(model, elements.lines, ComponentType{"Line"});
    check_element_outputs(model, elements.surfaces, ComponentType{"Surface"});
    check_unique_vertex_outputs(model, unique_vertices);
}

// The same with the block part of a BRep conversion.
inline void expect_conversion_outputs_exist(
    const BRep& model, const BRepMeshesElementMapping<index_t>& elements,
    const GenericMapping<index_t>& unique_vertices) {
    expect_conversion_outputs_exist<BRep>(
        model, static_cast<const ModelMeshesElementMapping<index_t>&>(elements),
        unique_vertices);
    internal_contract::check_element_outputs(model, elements.blocks,
                                             ComponentType{"Block"});
}

// The same on a conversion result record.
template <typename Model>
void expect_conversion_outputs_exist(const ElementsConversion<Model>& result) {
    expect_conversion_outputs_exist(result.model, result.mesh_elements,
                                    result.unique_vertices);
}
} // namespace testing
} // namespace quarn
