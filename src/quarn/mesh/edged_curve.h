#pragma once

#include <memory>

#include <quarn/mesh/graph.h>
#include <quarn/mesh/mesh_points.h>

namespace quarn {
// A graph whose vertices have points: line meshes and wireframes.
// Implementations: "OpenQuarnEdgedCurve2D", "OpenQuarnEdgedCurve3D".
template <index_t dimension>
class QUARN_MESH_API EdgedCurve : public Graph, public MeshPoints<dimension> {
public:
    // Returns a new empty curve of the default implementation.
    static std::unique_ptr<EdgedCurve> create();

    // Returns a new empty curve of implementation `impl`.
    static std::unique_ptr<EdgedCurve> create(const MeshImpl& impl);

    // Returns "EdgedCurve2D" or "EdgedCurve3D".
    static MeshType type_name_static();

    MeshType type_name() const override { return type_name_static(); }

    // Returns a deep copy (see VertexSet::clone_vertex_set).
    std::unique_ptr<EdgedCurve> clone() const;

    // Returns the middle of `edge`; both ends must be set.
    Point<dimension> edge_barycenter(index_t edge) const;

    // Returns the length of `edge`; both ends must be set.
    double edge_length(index_t edge) const;

    // Tells whether `edge` has no length up to the rounding of its ends'
    // coordinates (is_negligible_length).
    bool is_edge_degenerated(index_t edge) const;

protected:
    EdgedCurve() = default;

    // Copies everything of `other` into this empty curve.
    void copy_edged_curve(const EdgedCurve& other);

private:
    void on_vertices_created(index_t count) override;
    void on_vertices_deleted(const std::vector<bool>& to_delete,
                             const std::vector<index_t>& old2new) override;
};

using EdgedCurve2D = EdgedCurve<2>;
using EdgedCurve3D = EdgedCurve<3>;
} // namespace quarn
