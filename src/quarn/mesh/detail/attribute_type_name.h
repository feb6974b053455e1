#pragma once

#include <string>
#include <typeinfo>

#include <quarn/mesh/mesh_export.h>

namespace quarn {
namespace detail {
// Returns the readable (demangled) name of `type`, such as "double"; the
// compiler's raw name when it cannot be demangled.
QUARN_MESH_API std::string readable_type_name(const std::type_info& type);
} // namespace detail
} // namespace quarn
