#pragma once

#include <quarn/mesh/detail/mesh_registration.h>

namespace quarn {
namespace detail {
// Register the solid implementations and their builders with the
// factories, each as the default of its type; called by
// register_solid_meshes().
void register_polyhedral_solids();
void register_tetrahedral_solids();

} // namespace detail
} // namespace quarn
