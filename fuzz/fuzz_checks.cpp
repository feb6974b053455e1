#include "fuzz_checks.h"

#include <cstdlib>
#include <iostream>

#include <gtest/gtest.h>

#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/conversion/common/quarn_conversion_model_library.h>

namespace {
// A failed EXPECT of a shared test helper, met outside any test, reaches
// the listeners: turn it into a finding.
class AbortOnFailure : public ::testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed()) {
            quarn::fuzz::finding(result.message());
        }
    }
};
} // namespace

namespace quarn {
namespace fuzz {
void set_up() {
    static const bool done = [] {
        QuarnConversionModelLibrary::initialize();
        Logger::set_level(Logger::Level::off);
        ::testing::UnitTest::GetInstance()->listeners().Append(
            new AbortOnFailure);
        return true;
    }();
    (void)done;
}

void finding(std::string_view what) {
    std::cerr << "fuzz finding: " << what << std::endl;
    std::abort();
}

void expect_invalid_input(const OpenQuarnException& error) {
    if (error.kind() != ExceptionKind::INVALID_INPUT) {
        finding(error.what());
    }
}
} // namespace fuzz
} // namespace quarn
