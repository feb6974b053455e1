#pragma once

// The whole public API of the conversion library.

#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/conversion/common/unset_uuid.h>
#include <quarn/conversion/from_elements/corners_lines_builder.h>
#include <quarn/conversion/from_elements/elements_conversion.h>
#include <quarn/conversion/from_elements/section_from_surface_elements_builder.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/conversion/from_elements/wireframe_builder_from_one_mesh.h>
