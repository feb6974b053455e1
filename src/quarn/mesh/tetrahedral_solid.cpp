/*
 * Implements TetrahedralSolid and its builder for three dimensions, and registers
 * OpenQuarnTetrahedralSolid as the implementation behind them. create_tetrahedron stores the four
 * vertices in the order given. create_polyhedron first checks that four triangular facets are the
 * consistently oriented faces of one tetrahedron. It then uses tetrahedron_order and
 * matches_convention to find the local vertex order under which the fixed convention facets are
 * exactly those facets. Both paths end in append_polyhedron with the TETRAHEDRON layout, so no
 * facet list is stored per tetrahedron.
 */
#include <quarn/mesh/tetrahedral_solid.h>

#include <algorithm>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/solid_layouts.h>
#include <quarn/mesh/detail/solid_registration.h>
#include <quarn/mesh/detail/typed_clone.h>
#include <quarn/mesh/mesh_factory.h>
#include <quarn/mesh/tetrahedral_solid_builder.h>

namespace {
using quarn::index_t;
using quarn::local_index_t;

// The only concrete solid here. Its impl name ends in the dimension, so the 3D instance registered
// below is "OpenQuarnTetrahedralSolid3D".
template <quarn::index_t dimension>
class OpenQuarnTetrahedralSolid final
    : public quarn::TetrahedralSolid<dimension> {
public:
    static quarn::MeshImpl impl_name_static() {
        return quarn::MeshImpl{
            quarn::concat("OpenQuarnTetrahedralSolid", dimension, "D")};
    }

    quarn::MeshImpl impl_name() const override { return impl_name_static(); }

    // Clones into a fresh object of this same class, so the copy keeps this implementation;
    // copy_solid_mesh then fills it from this solid.
    std::unique_ptr<quarn::VertexSet> clone_vertex_set() const override {
        auto clone = std::make_unique<OpenQuarnTetrahedralSolid>();
        clone->copy_solid_mesh(*this);
        return clone;
    }
};

[[noreturn]] void throw_invalid(std::string message) {
    throw quarn::OpenQuarnMeshException({}, quarn::ExceptionKind::INVALID_INPUT,
                                        std::move(message));
}

// Writes facets as "[[1, 2, 3], [0, 3]]".
std::string
facets_string(const std::vector<std::vector<local_index_t>>& facets) {
    std::string result{"["};
    for (std::size_t facet = 0; facet < facets.size(); ++facet) {
        result += facet == 0 ? "[" : ", [";
        for (std::size_t k = 0; k < facets[facet].size(); ++k) {
            result += quarn::concat(k == 0 ? "" : ", ",
                                    static_cast<unsigned>(facets[facet][k]));
        }
        result += "]";
    }
    return result + "]";
}

// Tells whether triangle `given` is `expected` up to a rotation.
bool is_rotation_of(const std::vector<local_index_t>& given,
                    const std::array<local_index_t, 3>& expected) {
    // Only the three cyclic shifts are tried, never a reversal: (1, 2, 3) accepts (2, 3, 1) and
    // (3, 1, 2) but not (1, 3, 2), which is the same triangle turned the other way. It reads
    // given[0..2], so callers pass facets of exactly three entries.
    for (std::size_t shift = 0; shift < 3; ++shift) {
        if (given[0] == expected[shift] &&
            given[1] == expected[(shift + 1) % 3] &&
            given[2] == expected[(shift + 2) % 3]) {
            return true;
        }
    }
    return false;
}

// Tells whether, with the local vertices in `order`, every given facet is
// a different convention facet up to a rotation.
bool matches_convention(const std::vector<std::vector<local_index_t>>& facets,
                        const std::array<local_index_t, 4>& order) {
    // Each convention facet can be claimed once, so a repeated facet makes the match fail. When
    // all four given facets match, they pair off one to one with the convention ones. order[c] is
    // the given local index playing convention local vertex c.
    std::array<bool, 4> matched{false, false, false, false};
    for (const auto& facet : facets) {
        bool found = false;
        for (std::size_t convention = 0; convention < 4 && !found;
             ++convention) {
            const auto& corners = quarn::detail::TETRAHEDRON_FACETS[convention];
            if (!matched[convention] &&
                is_rotation_of(facet, {order[corners[0]], order[corners[1]],
                                       order[corners[2]]})) {
                matched[convention] = true;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Returns the local order that makes the convention's facets the given
// ones: the given order when it does, otherwise the vertex off the first
// facet, then that facet's vertices.
std::array<local_index_t, 4>
tetrahedron_order(const std::vector<std::vector<local_index_t>>& facets) {
    constexpr auto OPERATION = "[TetrahedralSolidBuilder::create_polyhedron]";
    // Every local index later picks one of the four vertices through order, so values of 4 or more
    // are refused before any matching.
    for (std::size_t facet = 0; facet < 4; ++facet) {
        for (const unsigned local : facets[facet]) {
            if (local >= 4) {
                throw_invalid(quarn::concat(
                    OPERATION, " Facet ", facet, " refers to local vertex ",
                    local, ", number of polyhedron vertices: 4"));
            }
        }
    }
    // The given order is kept whenever it already fits, whatever order the facets are listed in
    // and whichever corner each one starts from.
    if (matches_convention(facets, {0, 1, 2, 3})) {
        return {0, 1, 2, 3};
    }
    // Otherwise the first facet becomes convention facet 0 = (1, 2, 3), and its missing vertex
    // becomes local 0. Example: facets [[0, 1, 2], [0, 3, 1], [1, 3, 2], [0, 2, 3]] fail the given
    // order, since (0, 1, 2) is no rotation of facet 3 = (0, 2, 1). The opposite vertex is 3 and
    // order is {3, 0, 1, 2}. The convention facets then become (0, 1, 2), (3, 2, 1), (3, 0, 2) and
    // (3, 1, 0), which are rotations of the four given ones.
    const auto& first = facets[0];
    local_index_t opposite = 0;
    // Stops at the first local index the first facet lacks; with three entries all below 4, that
    // index is at most 3.
    while (std::find(first.begin(), first.end(), opposite) != first.end()) {
        ++opposite;
    }
    const std::array<local_index_t, 4> order{opposite, first[0], first[1],
                                             first[2]};
    // The first facet fixes the whole order, so failing here means no vertex order fits: the
    // facets are not those of one tetrahedron, or they are not turned consistently.
    if (!matches_convention(facets, order)) {
        throw_invalid(quarn::concat(
            OPERATION,
            " The facets are not the consistently oriented triangles of one "
            "tetrahedron: ",
            facets_string(facets)));
    }
    return order;
}
} // namespace

namespace quarn {
template <index_t dimension>
std::unique_ptr<TetrahedralSolid<dimension>>
TetrahedralSolid<dimension>::create() {
    return create(MeshFactory::default_impl(type_name_static()));
}

template <index_t dimension>
std::unique_ptr<TetrahedralSolid<dimension>>
TetrahedralSolid<dimension>::create(const MeshImpl& impl) {
    return MeshFactory::create_mesh<TetrahedralSolid>(impl);
}

template <index_t dimension>
MeshType TetrahedralSolid<dimension>::type_name_static() {
    return MeshType{concat("TetrahedralSolid", dimension, "D")};
}

template <index_t dimension>
std::unique_ptr<TetrahedralSolid<dimension>>
TetrahedralSolid<dimension>::clone() const {
    return detail::typed_clone<TetrahedralSolid>(this->clone_vertex_set());
}

template <index_t dimension>
Tetrahedron
TetrahedralSolid<dimension>::tetrahedron(index_t tetrahedron) const {
    this->check_polyhedron(tetrahedron, "TetrahedralSolid::tetrahedron");
    const auto vertices = this->polyhedron_vertices(tetrahedron);
    return {this->point(vertices[0]), this->point(vertices[1]),
            this->point(vertices[2]), this->point(vertices[3])};
}

template <index_t dimension>
std::unique_ptr<TetrahedralSolidBuilder<dimension>>
TetrahedralSolidBuilder<dimension>::create(TetrahedralSolid<dimension>& mesh) {
    return MeshBuilderFactory::create_builder<TetrahedralSolidBuilder>(mesh);
}

template <index_t dimension>
TetrahedralSolidBuilder<dimension>::TetrahedralSolidBuilder(
    TetrahedralSolid<dimension>& mesh)
    : SolidMeshBuilder<dimension>(mesh) {}

template <index_t dimension>
index_t TetrahedralSolidBuilder<dimension>::create_tetrahedron(
    const std::array<index_t, 4>& vertices) {
    // Only the global vertices are checked here. The given order is stored as is, and through the
    // convention it alone decides the facets and their orientation.
    this->check_polyhedron_vertices(
        vertices, "TetrahedralSolidBuilder::create_tetrahedron");
    return this->append_polyhedron(vertices, detail::SolidLayouts::TETRAHEDRON);
}

template <index_t dimension>
index_t TetrahedralSolidBuilder<dimension>::create_polyhedron(
    absl::Span<const index_t> vertices,
    const std::vector<std::vector<local_index_t>>& facets) {
    constexpr auto OPERATION = "TetrahedralSolidBuilder::create_polyhedron";
    const auto is_triangle = [](const std::vector<local_index_t>& facet) {
        return facet.size() == 3;
    };
    // Shape is checked first, so tetrahedron_order and is_rotation_of can rely on four facets of
    // three entries each.
    if (vertices.size() != 4 || facets.size() != 4 ||
        !std::all_of(facets.begin(), facets.end(), is_triangle)) {
        throw_invalid(concat(
            "[", OPERATION,
            "] A tetrahedron has 4 vertices and 4 triangular facets, got ",
            vertices.size(), " vertices and facets ", facets_string(facets)));
    }
    this->check_polyhedron_vertices(vertices, OPERATION);
    const auto order = tetrahedron_order(facets);
    // ordered[c] is the global vertex playing convention local vertex c. With order {3, 0, 1, 2}
    // and vertices (a, b, c, d), the stored tetrahedron is (d, a, b, c).
    const std::array<index_t, 4> ordered{vertices[order[0]], vertices[order[1]],
                                         vertices[order[2]],
                                         vertices[order[3]]};
    return this->append_polyhedron(ordered, detail::SolidLayouts::TETRAHEDRON);
}

namespace detail {
// Only dimension 3 is registered, matching the explicit instantiations below.
void register_tetrahedral_solids() {
    register_mesh_implementation<TetrahedralSolid<3>,
                                 OpenQuarnTetrahedralSolid<3>,
                                 TetrahedralSolidBuilder<3>>();
}
} // namespace detail

template class TetrahedralSolid<3>;
template class TetrahedralSolidBuilder<3>;
} // namespace quarn
