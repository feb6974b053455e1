#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include <absl/strings/str_cat.h>

namespace quarn {
namespace detail {
template <typename T, typename = void>
struct HasStringMember : std::false_type {};
template <typename T>
struct HasStringMember<T,
                       std::void_t<decltype(std::declval<const T&>().string())>>
    : std::true_type {};

// This Abseil has its own string_view: hand std::string_view over as one.
inline absl::string_view concat_piece(std::string_view text) {
    return {text.data(), text.size()};
}

template <typename T>
decltype(auto) concat_piece(const T& value) {
    if constexpr (HasStringMember<T>::value) {
        return value.string();
    } else {
        return (value);
    }
}
} // namespace detail

// Concatenates the text forms of `pieces` into one string: numbers and
// strings as absl::StrCat writes them, objects with a string() member
// (identifiers, points) through it.
template <typename... Args>
std::string concat(const Args&... pieces) {
    return absl::StrCat(detail::concat_piece(pieces)...);
}
} // namespace quarn
