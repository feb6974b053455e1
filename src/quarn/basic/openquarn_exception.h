#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <string>

#include <quarn/basic/basic_export.h>

namespace quarn {
// Kinds carried by every exception of the platform and of the libraries
// built on it.
struct ExceptionKind {
    // The caller's data breaks a precondition.
    static constexpr std::uint8_t INVALID_INPUT = 0;
    // A state the algorithms should never reach.
    static constexpr std::uint8_t BROKEN_EXPECTATION = 1;
};

// Base of every exception thrown by the platform and the libraries built
// on it: a full message, a one-byte kind, the names of the project and
// library that threw, and optional data for diagnosis (often the Point
// where the problem was found).
class QUARN_BASIC_API OpenQuarnException : public std::exception {
public:
    // Stores the pieces; the message is assembled by the caller.
    OpenQuarnException(std::any data, std::uint8_t kind, std::string project,
                       std::string library, std::string message);

    ~OpenQuarnException() override;

    // Returns the full message.
    const char* what() const noexcept override;

    // Returns the kind: ExceptionKind::INVALID_INPUT or BROKEN_EXPECTATION.
    std::uint8_t kind() const { return kind_; }

    // Returns the name of the project that threw ("OpenQuarn" for the
    // platform).
    const std::string& project() const { return project_; }

    // Returns the name of the library that threw.
    const std::string& library() const { return library_; }

    // Returns the data attached for diagnosis; empty when none.
    const std::any& data() const { return data_; }

private:
    std::any data_;
    std::uint8_t kind_;
    std::string project_;
    std::string library_;
    std::string message_;
};

// Thrown by the platform's basic facilities (project "OpenQuarn",
// library "Basic").
class QUARN_BASIC_API OpenQuarnBasicException : public OpenQuarnException {
public:
    OpenQuarnBasicException(std::any data, std::uint8_t kind,
                            std::string message);
};

// Thrown by points, vectors and geometric predicates (project
// "OpenQuarn", library "Geometry").
class QUARN_BASIC_API OpenQuarnGeometryException : public OpenQuarnException {
public:
    OpenQuarnGeometryException(std::any data, std::uint8_t kind,
                               std::string message);
};

// Thrown by meshes, their builders and factories (project "OpenQuarn",
// library "Mesh").
class QUARN_BASIC_API OpenQuarnMeshException : public OpenQuarnException {
public:
    OpenQuarnMeshException(std::any data, std::uint8_t kind,
                           std::string message);
};

// Thrown by models, their builders and mappings (project "OpenQuarn",
// library "Model").
class QUARN_BASIC_API OpenQuarnModelException : public OpenQuarnException {
public:
    OpenQuarnModelException(std::any data, std::uint8_t kind,
                            std::string message);
};
} // namespace quarn
