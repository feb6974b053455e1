#pragma once

#include <quarn/basic/uuid.h>
#include <quarn/conversion/conversion_export.h>

namespace quarn {
namespace detail {
// Returns the identifier that marks "no component" in attributes: one
// random uuid made once per process and never given to a component.
QUARN_CONVERSION_API const uuid& unset_uuid();
} // namespace detail
} // namespace quarn
