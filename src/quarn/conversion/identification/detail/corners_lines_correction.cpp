/*
 * Corrects corners and lines once the surfaces are identified. CornersLinesCorrector holds the
 * model, the identifier, the identifier's builder, the mappings and the initial components, and
 * correct() runs its steps in a fixed order. With regrouping, it refreshes the edge surroundings,
 * removes reconstructed corners that the wireframe no longer requires, and merges the lines no
 * corner bounds any more. It then always creates missing corners, cutting lines at them, and last
 * makes corners internal to the surfaces they lie inside. Corners created by the middle step are
 * therefore seen by the last.
 */
#include <quarn/conversion/identification/detail/corners_lines_correction.h>

#include <algorithm>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/conversion/common/detail/expect_value.h>
#include <quarn/conversion/common/detail/initial_components.h>
#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/identification/corners_lines_identifier.h>
#include <quarn/conversion/identification/detail/component_replacement.h>
#include <quarn/conversion/identification/map_old_to_new_mesh.h>
#include <quarn/mesh/point_set_builder.h>

namespace quarn {
namespace internal {
namespace {
// The component mesh vertices of one unique vertex, by component type.
struct AroundVertex {
    // Corner, line and surface mesh vertices are sorted here; any other component type is ignored.
    bool has_corner{false};
    std::vector<ComponentMeshVertex> surfaces;
    std::vector<ComponentMeshVertex> lines;
};

template <typename Model>
class CornersLinesCorrector {
    static constexpr index_t dim = Model::dim;
    using Mappings = typename TypedModelMappings<Model>::type;

public:
    CornersLinesCorrector(const Model& model,
                          CornersLinesIdentifier<Model>& identifier,
                          Mappings& mappings, const InitialComponents& initial)
        : model_(model), identifier_(identifier),
          builder_(identifier.model_builder()), mappings_(mappings),
          initial_(initial) {}

    void correct(bool regroup_components) {
        if (regroup_components) {
            // The surfaces changed, but only line edges are asked about
            // from here: reading them from the meshes beats a new
            // inventory of every polygon edge.
            identifier_.read_surroundings_from_meshes();
            // Corners are removed before line merging, since merge_lines_not_bounded_by_corners
            // joins lines that no corner separates any more.
            remove_useless_corners();
            identifier_.merge_lines_not_bounded_by_corners(initial_.lines());
        }
        // This runs with or without regrouping.
        create_missing_corners();
        // Runs after corner creation so that new corners also get their surface relationships.
        for (const auto& surface : model_.surfaces()) {
            add_corner_surface_relationships(surface);
        }
    }

private:
    // Only corners made during the reconstruction may go; their entries
    // leave the corner mappings, so that initial corners merged into them
    // end up without output (listed removed at the end).
    void remove_useless_corners() {
        // Ids are gathered first and removed after the loop, so that the range of model_.corners()
        // is not changed while it is walked.
        std::vector<uuid> useless;
        for (const auto& corner : model_.corners()) {
            if (initial_.contains(corner.id())) {
                continue;
            }
            // The corner's single point, vertex 0, gives its unique vertex.
            const auto unique_vertex =
                model_.unique_vertex({corner.component_id(), 0});
            const auto vertex = detail::expect_value(
                identifier_.wireframe_vertex_id(unique_vertex),
                "ModelBuilderFromUniqueVertices::remove_useless_corners",
                "wireframe vertex of a corner");
            // The wireframe vertex is undeclared at once, while its corner is only queued for
            // removal.
            if (!identifier_.should_be_corner(vertex)) {
                useless.push_back(corner.id());
                identifier_.undeclare_corner(vertex);
            }
        }
        for (const auto& id : useless) {
            remove_mapped_component<ComponentKind::corner>(
                model_, builder_, mappings_, id, ComponentOutputs::keep);
        }
    }

