// Fuzz target: the native Section loader.
#include <quarn/model/section.h>

#include "model_loader_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
    return quarn::fuzz::fuzz_model_loader<quarn::Section>(data, size);
}
