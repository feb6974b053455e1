#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <absl/types/span.h>

#include <quarn/basic/compact_list.h>
#include <quarn/basic/detail/mapping_codec.h>
#include <quarn/basic/detail/mapping_table_view.h>
#include <quarn/basic/detail/packed_key_table.h>
#include <quarn/basic/linked_hash_map.h>

namespace quarn {
// Many-to-many mapping from inputs to outputs, kept as two
// insertion-ordered maps: each input to the list of its outputs, each
// output to the list of its inputs. A list holds a value at most once and
// keeps the order of mapping; an entry whose list becomes empty through
// un_map, erase_in or erase_out disappears. An input or output erased and
// mapped again goes to the end. The views of in2out_map() and out2in_map()
// and their iterators hold until the mapping next changes.
//
// Sparse records of what became of elements read an input without entry
// as "itself, unchanged". A deletion is therefore said, never implied:
// map_to_nothing(in) gives `in` an entry with an empty output list
// (is_deleted), which in2out_map() lists like any other and which mapping
// `in` to an output ends.
//
// Mesh vertices and elements (keys that detail::DenseKey marks) are stored
// packed, 8 bytes each, against a table of the components met, and their
// side of the mapping is a detail::PackedKeyTable: a mapping of a large
// mesh then holds about 35 bytes a pair. Their lists and tables are read
// decoded, by value; other keys are read in place, by reference.
template <typename From, typename To = From>
class GenericMapping {
    using InputCodec = detail::MappingCodec<From>;
    using OutputCodec = detail::MappingCodec<To>;
    using StoredFrom = typename InputCodec::Stored;
    using StoredTo = typename OutputCodec::Stored;
    // A side keyed by packed keys keeps them in a PackedKeyTable.
    template <typename Key, typename List>
    using Table = std::conditional_t<std::is_same_v<Key, detail::PackedKey>,
                                     detail::PackedKeyTable<List>,
                                     LinkedHashMap<Key, List>>;
    using InputTable = Table<StoredFrom, typename OutputCodec::List>;
    using OutputTable = Table<StoredTo, typename InputCodec::List>;
    // Both sides stored as they are: tables and lists read in place.
    static constexpr bool IN_PLACE =
        !detail::DenseKey<From>::value && !detail::DenseKey<To>::value;

public:
    using InputList = CompactList<From>;
    using OutputList = CompactList<To>;

