/*
 * Rebuilds the corners and lines of a Section or BRep by forwarding each member to a free function
 * in the internal namespace that takes the pimpl object. That object holds the model, its builder,
 * the mappings record, the optional stored inventory and the regroup and surroundings flags.
 * identify_corners_and_lines fixes the order of the pipeline: wireframe fill, corner merge,
 * optional gluing, cutting, relation repair, duplicate fusion and a second repair. The two members
 * that touch the inventory always switch it and the surroundings_from_meshes flag together.
 */
#include <quarn/conversion/identification/corners_lines_identifier.h>

#include <quarn/conversion/identification/detail/corners_lines_identifier_impl.h>

namespace quarn {
namespace internal {
namespace {
// Duplicated ids in the span collapse into one set entry; an empty span gives an empty set.
UuidSet to_set(absl::Span<const uuid> components) {
    return UuidSet(components.begin(), components.end());
}
} // namespace

// The base builder is constructed before impl_, so the impl receives a reference to an identifier
// whose base part already exists.
template <typename Model>
CornersLinesIdentifier<Model>::CornersLinesIdentifier(Model& model,
                                                      bool regroup_components)
    : detail::CornersLinesBuilder<Model>(model),
      impl_(std::make_unique<CornersLinesIdentifierImpl<Model>>(
          model, *this, regroup_components)) {}

// Defaulted here, where CornersLinesIdentifierImpl is a complete type, because the unique_ptr
// member needs the full type to destroy the impl.
template <typename Model>
CornersLinesIdentifier<Model>::~CornersLinesIdentifier() = default;

template <typename Model>
ModelBuilder<Model>& CornersLinesIdentifier<Model>::model_builder() {
    return impl_->builder;
}

template <typename Model>
typename CornersLinesIdentifier<Model>::Mappings&
CornersLinesIdentifier<Model>::mappings() {
    return impl_->mappings;
}

template <typename Model>
typename CornersLinesIdentifier<Model>::Mappings
CornersLinesIdentifier<Model>::steal_mappings() {
    // The record is moved out, not copied; impl_->mappings is left in a moved-from state.
    return std::move(impl_->mappings);
}

template <typename Model>
UniqueEdgesInventory
CornersLinesIdentifier<Model>::unique_edges_inventory() const {
    // Recomputed from the model on each call and never stored; build_unique_edges_inventory is the
    // one that keeps the result.
    return compute_unique_edges_inventory(impl_->model);
}

template <typename Model>
void CornersLinesIdentifier<Model>::build_unique_edges_inventory() {
    impl_->inventory = unique_edges_inventory();
    // Mesh reading is turned off as soon as an inventory is stored, so surface questions are
    // answered from this inventory.
    impl_->surroundings_from_meshes = false;
}

template <typename Model>
void CornersLinesIdentifier<Model>::read_surroundings_from_meshes() {
    // Drops the inventory; a later build_wireframe_step finds none, builds a new one and turns
    // this flag back off.
    impl_->inventory.reset();
    impl_->surroundings_from_meshes = true;
}

template <typename Model>
const UniqueEdgesInventory&
CornersLinesIdentifier<Model>::stored_unique_edges_inventory() const {
    return internal::stored_unique_edges_inventory(*impl_);
}

template <typename Model>
void CornersLinesIdentifier<Model>::identify_corners_and_lines(
    absl::Span<const uuid> initial_corners,
    absl::Span<const uuid> initial_lines) {
    // The initial ids become sets once, so the steps below can test membership; these sets decide
    // which elements get mapping entries.
    const auto corners = to_set(initial_corners);
    const auto lines = to_set(initial_lines);
    build_wireframe_step();
    // Runs right after the wireframe is built and before any line step, so the line steps see the
    // merged corners.
    merge_corners_on_same_unique_vertex(*impl_, corners);
    // Gluing happens only in regroup mode; with borders kept, lines change only by cutting and
    // fusion.
    if (impl_->regroup_components) {
        internal::merge_lines_not_bounded_by_corners(*impl_, lines);
    }
    // Collected after merging and gluing, so the cut covers every current line, including glued
    // ones, while `lines` still names only the initial ones.
    std::vector<uuid> all_lines;
    for (const auto& line : impl_->model.lines()) {
        all_lines.push_back(line.id());
    }
    internal::split_lines_by_corners(*impl_, lines, all_lines);
    // First repair, run on the cut lines before duplicates are compared and fused.
    internal::repair_line_corner_relationships(*impl_);
    remove_duplicated_lines(*impl_, lines);
    // A fused line receives the corners of its first member only as
    // boundaries: the repair gives it the relations the wireframe shows
    // (a corner of a loop stays internal).
    internal::repair_line_corner_relationships(*impl_);
}

template <typename Model>
void CornersLinesIdentifier<Model>::split_lines_by_corners(
    absl::Span<const uuid> initial_lines, absl::Span<const uuid> lines) {
    internal::split_lines_by_corners(*impl_, to_set(initial_lines), lines);
}

template <typename Model>
void CornersLinesIdentifier<Model>::merge_lines_not_bounded_by_corners(
    absl::Span<const uuid> initial_lines) {
    internal::merge_lines_not_bounded_by_corners(*impl_, to_set(initial_lines));
}

template <typename Model>
bool CornersLinesIdentifier<Model>::should_be_corner(
    index_t wireframe_vertex) const {
    return internal::should_be_corner(*impl_, wireframe_vertex);
}

template <typename Model>
bool CornersLinesIdentifier<Model>::is_corner(index_t wireframe_vertex) const {
    // True when the base builder already holds a corner for the vertex; otherwise it falls back to
    // the geometric test.
    return this->corner_uuid(wireframe_vertex).has_value() ||
           should_be_corner(wireframe_vertex);
}

template <typename Model>
void CornersLinesIdentifier<Model>::build_wireframe_step() {
    // Also true after read_surroundings_from_meshes, so this call rebuilds the inventory and ends
    // mesh reading.
    if (!impl_->inventory) {
        build_unique_edges_inventory();
    }
    // Corners go in first, then every line, then the surface boundaries; the base steps that build
    // the missing corners and lines run last, on the full wireframe.
    add_corners_to_wireframe();
    for (const auto& line : impl_->model.lines()) {
        add_line_to_wireframe(line.id());
    }
    add_surface_boundaries_to_wireframe();
    this->build_corners_step();
    this->build_lines_step();
}

template <typename Model>
SurfacesAroundEdge CornersLinesIdentifier<Model>::surfaces_around_edge(
    index_t wireframe_edge) const {
    return internal::surfaces_around_edge(*impl_, wireframe_edge);
}

template <typename Model>
void CornersLinesIdentifier<Model>::update_wireframe_edges(const uuid& line) {
    internal::update_wireframe_edges(*impl_, line);
}

template <typename Model>
void CornersLinesIdentifier<Model>::add_corners_to_wireframe() {
    internal::add_corners_to_wireframe(*impl_);
}

template <typename Model>
void CornersLinesIdentifier<Model>::add_line_to_wireframe(const uuid& line) {
    internal::add_line_to_wireframe(*impl_, line);
}

template <typename Model>
void CornersLinesIdentifier<Model>::add_surface_boundaries_to_wireframe() {
    internal::add_surface_boundaries_to_wireframe(*impl_);
}

template <typename Model>
void CornersLinesIdentifier<Model>::repair_line_corner_relationships() {
    internal::repair_line_corner_relationships(*impl_);
}

// The explicit instantiations let the template bodies live in this source file.
template class CornersLinesIdentifier<Section>;
template class CornersLinesIdentifier<BRep>;
} // namespace internal
} // namespace quarn
