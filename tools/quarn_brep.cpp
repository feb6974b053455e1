// quarn-brep: converts separate triangulated or polygonal surfaces,
// polylines and point sets into a BRep (corners, lines, surfaces, blocks,
// model boundaries) and prints a summary of its topology and mappings.
//
// Input: a multi-object Wavefront OBJ subset (see brep_job.h): "v x y z"
// vertices shared by the file, then one "o name" object per mesh with its
// "f" polygons, "l" chains or "p" points; indices count from 1.
//
// Usage: quarn-brep <meshes.obj>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <quarn/conversion/common/quarn_conversion_model_library.h>

#include "brep_job.h"

int main(int argc, char** argv) {
    try {
        quarn::QuarnConversionModelLibrary::initialize();
    } catch (const std::exception& error) {
        std::cerr << "quarn-brep: " << error.what() << "\n";
        return 1;
    }
    return quarn::tools::run_quarn_brep(
        std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
