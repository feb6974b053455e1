/*
 * Explicitly instantiates VariableAttribute for each value type the header declares extern, so the
 * library compiles their code once and users link to it instead of building it again.
 */
#include <quarn/mesh/attribute_variable.h>

namespace quarn {
template class VariableAttribute<bool>;
template class VariableAttribute<int>;
template class VariableAttribute<index_t>;
template class VariableAttribute<float>;
template class VariableAttribute<double>;
template class VariableAttribute<uuid>;
template class VariableAttribute<std::string>;
template class VariableAttribute<std::array<double, 2>>;
template class VariableAttribute<std::array<double, 3>>;
template class VariableAttribute<std::vector<index_t>>;
} // namespace quarn
