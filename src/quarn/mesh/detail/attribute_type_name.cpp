/*
 * Turns the mangled name of a type_info into its readable form with the C++ ABI demangler, falling
 * back to the raw name when demangling fails.
 */
#include <quarn/mesh/detail/attribute_type_name.h>

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

namespace quarn {
namespace detail {
std::string readable_type_name(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the unique_ptr frees it with std::free on every
    // return path.
    const std::unique_ptr<char, decltype(&std::free)> demangled{
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
        &std::free};
    if (status != 0 || !demangled) {
        return type.name();
    }
    return demangled.get();
}
} // namespace detail
} // namespace quarn
