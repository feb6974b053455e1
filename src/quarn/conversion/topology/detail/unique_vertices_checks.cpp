/*
 * Checks an input model before it is built from unique vertices. check_unique_vertices requires at
 * least one unique vertex, and one for every corner, line and surface mesh vertex.
 * check_block_relations bounds how blocks and surfaces relate in a BRep. is_model_simplicial tells
 * whether every surface mesh has the triangulated surface type. Each check throws
 * QuarnConversionModelException with kind INVALID_INPUT at the first fault it meets; later faults
 * go unreported.
 */
#include <quarn/conversion/topology/detail/unique_vertices_checks.h>

#include <string>

#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/model/brep.h>
#include <quarn/model/section.h>

namespace quarn {
namespace internal {
namespace {
// `component` only names the component type in the message, and `range` is any range of components
// exposing id() and mesh().
template <typename Model, typename Range>
void check_range(const Model& model, const Range& range,
                 const char* component) {
    for (const auto& item : range) {
        const auto& mesh = item.mesh();
        // A component with an empty mesh has nothing to check.
        if (mesh.nb_vertices() == 0) {
            continue;
        }
        const auto unique_vertices = model.unique_vertices(item.id());
        for (index_t vertex = 0; vertex < mesh.nb_vertices(); ++vertex) {
            // A vertex past the end of the unique vertex table counts as missing, just as NO_ID
            // does.
            if (vertex < unique_vertices.size() &&
                unique_vertices[vertex] != NO_ID) {
                continue;
            }
            // The first missing vertex stops the check; its point goes with the exception to
            // locate the fault.
            throw QuarnConversionModelException(
                mesh.point(vertex), ExceptionKind::INVALID_INPUT,
                std::string{"[ModelBuilderFromUniqueVertices::check_unique_"
                            "vertices] Missing unique vertex for "} +
                    component);
        }
    }
}
} // namespace

template <typename Model>
void check_unique_vertices(const Model& model) {
    // Checked first; with no unique vertices, every non-empty component would fail anyway.
    if (model.nb_unique_vertices() == 0) {
        throw QuarnConversionModelException(
            {}, ExceptionKind::INVALID_INPUT,
            "[ModelBuilderFromUniqueVertices::check_unique_vertices] No "
            "unique vertices in input model");
    }
    check_range(model, model.corners(), "corner");
    check_range(model, model.lines(), "line");
    check_range(model, model.surfaces(), "surface");
}

void check_block_relations(const BRep& model) {
    // Every block is checked for a boundary before any surface is examined, so that message comes
    // first when both faults exist.
    for (const auto& block : model.blocks()) {
        if (model.nb_boundaries(block.id()) == 0) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::INVALID_INPUT,
                "[ModelBuilderFromUniqueVertices] A block must have at least "
                "one boundary surface.");
        }
    }
    for (const auto& surface : model.surfaces()) {
        if (model.nb_embedding_blocks(surface) > 1) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::INVALID_INPUT,
                "[ModelBuilderFromUniqueVertices] A surface cannot have "
                "several embedding blocks.");
        }
        // Embedding is tested before incidences for each surface, so a surface with both faults
        // reports the embedding one.
        if (model.nb_incidences(surface.id()) > 2) {
            throw QuarnConversionModelException(
                {}, ExceptionKind::INVALID_INPUT,
                "[ModelBuilderFromUniqueVertices] A surface cannot have more "
                "than two incident blocks.");
        }
    }
}

template <typename Model>
bool is_model_simplicial(const Model& model) {
    const auto triangulated =
        TriangulatedSurface<Model::dim>::type_name_static();
    for (const auto& surface : model.surfaces()) {
        // Compares type names only, so a polygonal mesh holding nothing but triangles still makes
        // the model non-simplicial.
        if (surface.mesh().type_name() != triangulated) {
            return false;
        }
    }
    return true;
}

// Section and BRep are the only models these templates are compiled for.
template QUARN_CONVERSION_API void check_unique_vertices(const Section&);
template QUARN_CONVERSION_API void check_unique_vertices(const BRep&);
template QUARN_CONVERSION_API bool is_model_simplicial(const Section&);
template QUARN_CONVERSION_API bool is_model_simplicial(const BRep&);
} // namespace internal
} // namespace quarn
