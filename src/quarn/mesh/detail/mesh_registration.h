#pragma once

namespace quarn {
namespace detail {
// Register the implementations and builders of each mesh kind with the
// factories; called once by the mesh library's initialisation.
void register_point_sets();
void register_graphs();
void register_edged_curves();
void register_surface_meshes();
void register_solid_meshes();
} // namespace detail
} // namespace quarn
