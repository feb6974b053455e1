#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quarn {
namespace tools {
// Runs quarn-section on its command-line arguments (without the program
// name): reads the OBJ file they name (see obj_reader.h), converts it into
// a Section and prints a summary of its topology on `out`. Returns the exit
// code: 0 on success, 1 when the file or the conversion fails, with the
// reason on `err` ("quarn-section: <file>:<line>: <problem>", elements
// numbered from 1 as in the file), 2 on a usage error. The model library
// must be initialised.
int run_quarn_section(const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err);
} // namespace tools
} // namespace quarn
