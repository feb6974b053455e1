// Fuzz target: convert_surface_elements_into_section on a mesh decoded
// from the bytes (surface_elements_bytes.h). A refusal must be an
// invalid-input exception; a conversion must keep the mapping contract.
#include <cstddef>
#include <cstdint>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/conversion/from_elements/surface_elements_conversion.h>
#include <quarn/conversion/testing/mapping_contract.h>

#include "fuzz_checks.h"
#include "surface_elements_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
    quarn::fuzz::set_up();
    auto input = quarn::fuzz::decode_surface_elements(data, size);
    try {
        const auto result = quarn::convert_surface_elements_into_section(
            *input.mesh, input.corners, input.lines);
        quarn::testing::expect_conversion_outputs_exist(result);
    } catch (const quarn::OpenQuarnException& error) {
        quarn::fuzz::expect_invalid_input(error);
    }
    return 0;
}