    // Fills `around`, whose lists are reused from vertex to vertex.
    void find_lines_and_surfaces_around_vertex(index_t u,
                                               AroundVertex& around) const {
        // Everything is reset because one AroundVertex is reused for every unique vertex.
        around.has_corner = false;
        around.surfaces.clear();
        around.lines.clear();
        for (const auto& cmv : model_.component_mesh_vertices(u)) {
            const auto& type = cmv.component_id.type();
            if (type == Line<dim>::component_type_static()) {
                around.lines.push_back(cmv);
            } else if (type == Surface<dim>::component_type_static()) {
                around.surfaces.push_back(cmv);
            } else if (type == Corner<dim>::component_type_static()) {
                around.has_corner = true;
            }
        }
    }

    void create_missing_corners() {
        std::vector<uuid> lines_to_split;
        AroundVertex around;
        // Unique vertices are visited in increasing order, which fixes the order in which lines to
        // split are met.
        for (index_t u = 0; u < model_.nb_unique_vertices(); ++u) {
            find_lines_and_surfaces_around_vertex(u, around);
            if (around.has_corner) {
                continue;
            }
            // Two or more lines meeting on a vertex without a corner cannot be repaired here, and
            // the throw ends the correction.
            if (around.lines.size() > 1) {
                throw_lines_without_corner(u, around.lines);
            }
            // With fewer than two surfaces nothing meets at this vertex, and no corner is needed.
            if (around.surfaces.size() < 2) {
                continue;
            }
            // Surfaces touching at a point on no line get a corner internal to all of them.
            if (around.lines.empty()) {
                build_missing_corner(around.surfaces, u);
                continue;
            }
            // Exactly one line is present at this point.
            const auto& line = around.lines.front().component_id.id();
            const auto unrelated =
                find_surfaces_not_linked_to_line(around.surfaces, line);
            // For example, if S1 and S2 are bounded by line L and S3 is not related to L, the
            // corner is made internal to S3 alone and L is queued to be cut there.
            if (!unrelated.empty()) {
                build_missing_corner(unrelated, u);
                lines_to_split.push_back(line);
            }
        }
        // Each line once, in the order met (unique vertex order), so that
        // two runs cut the lines and number their pieces alike.
        absl::flat_hash_set<uuid> listed;
        // Later repeats are dropped: insert reports false for an id already listed. [L1, L2, L1]
        // becomes [L1, L2].
        lines_to_split.erase(
            std::remove_if(lines_to_split.begin(), lines_to_split.end(),
                           [&listed](const uuid& line) {
                               return !listed.insert(line).second;
                           }),
            lines_to_split.end());
        identifier_.split_lines_by_corners(initial_.lines(), lines_to_split);
    }

    [[noreturn]] void
    throw_lines_without_corner(index_t u,
                               const std::vector<ComponentMeshVertex>& lines) {
        // The first line vertex gives the position reported by the exception.
        const auto& first = lines.front();
        const auto& point =
            model_.line(first.component_id.id()).mesh().point(first.vertex);
        auto message = concat(
            "[ModelBuilderFromUniqueVertices::create_missing_corners] Missing "
            "corner on intersection with multiple lines on unique vertex ",
            u, " at position [", point, "], with ", lines.size(),
            " line cmvs around: ");
        for (const auto& cmv : lines) {
            message += concat(", ", cmv.string());
        }
        throw QuarnConversionModelException(
            point, ExceptionKind::BROKEN_EXPECTATION, std::move(message));
    }

    // Keeps the surface vertices whose surface neither holds the line
    // inside nor is bounded by it.
    std::vector<ComponentMeshVertex> find_surfaces_not_linked_to_line(
        const std::vector<ComponentMeshVertex>& surfaces,
        const uuid& line) const {
        std::vector<ComponentMeshVertex> unrelated;
        // A surface kept here has no link to the line, so the line crosses it at this vertex.
        for (const auto& cmv : surfaces) {
            const auto& surface = cmv.component_id.id();
            if (!model_.is_internal(line, surface) &&
                !model_.is_boundary(line, surface)) {
                unrelated.push_back(cmv);
            }
        }
        return unrelated;
    }

