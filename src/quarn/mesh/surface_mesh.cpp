#include <quarn/mesh/detail/mesh_registration.h>

namespace quarn {
namespace detail {
void register_surface_meshes() {}
} // namespace detail
} // namespace quarn
