#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include <absl/types/span.h>

#include <quarn/basic/compact_list.h>
#include <quarn/basic/linked_hash_map.h>

namespace quarn {
// Many-to-many mapping from inputs to outputs, kept as two
// insertion-ordered maps: each input to the list of its outputs, each
// output to the list of its inputs. A list holds a value at most once and
// keeps the order of mapping; an entry whose list becomes empty disappears.
// An input or output erased and mapped again goes to the end.
template <typename From, typename To = From>
class GenericMapping {
public:
    using InputList = CompactList<From>;
    using OutputList = CompactList<To>;
    using InputToOutputs = LinkedHashMap<From, OutputList>;
    using OutputToInputs = LinkedHashMap<To, InputList>;

    // Links `in` to `out`; does nothing when the pair is already present.
    void map(const From& in, const To& out) {
        auto& outputs = in2out_[in];
        if (std::find(outputs.begin(), outputs.end(), out) != outputs.end()) {
            return;
        }
        outputs.push_back(out);
        out2in_[out].push_back(in);
    }

    // How many pairs ahead batch operations start their table lookups:
    // enough for the cache misses of scattered keys to overlap.
    static constexpr std::size_t PREFETCH_DISTANCE = 8;

    // Links every pair in order, as map() one after the other would, with
    // the table lookups of the next pairs started ahead: for large batches
    // of scattered keys.
    void map_all(absl::Span<const std::pair<From, To>> pairs) {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (i + PREFETCH_DISTANCE < pairs.size()) {
                in2out_.prefetch(pairs[i + PREFETCH_DISTANCE].first);
                out2in_.prefetch(pairs[i + PREFETCH_DISTANCE].second);
            }
            map(pairs[i].first, pairs[i].second);
        }
    }

    // Starts loading the memory that queries and links on input `in` will
    // read (see map_all).
    void prefetch_input(const From& in) const { in2out_.prefetch(in); }

    // Starts loading the memory that queries and links on output `out`
    // will read.
    void prefetch_output(const To& out) const { out2in_.prefetch(out); }

    // Removes the pair (`in`, `out`) if present, and the entries left
    // without links.
    void un_map(const From& in, const To& out) {
        const auto it = in2out_.find(in);
        if (it == in2out_.end() || !remove_value(it->second, out)) {
            return;
        }
        if (it->second.empty()) {
            in2out_.erase(it);
        }
        detach(out2in_, out, in);
    }

    // Tells whether `in` has at least one output.
    bool has_mapping_input(const From& in) const {
        return in2out_.contains(in);
    }

    // Tells whether `out` has at least one input.
    bool has_mapping_output(const To& out) const {
        return out2in_.contains(out);
    }

    // Tells whether the pair (`in`, `out`) is present.
    bool has_mapping(const From& in, const To& out) const {
        const auto it = in2out_.find(in);
        return it != in2out_.end() &&
               std::find(it->second.begin(), it->second.end(), out) !=
                   it->second.end();
    }

    // Returns the outputs of `in` in mapping order. Throws std::out_of_range
    // when `in` has none.
    const OutputList& in2out(const From& in) const { return in2out_.at(in); }

    // Returns the inputs of `out` in mapping order. Throws
    // std::out_of_range when `out` has none.
    const InputList& out2in(const To& out) const { return out2in_.at(out); }

    // Removes `in` with all its links, and the outputs left without inputs.
    void erase_in(const From& in) {
        const auto it = in2out_.find(in);
        if (it == in2out_.end()) {
            return;
        }
        for (const auto& out : it->second) {
            detach(out2in_, out, in);
        }
        in2out_.erase(it);
    }

    // Removes `out` with all its links, and the inputs left without
    // outputs.
    void erase_out(const To& out) {
        const auto it = out2in_.find(out);
        if (it == out2in_.end()) {
            return;
        }
        for (const auto& in : it->second) {
            detach(in2out_, in, out);
        }
        out2in_.erase(it);
    }

    // Returns the inputs with their outputs, in insertion order.
    const InputToOutputs& in2out_map() const { return in2out_; }

    // Returns the outputs with their inputs, in insertion order.
    const OutputToInputs& out2in_map() const { return out2in_; }

    // Returns the number of inputs.
    std::size_t size_in() const { return in2out_.size(); }

    // Returns the number of outputs.
    std::size_t size_out() const { return out2in_.size(); }

    // Tells whether the mapping holds no pair.
    bool empty() const { return in2out_.empty(); }

    // Reserves room for `count` inputs and outputs.
    void reserve(std::size_t count) {
        in2out_.reserve(count);
        out2in_.reserve(count);
    }

    // Removes every pair.
    void clear() {
        in2out_.clear();
        out2in_.clear();
    }

    friend bool operator==(const GenericMapping& a, const GenericMapping& b) {
        return a.in2out_ == b.in2out_ && a.out2in_ == b.out2in_;
    }
    friend bool operator!=(const GenericMapping& a, const GenericMapping& b) {
        return !(a == b);
    }

private:
    template <typename List, typename Value>
    static bool remove_value(List& list, const Value& value) {
        const auto it = std::find(list.begin(), list.end(), value);
        if (it == list.end()) {
            return false;
        }
        list.erase(it);
        return true;
    }

    // Removes `value` from the list of `key` in `map`, and the entry when
    // its list becomes empty.
    template <typename Map, typename Key, typename Value>
    static void detach(Map& map, const Key& key, const Value& value) {
        const auto it = map.find(key);
        if (it == map.end()) {
            return;
        }
        remove_value(it->second, value);
        if (it->second.empty()) {
            map.erase(it);
        }
    }

    InputToOutputs in2out_;
    OutputToInputs out2in_;
};
} // namespace quarn
