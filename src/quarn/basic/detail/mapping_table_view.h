/*
 * Presents a table of stored keys and encoded lists as a read-only range of decoded (key, list)
 * pairs. Nothing is decoded until an iterator is dereferenced, and then only the entry it points
 * at.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

namespace quarn {
namespace detail {
// One side of a mapping whose keys or lists are stored encoded (see
// MappingCodec), read as (key, list) pairs in insertion order. The pairs
// are decoded as they are read, and handed out by value.
template <typename Table, typename KeyCodec, typename ListCodec>
class MappingTableView {
    using TableIterator = typename Table::const_iterator;

public:
    using key_type =
        std::decay_t<decltype(std::declval<const KeyCodec&>().decode(
            std::declval<typename KeyCodec::Stored>()))>;
    using mapped_type =
        std::decay_t<decltype(std::declval<const ListCodec&>().decode_list(
            std::declval<const typename ListCodec::List&>()))>;
    using value_type = std::pair<key_type, mapped_type>;

    // The category is input because dereferencing builds a new pair each time, so no reference
    // into the table can be handed out; reading one entry twice decodes it twice.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = MappingTableView::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator() = default;
        const_iterator(TableIterator it, const KeyCodec* keys,
                       const ListCodec* lists)
            : it_(it), keys_(keys), lists_(lists) {}

        value_type operator*() const {
            return {keys_->decode(it_->first),
                    lists_->decode_list(it_->second)};
        }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        const_iterator operator++(int) {
            auto copy = *this;
            ++it_;
            return copy;
        }
        // Only table positions are compared, since iterators from one view share its codecs.
        friend bool operator==(const const_iterator& a,
                               const const_iterator& b) {
            return a.it_ == b.it_;
        }
        friend bool operator!=(const const_iterator& a,
                               const const_iterator& b) {
            return a.it_ != b.it_;
        }

    private:
        TableIterator it_;
        const KeyCodec* keys_{nullptr};
        const ListCodec* lists_{nullptr};
    };
    using iterator = const_iterator;

    // Only addresses are kept, so the table and both codecs must outlive the view and every
    // iterator taken from it.
    MappingTableView(const Table& table, const KeyCodec& keys,
                     const ListCodec& lists)
        : table_(&table), keys_(&keys), lists_(&lists) {}

    const_iterator begin() const { return {table_->begin(), keys_, lists_}; }
    const_iterator end() const { return {table_->end(), keys_, lists_}; }
    // Size and emptiness come straight from the table, without decoding any entry.
    std::size_t size() const { return table_->size(); }
    bool empty() const { return table_->empty(); }

private:
    const Table* table_;
    const KeyCodec* keys_;
    const ListCodec* lists_;
};
} // namespace detail
} // namespace quarn
