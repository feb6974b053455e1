/*
 * Compiles SparseAttribute once for each listed value type, matching the extern template
 * declarations in the header, so code using these types links to these instances rather than
 * building its own.
 */
#include <quarn/mesh/attribute_sparse.h>

namespace quarn {
template class SparseAttribute<bool>;
template class SparseAttribute<int>;
template class SparseAttribute<index_t>;
template class SparseAttribute<float>;
template class SparseAttribute<double>;
template class SparseAttribute<uuid>;
template class SparseAttribute<std::string>;
template class SparseAttribute<std::array<double, 2>>;
template class SparseAttribute<std::array<double, 3>>;
template class SparseAttribute<std::vector<index_t>>;
} // namespace quarn