    uuid build_missing_corner(const std::vector<ComponentMeshVertex>& surfaces,
                              index_t u) {
        // All listed surface vertices share unique vertex `u`, so the first gives the new corner's
        // point.
        const auto& first = surfaces.front();
        const auto point =
            model_.surface(first.component_id.id()).mesh().point(first.vertex);
        const auto id = builder_.add_corner();
        const auto& corner = model_.corner(id);
        builder_.corner_mesh_builder(id)->create_point(point);
        builder_.set_unique_vertex({corner.component_id(), 0}, u);
        for (const auto& cmv : surfaces) {
            const auto& surface = model_.surface(cmv.component_id.id());
            // A surface with several vertices on `u` appears more than once; the check keeps a
            // single relationship for it.
            if (!model_.is_internal(corner, surface)) {
                builder_.add_corner_surface_internal_relationship(corner,
                                                                  surface);
            }
        }
        // The corner is declared only when `u` has a wireframe vertex; otherwise it is created
        // without a declaration.
        if (const auto vertex = identifier_.wireframe_vertex_id(u)) {
            identifier_.declare_corner(*vertex, id);
        }
        return id;
    }

    void add_corner_surface_relationships(const Surface<dim>& surface) {
        const auto& mesh = surface.mesh();
        // Few vertices carry a corner: that test comes before the border
        // test, which reads the polygons around the vertex.
        const auto uniques = model_.unique_vertices(surface.id());
        for (index_t v = 0; v < mesh.nb_vertices(); ++v) {
            // A mesh vertex without an entry in `uniques` is looked up as NO_ID.
            const auto u = v < uniques.size() ? uniques[v] : NO_ID;
            const auto vertex = identifier_.wireframe_vertex_id(u);
            if (!vertex) {
                continue;
            }
            const auto corner_id = identifier_.corner_uuid(*vertex);
            // Vertices on the mesh border are skipped: only corners inside the surface mesh are
            // made internal.
            if (!corner_id || mesh.is_vertex_on_border(v)) {
                continue;
            }
            const auto& corner = model_.corner(*corner_id);
            // A corner already reached through a line internal to or bounding the surface gets no
            // direct relationship.
            if (!model_.is_internal(corner, surface) &&
                !is_on_line_related_to_surface(u, surface.id())) {
                builder_.add_corner_surface_internal_relationship(corner,
                                                                  surface);
            }
        }
    }

    bool is_on_line_related_to_surface(index_t u, const uuid& surface) const {
        // Returns true as soon as one line on `u` is internal to `surface` or bounds it.
        for (const auto& cmv : model_.component_mesh_vertices(u)) {
            if (cmv.component_id.type() != Line<dim>::component_type_static()) {
                continue;
            }
            const auto& line = cmv.component_id.id();
            if (model_.is_internal(line, surface) ||
                model_.is_boundary(line, surface)) {
                return true;
            }
        }
        return false;
    }

    // The members are references, so a corrector lives only as long as the objects passed in; the
    // function below uses it as a temporary.
    const Model& model_;
    CornersLinesIdentifier<Model>& identifier_;
    ModelBuilder<Model>& builder_;
    Mappings& mappings_;
    const InitialComponents& initial_;
};
} // namespace

template <typename Model>
void correct_corners_and_lines_after_surfaces(
    const Model& model, CornersLinesIdentifier<Model>& identifier,
    typename TypedModelMappings<Model>::type& mappings,
    const InitialComponents& initial, bool regroup_components) {
    // The temporary corrector runs one correction and is then discarded.
    CornersLinesCorrector<Model>{model, identifier, mappings, initial}.correct(
        regroup_components);
}

// Exported instantiations for the two supported models.
template QUARN_CONVERSION_API void correct_corners_and_lines_after_surfaces(
    const Section&, CornersLinesIdentifier<Section>&, SectionMappings&,
    const InitialComponents&, bool);
template QUARN_CONVERSION_API void correct_corners_and_lines_after_surfaces(
    const BRep&, CornersLinesIdentifier<BRep>&, BRepMappings&,
    const InitialComponents&, bool);
} // namespace internal
} // namespace quarn
