#include <quarn/conversion/common/unset_uuid.h>

namespace quarn {
namespace detail {
const uuid& unset_uuid() {
    static const uuid UNSET;
    return UNSET;
}
} // namespace detail
} // namespace quarn
