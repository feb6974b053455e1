/*
 * Implements the exception hierarchy. The base stores an arbitrary payload, a numeric kind,
 * project and library names, and a message, and what() returns that message. Each derived
 * constructor fills in the platform project name and its own library name (Basic, Geometry, Mesh
 * or Model) and passes the other arguments through.
 */
#include <quarn/basic/openquarn_exception.h>

#include <utility>

namespace {
// The one project name given to every exception constructed in this file.
constexpr char PLATFORM_PROJECT[] = "OpenQuarn";
} // namespace

namespace quarn {
// The string arguments are taken by value and moved into the members.
OpenQuarnException::OpenQuarnException(std::any data, std::uint8_t kind,
                                       std::string project, std::string library,
                                       std::string message)
    : data_(std::move(data)), kind_(kind), project_(std::move(project)),
      library_(std::move(library)), message_(std::move(message)) {}

OpenQuarnException::~OpenQuarnException() = default;

const char* OpenQuarnException::what() const noexcept {
    // The pointer points into message_, so it stays valid as long as the exception object.
    return message_.c_str();
}

OpenQuarnBasicException::OpenQuarnBasicException(std::any data,
                                                 std::uint8_t kind,
                                                 std::string message)
    : OpenQuarnException(std::move(data), kind, PLATFORM_PROJECT, "Basic",
                         std::move(message)) {}

OpenQuarnGeometryException::OpenQuarnGeometryException(std::any data,
                                                       std::uint8_t kind,
                                                       std::string message)
    : OpenQuarnException(std::move(data), kind, PLATFORM_PROJECT, "Geometry",
                         std::move(message)) {}

OpenQuarnMeshException::OpenQuarnMeshException(std::any data, std::uint8_t kind,
                                               std::string message)
    : OpenQuarnException(std::move(data), kind, PLATFORM_PROJECT, "Mesh",
                         std::move(message)) {}

OpenQuarnModelException::OpenQuarnModelException(std::any data,
                                                 std::uint8_t kind,
                                                 std::string message)
    : OpenQuarnException(std::move(data), kind, PLATFORM_PROJECT, "Model",
                         std::move(message)) {}
} // namespace quarn
