#pragma once

// The whole public API of the modifier layer.

#include <quarn/modifier/geometric_modifier.h>
#include <quarn/modifier/graph_modifier.h>
#include <quarn/modifier/quarn_common_modifier_model_library.h>
#include <quarn/modifier/solid_mesh_modifier.h>
#include <quarn/modifier/surface_mesh_modifier.h>
#include <quarn/modifier/tetrahedral_solid_modifier.h>
#include <quarn/modifier/triangulated_surface_modifier.h>
