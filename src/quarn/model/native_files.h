#pragma once

#include <string_view>

#include <quarn/model/model_export.h>

namespace quarn {
class BRep;
class Section;

// Native model files: a versioned, checksummed binary format (described
// in detail/model_io.h) holding everything a model keeps: components in
// their order with uuids, names, active flags and meshes (implementation,
// uuid, name, points, elements, adjacency, edge and facet lists,
// attributes of the common value types), relations in creation order,
// collection and model boundary items in order, unique vertices with
// their registrations in order. File names are used as given; the native
// extensions are BRep::native_extension() and
// Section::native_extension().

// Saves `brep` to the file `filename`, replacing it. Throws
// OpenQuarnModelException (kind 0) naming the file when it cannot be
// written (missing folder, disk full) or the model cannot be saved (two
// components sharing a uuid, a name that is not UTF-8); a failed save may
// leave a partial file, which load_brep refuses. Left out with a warning:
// attributes of other value types, relations and unique-vertex
// registrations naming a component or mesh vertex the model lacks, and
// edge or facet list entries no element uses (the lists are saved
// numbered as their elements number them, values following). Callers
// wanting a best-effort save, such as a debug file written before an
// error is reported, catch the exception.
QUARN_MODEL_API void save_brep(const BRep& brep, std::string_view filename);

// Loads the BRep saved in the file `filename`, as save_brep describes;
// relation indices (Relationships::relation_index) count from 0 again.
// Throws OpenQuarnModelException (kind 0) naming the file and the problem
// when the file cannot be read or its content is truncated, corrupted or
// hostile (wrong magic bytes or version, counts beyond the file size,
// indices out of range, relations no model can have, unknown mesh
// implementation keys, bad texts); no
// model is returned then. Loading time and peak heap grow linearly with
// the file size whatever the content: counts and layouts the remaining
// bytes could not pay for are refused before anything is allocated for
// them. Heap peak per byte of file, as bench/native_files_bench.cpp
// measures it: 3.5 to 4.1 for meshes of triangles and tetrahedra, about 8
// for polyhedra at the layout limit and for models of many one-point
// corners, 24 for unique vertices without registration (a byte each in
// the file). The model library must be initialised.
QUARN_MODEL_API BRep load_brep(std::string_view filename);

// Saves `section` to the file `filename`, as save_brep does.
QUARN_MODEL_API void save_section(const Section& section,
                                  std::string_view filename);

// Loads the Section saved in the file `filename`, as load_brep does.
QUARN_MODEL_API Section load_section(std::string_view filename);
} // namespace quarn
