#pragma once

// Conversions between Python objects and the platform's small value types,
// and the rules that give a returned mesh or builder its most derived
// Python type. Every binding file includes this header first, so that all
// of them convert the same way.

#include <typeinfo>
#include <vector>

#include <absl/types/span.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <quarn/basic/named_type.h>
#include <quarn/basic/uuid.h>
#include <quarn/geometry/point.h>
#include <quarn/mesh/polygonal_surface.h>
#include <quarn/mesh/polyhedral_solid.h>
#include <quarn/mesh/tetrahedral_solid.h>
#include <quarn/mesh/triangulated_surface.h>
#include <quarn/python/numpy_arrays.h>

namespace pybind11 {
namespace detail {
// uuid <-> str in the canonical text form; a malformed text raises the
// library's invalid-input error.
template <>
struct type_caster<quarn::uuid> {
    PYBIND11_TYPE_CASTER(quarn::uuid, const_name("str"));

    bool load(handle source, bool) {
        if (!isinstance<str>(source)) {
            return false;
        }
        value = quarn::uuid{source.cast<std::string>()};
        return true;
    }

    static handle cast(const quarn::uuid& id, return_value_policy, handle) {
        return str(id.string()).release();
    }
};

// Named strings (component types, mesh types, implementation keys) <-> str.
template <typename Tag>
struct type_caster<quarn::NamedType<Tag>> {
    PYBIND11_TYPE_CASTER(quarn::NamedType<Tag>, const_name("str"));

    bool load(handle source, bool) {
        if (!isinstance<str>(source)) {
            return false;
        }
        value = quarn::NamedType<Tag>{source.cast<std::string>()};
        return true;
    }

    static handle cast(const quarn::NamedType<Tag>& named, return_value_policy,
                       handle) {
        return str(named.get()).release();
    }
};

// Point <-> tuple of floats; a sequence of the point's dimension converts.
template <quarn::index_t dimension>
struct type_caster<quarn::Point<dimension>> {
    PYBIND11_TYPE_CASTER(quarn::Point<dimension>,
                         const_name("tuple[float, ...]"));

    bool load(handle source, bool convert) {
        make_caster<std::array<double, dimension>> coordinates;
        if (!coordinates.load(source, convert)) {
            return false;
        }
        value = quarn::Point<dimension>{
            cast_op<std::array<double, dimension>&&>(std::move(coordinates))};
        return true;
    }

    static handle cast(const quarn::Point<dimension>& point,
                       return_value_policy, handle) {
        tuple coordinates(dimension);
        for (quarn::index_t axis = 0; axis < dimension; ++axis) {
            coordinates[axis] = float_(point.value(axis));
        }
        return coordinates.release();
    }
};

// A read-only span argument, filled from any Python sequence. Spans of
// indices take numpy arrays and sequences of int through the checked index
// conversion (negative values and non-integers are refused), without a
// copy for a contiguous uint32 array. The span lives as long as the call.
template <typename T>
struct type_caster<absl::Span<const T>> {
    PYBIND11_TYPE_CASTER(absl::Span<const T>, const_name("Sequence[") +
                                                  make_caster<T>::name +
                                                  const_name("]"));

    bool load(handle source, bool convert) {
        if constexpr (std::is_same_v<T, quarn::index_t>) {
            if (isinstance<str>(source) || isinstance<bytes>(source)) {
                return false;
            }
            indices_ = quarn::python::read_indices(source, 0, "indices");
            value = absl::Span<const T>{indices_.data(), indices_.size()};
            return true;
        } else {
            if (!storage_.load(source, convert)) {
                return false;
            }
            const std::vector<T>& items = storage_;
            value = absl::Span<const T>{items.data(), items.size()};
            return true;
        }
    }

    static handle cast(absl::Span<const T> span, return_value_policy policy,
                       handle parent) {
        return list_caster<std::vector<T>, T>::cast(
            std::vector<T>(span.begin(), span.end()), policy, parent);
    }

private:
    quarn::python::Indices indices_;
    make_caster<std::vector<T>> storage_;
};
} // namespace detail

// The public mesh classes are bound; their implementations are not. These
// hooks give a returned SurfaceMesh or SolidMesh the Python type of the
// bound class it is an instance of.
template <typename Base, typename First, typename Second>
struct quarn_two_kind_hook {
    static const void* get(const Base* source, const std::type_info*& type) {
        if (const auto* first = dynamic_cast<const First*>(source)) {
            type = &typeid(First);
            return first;
        }
        if (const auto* second = dynamic_cast<const Second*>(source)) {
            type = &typeid(Second);
            return second;
        }
        type = nullptr;
        return source;
    }
};

template <quarn::index_t dimension>
struct polymorphic_type_hook<quarn::SurfaceMesh<dimension>>
    : quarn_two_kind_hook<quarn::SurfaceMesh<dimension>,
                          quarn::TriangulatedSurface<dimension>,
                          quarn::PolygonalSurface<dimension>> {};

template <>
struct polymorphic_type_hook<quarn::SolidMesh<3>>
    : quarn_two_kind_hook<quarn::SolidMesh<3>, quarn::TetrahedralSolid<3>,
                          quarn::PolyhedralSolid<3>> {};

} // namespace pybind11
