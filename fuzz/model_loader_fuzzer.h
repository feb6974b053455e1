#pragma once

// The body of the native Section and BRep loader targets.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/binary_stream_checksum.h>
#include <quarn/model/detail/model_io.h>

#include "fuzz_checks.h"

namespace quarn {
namespace fuzz {
// Loads the bytes as a native file of Model, their checksum mended first
// so that mutations reach past it. A refusal must be an invalid-input
// exception; a model loaded must save and load again, to the same bytes.
template <typename Model>
int fuzz_model_loader(const std::uint8_t* data, std::size_t size) {
    set_up();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() >= 4) {
        const auto crc =
            detail::update_crc32(0, bytes.data(), bytes.size() - 4);
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[bytes.size() - 4 + k] =
                static_cast<char>((crc >> (8 * k)) & 0xFFu);
        }
    }
    std::istringstream input{bytes};
    std::string saved;
    try {
        const auto model =
            detail::read_model<Model>(input, bytes.size(), "fuzz_load");
        std::ostringstream output;
        detail::write_model(model, output, "fuzz_save");
        saved = output.str();
    } catch (const OpenQuarnException& error) {
        expect_invalid_input(error);
        return 0;
    }
    try {
        std::istringstream again{saved};
        const auto model =
            detail::read_model<Model>(again, saved.size(), "fuzz_reload");
        std::ostringstream output;
        detail::write_model(model, output, "fuzz_save_again");
        if (output.str() != saved) {
            finding("a loaded model saves differently once loaded again");
        }
    } catch (const OpenQuarnException& error) {
        finding(std::string{"a loaded model saved a file it cannot load: "} +
                error.what());
    }
    return 0;
}
} // namespace fuzz
} // namespace quarn