    // Links `in` to `out`; does nothing when the pair is already present.
    void map(const From& in, const To& out) {
        const auto& in_key = in_codec_.encode(in);
        const auto& out_key = out_codec_.encode(out);
        link(in_key, out_key);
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
                prefetch_input(pairs[i + PREFETCH_DISTANCE].first);
                prefetch_output(pairs[i + PREFETCH_DISTANCE].second);
            }
            map(pairs[i].first, pairs[i].second);
        }
    }

    // Starts loading the memory that queries and links on input `in` will
    // read (see map_all).
    void prefetch_input(const From& in) const {
        if (const auto key = in_codec_.find(in)) {
            in2out_.prefetch(*key);
        }
    }

    // Starts loading the memory that queries and links on output `out`
    // will read.
    void prefetch_output(const To& out) const {
        if (const auto key = out_codec_.find(out)) {
            out2in_.prefetch(*key);
        }
    }

    // Removes the pair (`in`, `out`) if present, and the entries left
    // without links.
    void un_map(const From& in, const To& out) {
        const auto in_key = in_codec_.find(in);
        const auto out_key = out_codec_.find(out);
        if (!in_key || !out_key) {
            return;
        }
        const auto it = in2out_.find(*in_key);
        if (it == in2out_.end() || !remove_value(it->second, *out_key)) {
            return;
        }
        if (it->second.empty()) {
            in2out_.erase(it);
        }
        detach(out2in_, *out_key, *in_key);
    }

    // Records that `in` became nothing: its links go and it keeps an
    // entry with no output. Does nothing when it is already so.
    void map_to_nothing(const From& in) {
        erase_in(in);
        in2out_[in_codec_.encode(in)];
    }

    // Records that output `out` is gone: removes it with its links, and
    // the inputs it leaves without output are recorded deleted
    // (map_to_nothing). Linear in the inputs of `out`.
    void delete_out(const To& out) { remove_output(out, true); }

    // Tells whether `in` has an entry without output (map_to_nothing).
    bool is_deleted(const From& in) const {
        const auto key = in_codec_.find(in);
        if (!key) {
            return false;
        }
        const auto it = in2out_.find(*key);
        return it != in2out_.end() && it->second.empty();
    }

    // Tells whether `in` has an entry: outputs, or none when deleted.
    bool has_mapping_input(const From& in) const {
        const auto key = in_codec_.find(in);
        return key && in2out_.contains(*key);
    }

    // Tells whether `out` has at least one input.
    bool has_mapping_output(const To& out) const {
        const auto key = out_codec_.find(out);
        return key && out2in_.contains(*key);
    }

    // Tells whether the pair (`in`, `out`) is present.
    bool has_mapping(const From& in, const To& out) const {
        const auto in_key = in_codec_.find(in);
        const auto out_key = out_codec_.find(out);
        if (!in_key || !out_key) {
            return false;
        }
        const auto it = in2out_.find(*in_key);
        return it != in2out_.end() &&
               std::find(it->second.begin(), it->second.end(), *out_key) !=
                   it->second.end();
    }

    // Returns the outputs of `in` in mapping order (an OutputList), empty
    // when it is deleted. Throws std::out_of_range when `in` has no entry.
    decltype(auto) in2out(const From& in) const {
        return out_codec_.decode_list(in2out_.at(stored(in_codec_, in)));
    }

    // Returns the inputs of `out` in mapping order (an InputList). Throws
    // std::out_of_range when `out` has none.
    decltype(auto) out2in(const To& out) const {
        return in_codec_.decode_list(out2in_.at(stored(out_codec_, out)));
    }

    // Removes `in` with all its links, and the outputs left without inputs.
    void erase_in(const From& in) {
        const auto key = in_codec_.find(in);
        if (!key) {
            return;
        }
        const auto it = in2out_.find(*key);
        if (it == in2out_.end()) {
            return;
        }
        for (const auto& out : it->second) {
            detach(out2in_, out, *key);
        }
        in2out_.erase(it);
    }

    // Removes `out` with all its links, and the inputs left without
    // outputs.
    void erase_out(const To& out) { remove_output(out, false); }

    // Returns the inputs with their outputs, in insertion order: a range
    // of (input, OutputList) pairs.
    decltype(auto) in2out_map() const {
        if constexpr (IN_PLACE) {
            return (in2out_);
        } else {
            return detail::MappingTableView<InputTable, InputCodec,
                                            OutputCodec>{in2out_, in_codec_,
                                                         out_codec_};
        }
    }

    // Returns the outputs with their inputs, in insertion order: a range
    // of (output, InputList) pairs.
    decltype(auto) out2in_map() const {
        if constexpr (IN_PLACE) {
            return (out2in_);
        } else {
            return detail::MappingTableView<OutputTable, OutputCodec,
                                            InputCodec>{out2in_, out_codec_,
                                                        in_codec_};
        }
    }

    // Returns the number of inputs, deleted ones included.
    std::size_t size_in() const { return in2out_.size(); }

    // Returns the number of outputs.
    std::size_t size_out() const { return out2in_.size(); }

    // Tells whether the mapping holds no entry (no pair, no deletion).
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
        in_codec_ = InputCodec{};
        out_codec_ = OutputCodec{};
    }

    friend bool operator==(const GenericMapping& a, const GenericMapping& b) {
        if constexpr (IN_PLACE) {
            return a.in2out_ == b.in2out_ && a.out2in_ == b.out2in_;
        } else {
            return same_entries(a.in2out_map(), b.in2out_map()) &&
                   same_entries(a.out2in_map(), b.out2in_map());
        }
    }
    friend bool operator!=(const GenericMapping& a, const GenericMapping& b) {
        return !(a == b);
    }

private:
    // The stored form of `value`. Throws std::out_of_range, as the tables
    // do for a missing key, when no key of its group was ever stored.
    template <typename Codec, typename Value>
    static auto stored(const Codec& codec, const Value& value) {
        const auto key = codec.find(value);
        if (!key) {
            throw std::out_of_range("absl::linked_hash_map::at");
        }
        return *key;
    }

    // Removes `out` with its links; the inputs it leaves without output
    // lose their entry, or keep it empty (deleted) when `say_deleted`.
    void remove_output(const To& out, bool say_deleted) {
        const auto key = out_codec_.find(out);
        if (!key) {
            return;
        }
        const auto it = out2in_.find(*key);
        if (it == out2in_.end()) {
            return;
        }
        for (const auto& in : it->second) {
            if (!say_deleted) {
                detach(in2out_, in, *key);
                continue;
            }
            const auto entry = in2out_.find(in);
            if (entry != in2out_.end()) {
                remove_value(entry->second, *key);
            }
        }
        out2in_.erase(it);
    }

    void link(const StoredFrom& in, const StoredTo& out) {
        auto& outputs = in2out_[in];
        if (std::find(outputs.begin(), outputs.end(), out) != outputs.end()) {
            return;
        }
        outputs.push_back(out);
        out2in_[out].push_back(in);
    }

    template <typename View>
    static bool same_entries(const View& a, const View& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin());
    }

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

    InputCodec in_codec_;
    OutputCodec out_codec_;
    InputTable in2out_;
    OutputTable out2in_;
};
} // namespace quarn
