#pragma once

#include <string_view>
#include <vector>

#include <quarn/basic/index.h>

namespace quarn {
class AttributeManager;
class uuid;
namespace detail {
class BinaryStreamWriter;
// Compares the numbering of an edge or facet list with the one a load
// rebuilds: entries numbered by first meeting in the walk of the elements,
// each with the vertex order of that meeting. Loading cannot give any
// other numbering, so a list edited away from it is saved renumbered.
class ListNumbering {
public:
    // Starts the walk over a list of `nb_entries` entries.
    explicit ListNumbering(index_t nb_entries)
        : nb_entries_(nb_entries), met_(nb_entries, false) {}

    // Records that the walk meets `entry`, with its stored vertices in the
    // order met (`same_order`) or not.
    void meet(index_t entry, bool same_order) {
        if (met_[entry]) {
            return;
        }
        met_[entry] = true;
        is_kept_ = is_kept_ && same_order && entry == new2old_.size();
        new2old_.push_back(entry);
    }

    // Tells whether the list is numbered and oriented as a load rebuilds
    // it.
    bool is_kept() const { return is_kept_ && new2old_.size() == nb_entries_; }

    // Returns the number of entries the elements meet, which a load keeps.
    index_t nb_kept() const { return static_cast<index_t>(new2old_.size()); }

    // Returns the number of entries no element meets, which a load drops.
    index_t nb_dropped() const {
        return nb_entries_ - static_cast<index_t>(new2old_.size());
    }

    // Returns, for each entry of the rebuilt list, the entry it comes
    // from; null when is_kept().
    const std::vector<index_t>* new2old() const {
        return is_kept() ? nullptr : &new2old_;
    }

private:
    index_t nb_entries_;
    std::vector<bool> met_;
    std::vector<index_t> new2old_;
    bool is_kept_{true};
};

// Writes the size of an edge or facet list as a load rebuilds it and the
// attributes of its entries in that numbering; warns, naming the list
// (`entries`, "edges"...), the `elements` that number it and the mesh,
// when it is saved renumbered.
void write_list(BinaryStreamWriter& writer, const ListNumbering& numbering,
                const AttributeManager& attributes, std::string_view entries,
                std::string_view elements, const uuid& mesh);
} // namespace detail
} // namespace quarn
