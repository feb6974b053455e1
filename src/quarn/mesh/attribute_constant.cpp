/*
 * Explicit instantiations matching the extern declarations in the header, so code using these
 * value types links to this library's single copy instead of instantiating its own.
 */
#include <quarn/mesh/attribute_constant.h>

namespace quarn {
template class ConstantAttribute<bool>;
template class ConstantAttribute<int>;
template class ConstantAttribute<index_t>;
template class ConstantAttribute<float>;
template class ConstantAttribute<double>;
template class ConstantAttribute<uuid>;
template class ConstantAttribute<std::string>;
template class ConstantAttribute<std::array<double, 2>>;
template class ConstantAttribute<std::array<double, 3>>;
template class ConstantAttribute<std::vector<index_t>>;
} // namespace quarn
