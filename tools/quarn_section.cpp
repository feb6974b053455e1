// quarn-section: converts a 2D triangle or polygon mesh into a Section and
// prints a summary of its topology.
//
// Input: the Wavefront OBJ subset of obj_reader.h: "v x y [z]" vertices,
// "f a b c ..." polygons, "l a b ..." chains of edges that must become
// line edges, "p a ..." vertices that must become corners; indices count
// from 1; '#' starts a comment.
//
// Usage: quarn-section <mesh.obj>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <quarn/conversion/common/quarn_conversion_model_library.h>

#include "section_job.h"

int main(int argc, char** argv) {
    try {
        quarn::QuarnConversionModelLibrary::initialize();
    } catch (const std::exception& error) {
        std::cerr << "quarn-section: " << error.what() << "\n";
        return 1;
    }
    return quarn::tools::run_quarn_section(
        std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
