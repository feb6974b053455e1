#pragma once

// What every fuzz target shares: one-time set-up and the rule of what
// counts as a finding.

#include <string_view>

namespace quarn {
class OpenQuarnException;
namespace fuzz {
// Initialises the conversion library (and the platform libraries under
// it), silences the logger and makes every failed check of the shared test
// helpers (mapping_contract.h) abort. Runs once.
void set_up();

// Reports a finding on the standard error stream and aborts, which both
// libFuzzer and the replay driver report.
[[noreturn]] void finding(std::string_view what);

// Accepts an exception that reports the caller's bad data (kind 0);
// anything else is a finding.
void expect_invalid_input(const OpenQuarnException& error);
} // namespace fuzz
} // namespace quarn
