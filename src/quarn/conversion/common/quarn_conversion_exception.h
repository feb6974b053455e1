#pragma once

#include <any>
#include <cstdint>
#include <string>

#include <quarn/basic/openquarn_exception.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
// Base of the exceptions of the conversion project (project
// "QuarnConversion").
class QUARN_CONVERSION_API QuarnConversionException
    : public OpenQuarnException {
public:
    // Stores the pieces; the message is assembled by the caller.
    QuarnConversionException(std::any data, std::uint8_t kind,
                             std::string library, std::string message);
};

// The exception the conversion library throws (project "QuarnConversion",
// library "Model"). Kind 0 (ExceptionKind::INVALID_INPUT) reports the
// caller's bad data, kind 1 (ExceptionKind::BROKEN_EXPECTATION) a state the
// algorithms should never reach. The data is empty or the Point where the
// problem was found. Messages start with the bracketed failing operation.
class QUARN_CONVERSION_API QuarnConversionModelException
    : public QuarnConversionException {
public:
    QuarnConversionModelException(std::any data, std::uint8_t kind,
                                  std::string message);
};
} // namespace quarn
