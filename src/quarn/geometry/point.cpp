/*
 * Holds the out-of-line parts of Point, namely the thrown division error and the text form,
 * instantiated for dimensions 2 and 3.
 */
#include <quarn/geometry/point.h>

#include <charconv>

#include <quarn/basic/openquarn_exception.h>

namespace quarn {
namespace detail {
void throw_division_by_zero() {
    throw OpenQuarnGeometryException(
        {}, ExceptionKind::INVALID_INPUT,
        "[Point::operator/] Cannot divide Point by something close to zero");
}
} // namespace detail

template <index_t dimension>
std::string Point<dimension>::string() const {
    std::string text;
    // 32 characters exceed the longest shortest-round-trip form of a double, so to_chars cannot
    // run out of room and result.ptr marks the end.
    char buffer[32];
    for (index_t axis = 0; axis < dimension; ++axis) {
        if (axis != 0) {
            text.push_back(' ');
        }
        const auto result =
            std::to_chars(buffer, buffer + sizeof(buffer), values_[axis]);
        text.append(buffer, result.ptr);
    }
    return text;
}

template class Point<2>;
template class Point<3>;
} // namespace quarn
