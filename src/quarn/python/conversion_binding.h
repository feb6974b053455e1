#pragma once

// Adapters that turn a library operation into the Python function of the
// conversion module: conversions return their model and drop their
// mappings; in-place operations on a model hand the changed model to a new
// Python object. Each bound function is one line:
//     module.def("name", returning_model(&conversion));

#include <tuple>
#include <type_traits>
#include <utility>

namespace quarn {
namespace python {
namespace detail {
template <typename Record, typename = void>
struct HasModelMember : std::false_type {};

template <typename Record>
struct HasModelMember<Record,
                      std::void_t<decltype(std::declval<Record>().model)>>
    : std::true_type {};
} // namespace detail

// Returns the model of a conversion record: its `model` member, or the
// first member of a pair or tuple.
template <typename Record>
auto take_model(Record&& record) {
    if constexpr (detail::HasModelMember<Record>::value) {
        return std::move(record.model);
    } else {
        return std::get<0>(std::move(record));
    }
}

// Returns a function that runs `conversion` on the same arguments and
// returns the model of its record; the mappings are freed on return.
template <typename Record, typename... Args>
auto returning_model(Record (*conversion)(Args...)) {
    return [conversion](Args... args) {
        return take_model(conversion(std::forward<Args>(args)...));
    };
}

// Returns a function that runs `operation` on the model passed in, drops
// its result, and returns a new model holding the changed one. The model
// passed in is left empty and usable. Bind it with py::keep_alive<1, 0>():
// components Python reached before the call live on in the returned
// model, and the argument keeps it alive for them.
template <typename Model, typename Result, typename... Args>
auto moving_model_out(Result (*operation)(Model&, Args...)) {
    return [operation](Model& model, Args... args) {
        operation(model, std::forward<Args>(args)...);
        Model changed{std::move(model)};
        model = Model{};
        return changed;
    };
}
} // namespace python
} // namespace quarn
