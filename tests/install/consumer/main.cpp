// An outside program written against the installed headers and packages.
#include <iostream>

#include <quarn/basic.h>
#include <quarn/conversion.h>
#include <quarn/geometry.h>

// The three points hold two clusters under the 1e-6 tolerance: the first two lie 1e-7 apart and
// merge, and the point at x = 1 stays alone, so the check expects 2 unique points.
int main() {
    quarn::QuarnConversionModelLibrary::initialize();

    const quarn::NNSearch<3> search{{quarn::Point<3>({0., 0., 0.}),
                                     quarn::Point<3>({1e-7, 0., 0.}),
                                     quarn::Point<3>({1., 0., 0.})}};
    const auto info = search.colocated_index_mapping(1e-6);
    if (info.nb_unique_points() != 2) {
        std::cerr << "unexpected unique point count\n";
        return 1;
    }

    quarn::GenericMapping<quarn::index_t> mapping;
    // The pair maps input 0 to output 1, so output 1 must be reported as present.
    mapping.map(0, 1);
    if (!mapping.has_mapping_output(1)) {
        std::cerr << "mapping lost its pair\n";
        return 1;
    }

    try {
        // The expected project and library names are not part of the message text, so the catch
        // block checks that the exception supplies them along with the attached point.
        throw quarn::QuarnConversionModelException(
            quarn::Point<3>({1., 2., 3.}), quarn::ExceptionKind::INVALID_INPUT,
            "[consumer] test");
    } catch (const quarn::QuarnConversionModelException& e) {
        const auto point = std::any_cast<quarn::Point<3>>(e.data());
        if (e.kind() != 0 || e.project() != "QuarnConversion" ||
            e.library() != "Model" || point != quarn::Point<3>({1., 2., 3.})) {
            std::cerr << "exception lost its content\n";
            return 1;
        }
    }
    std::cout << "consumer ok\n";
    return 0;
}
