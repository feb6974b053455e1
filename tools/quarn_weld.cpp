// quarn-weld: reads a point cloud (one "x y z" point per line, blank lines
// and lines starting with '#' ignored), joins the points closer than the
// tolerance and prints how many distinct places remain.
//
// Usage: quarn-weld <points.xyz> [tolerance, default 1e-6]

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/conversion/common/quarn_conversion_model_library.h>
#include <quarn/geometry/nn_search.h>

namespace {
// Every line that is not blank and does not start with '#' after leading blanks must hold exactly
// three numbers; otherwise a message with the path and 1-based line number is thrown.
std::vector<quarn::Point<3>> read_points(const std::string& path) {
    std::ifstream file{path};
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<quarn::Point<3>> points;
    std::string line;
    std::size_t number = 0;
    while (std::getline(file, line)) {
        ++number;
        const auto start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        std::istringstream fields{line};
        std::array<double, 3> xyz;
        std::string rest;
        // If a fourth token can still be read, the line is refused: "1 2 3 4" fails just like "1
        // 2".
        if (!(fields >> xyz[0] >> xyz[1] >> xyz[2]) || (fields >> rest)) {
            throw std::runtime_error(path + ":" + std::to_string(number) +
                                     ": expected three numbers");
        }
        points.emplace_back(xyz);
    }
    return points;
}
} // namespace

int main(int argc, char** argv) {
    // The argument count is checked before the library is initialised, so a usage error returns 2
    // at once.
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: quarn-weld <points.xyz> [tolerance]\n";
        return 2;
    }
    try {
        quarn::QuarnConversionModelLibrary::initialize();
        double tolerance = 1e-6;
        if (argc == 3) {
            char* end = nullptr;
            // The whole argument must be consumed: "1e-3x" stops at 'x' and gives code 2.
            tolerance = std::strtod(argv[2], &end);
            if (end == argv[2] || *end != '\0') {
                std::cerr << "quarn-weld: invalid tolerance " << argv[2]
                          << "\n";
                return 2;
            }
        }
        auto points = read_points(argv[1]);
        // The count is taken before points is moved into the search.
        const auto nb_points = points.size();
        const quarn::NNSearch<3> search{std::move(points)};
        // Points within the tolerance are mapped to shared places; the two counts printed come
        // from this mapping.
        const auto info = search.colocated_index_mapping(tolerance);
        std::cout << "points:        " << nb_points << "\n"
                  << "tolerance:     " << tolerance << "\n"
                  << "unique points: " << info.nb_unique_points() << "\n"
                  << "joined points: " << info.nb_colocated_points() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "quarn-weld: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
