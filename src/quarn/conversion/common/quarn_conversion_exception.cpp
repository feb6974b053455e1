/*
 * Constructors that fill the platform exception's fields. The conversion base fixes the project
 * name to "QuarnConversion" and passes the library name through. The model exception fixes the
 * library to "Model". Data and message are moved into the base.
 */
#include <quarn/conversion/common/quarn_conversion_exception.h>

#include <utility>

namespace quarn {
QuarnConversionException::QuarnConversionException(std::any data,
                                                   std::uint8_t kind,
                                                   std::string library,
                                                   std::string message)
    : OpenQuarnException(std::move(data), kind, "QuarnConversion",
                         std::move(library), std::move(message)) {}

QuarnConversionModelException::QuarnConversionModelException(
    std::any data, std::uint8_t kind, std::string message)
    : QuarnConversionException(std::move(data), kind, "Model",
                               std::move(message)) {}
} // namespace quarn
