#pragma once

#include <string_view>

#include <quarn/basic/model_meshes_mapping.h>
#include <quarn/conversion/conversion_export.h>
#include <quarn/model/section.h>

namespace quarn {
template <index_t dimension>
class SurfaceMesh;

// What convert_surface_into_section_from_attribute returns.
struct SurfaceAttributeConversion {
    // The new model.
    Section section;
    // From the input surface (its uuid, polygon) and its border curve (the
    // curve's uuid, edge) to the corners, lines and surfaces they became.
    ModelMeshesElementMapping<> mesh_elements;
    // From the vertices of the input surface and of its border curve to
    // the component mesh vertices they became.
    ModelMeshesVertexMapping<> mesh_vertices;
};

// Converts a surface whose polygon attribute `attribute_name` marks regions
// into a Section: the adjacency between polygons of different values is
// cut in the caller's surface (integer region ids compared exactly,
// floating values as floats; a NaN value is cut from every neighbour),
// then the surface and the curve of its border (curve_from_surface_borders)
// are converted with convert_meshes_into_section. Throws
// QuarnConversionModelException (kind 0) "[convert_surface_into_section_
// from_attribute] Attribute not found." when there is no such attribute,
// and (kind 0) when its values are not numeric, in both cases before the
// surface is touched.
//
// Cost: about 1.5 µs and 340 bytes of peak heap per triangle for 1 M
// triangles in 100 regions (bench/surface_elements_bench.cpp, Release
// build, one core of a 2-core AMD EPYC server); the time per triangle grows
// with the number of regions.
QUARN_CONVERSION_API SurfaceAttributeConversion
convert_surface_into_section_from_attribute(SurfaceMesh<2>& surface,
                                            std::string_view attribute_name);
} // namespace quarn
