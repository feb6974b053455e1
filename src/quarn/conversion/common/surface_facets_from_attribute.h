#pragma once

#include <string_view>
#include <vector>

#include <quarn/basic/index.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
template <index_t dimension>
class SolidMesh;

// Returns the facets of the solid's facet list that separate two adjacent
// polyhedra whose values of the polyhedron attribute `attribute_name`
// differ, each once, in the order found: polyhedra by increasing index,
// each facet seen from its smaller polyhedron. Any numeric attribute
// works: integer region ids are compared exactly, floating values as
// floats; a NaN value differs from every value. Polyhedra count as
// adjacent only through the solid's adjacency. Enables the facet list when
// it is off; nothing else of the solid changes. Throws
// QuarnConversionModelException (kind 0) "[surface_facets_from_attribute]
// Attribute not found" when there is no such attribute, and (kind 0) when
// its values are not numeric.
QUARN_CONVERSION_API std::vector<index_t>
surface_facets_from_attribute(SolidMesh<3>& solid,
                              std::string_view attribute_name);
} // namespace quarn
