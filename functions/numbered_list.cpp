// SPDX-License-Identifier: MIT
// The numbered string lists and the sorted placement of their items.
#include "functions/numbered_list.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

// --- Sorted lists ---

// A text made ready once for many comparisons: its case-folded form and, in a locale with
// a collation, the collator's sort key (none for the empty text, which the collator puts
// before every other text whatever its key would say).
struct SortKey {
    std::u16string folded;
    std::optional<QCollatorSortKey> collated;
};

// The locale's case-insensitive comparison. Texts the collator ranks equal but that
// differ after case folding (ignorable characters, say) are told apart by their folded
// code points, so that equal means "the same text but for case".
//
// Comparing sort keys gives the collator's own order, and in the C locale, where the
// collator compares case-insensitively code unit by code unit, so does comparing the
// folded texts; each text is prepared once instead of at every comparison.
class ListCollation {
  public:
    ListCollation()
        : collator_(QLocale::system()), plain_(QLocale::system().language() == QLocale::C) {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
    }

    SortKey KeyOf(TextView text) const {
        SortKey key;
        Fold(text, key.folded);
        key.collated = Collated(text);
        return key;
    }

    int Compare(const SortKey& a, const SortKey& b) const {
        if (!plain_) {
            const int order = CompareCollated(a.collated, b.collated);
            if (order != 0) return order;
        }
        // Code unit by code unit, as QString::compare does, without its general path.
        return std::u16string_view(a.folded).compare(std::u16string_view(b.folded));
    }

    // True in the C locale, where the folded texts alone give the order.
    bool Plain() const { return plain_; }

    // Appends the case-folded UTF-16 form of text to out: what QString::toCaseFolded
    // gives, code point by code point.
    void Fold(TextView text, std::u16string& out) const {
        for (char32_t c : text) {
            if (c < 0x80) {
                out.push_back(char16_t(c >= U'A' && c <= U'Z' ? c + 32 : c));
                continue;
            }
            const char32_t f = QChar::toCaseFolded(c);
            if (f < 0x10000) {
                out.push_back(char16_t(f));
            } else {
                out.push_back(QChar::highSurrogate(f));
                out.push_back(QChar::lowSurrogate(f));
            }
        }
    }

    // The collator's sort key of text; none in the C locale and for the empty text.
    std::optional<QCollatorSortKey> Collated(TextView text) const {
        if (plain_ || text.empty()) return std::nullopt;
        return collator_.sortKey(ToQString(text));
    }

    static int CompareCollated(const std::optional<QCollatorSortKey>& a,
                               const std::optional<QCollatorSortKey>& b) {
        return a && b ? a->compare(*b) : int(bool(a)) - int(bool(b));
    }

  private:
    QCollator collator_;
    bool plain_;
};

const ListCollation& Collation() {
    static const ListCollation collation;
    return collation;
}

// The index at which text belongs in a sorted list; found tells whether an item there
// compares equal to it.
size_t SortedPosition(std::span<const Text> items, TextView text, bool& found) {
    const ListCollation& collation = Collation();
    const SortKey key = collation.KeyOf(text);
    size_t low = 0, high = items.size();
    found = false;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = collation.Compare(collation.KeyOf(items[middle]), key);
        if (order == 0) {
            found = true;
            return middle;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Sorts new items as adding them one by one would: ascending, and of items that compare
// equal only the first stays. The items are moved into place, each key made once; the
// folded texts of all items share one buffer.
std::vector<Text> SortedUnique(std::vector<Text>&& items) {
    const ListCollation& collation = Collation();
    struct Entry {
        uint32_t item;
        uint32_t foldedAt;
        uint32_t foldedLength;
    };
    std::u16string folded;
    std::vector<std::optional<QCollatorSortKey>> collated;
    std::vector<Entry> entries;
    entries.reserve(items.size());
    if (!collation.Plain()) collated.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t at = folded.size();
        collation.Fold(items[i], folded);
        entries.push_back({uint32_t(i), uint32_t(at), uint32_t(folded.size() - at)});
        if (!collation.Plain()) collated.push_back(collation.Collated(items[i]));
    }
    const auto compare = [&](const Entry& a, const Entry& b) {
        if (!collated.empty()) {
            const int order = ListCollation::CompareCollated(collated[a.item], collated[b.item]);
            if (order != 0) return order;
        }
        return std::u16string_view(folded.data() + a.foldedAt, a.foldedLength)
            .compare(std::u16string_view(folded.data() + b.foldedAt, b.foldedLength));
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return compare(a, b) < 0; });
    std::vector<Text> sorted;
    sorted.reserve(items.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        if (k > 0 && compare(entries[k - 1], entries[k]) == 0) continue;
        sorted.push_back(std::move(items[entries[k].item]));
    }
    return sorted;
}

// Merges two sorted lists without equal items. An added item equal to one the list
// holds is dropped, as Add drops it.
std::vector<Text> MergeSorted(std::vector<Text>&& held, std::vector<Text>&& added) {
    std::vector<Text> merged;
    merged.reserve(held.size() + added.size());
    const ListCollation& collation = Collation();
    size_t i = 0, k = 0;
    SortKey heldKey, addedKey;
    bool heldFresh = false, addedFresh = false;
    while (i < held.size() && k < added.size()) {
        if (!heldFresh) heldKey = collation.KeyOf(held[i]), heldFresh = true;
        if (!addedFresh) addedKey = collation.KeyOf(added[k]), addedFresh = true;
        const int order = collation.Compare(heldKey, addedKey);
        if (order <= 0) {
            merged.push_back(std::move(held[i++]));
            heldFresh = false;
            if (order == 0) ++k, addedFresh = false;
        } else {
            merged.push_back(std::move(added[k++]));
            addedFresh = false;
        }
    }
    for (; i < held.size(); ++i)
        merged.push_back(std::move(held[i]));
    for (; k < added.size(); ++k)
        merged.push_back(std::move(added[k]));
    return merged;
}

// MergeSorted for a few added items: each one's place is found by a binary search, so the
// comparisons grow with the added items, not with the list.
std::vector<Text> MergeByPosition(std::vector<Text>&& held, std::vector<Text>&& added) {
    std::vector<Text> merged;
    merged.reserve(held.size() + added.size());
    size_t from = 0;
    for (Text& item : added) {
        bool found;
        const size_t at =
            from + SortedPosition(std::span<const Text>(held).subspan(from), item, found);
        std::move(held.begin() + ptrdiff_t(from), held.begin() + ptrdiff_t(at),
                  std::back_inserter(merged));
        from = at;
        if (!found) merged.push_back(std::move(item));
    }
    std::move(held.begin() + ptrdiff_t(from), held.end(), std::back_inserter(merged));
    return merged;
}

// The index at which text belongs in the sorted items; found tells whether an item there
// compares equal to it. Only the items the search looks at are decoded.
size_t SortedPositionIn(const ListItems& items, TextView text, bool& found) {
    const ListCollation& collation = Collation();
    const SortKey key = collation.KeyOf(text);
    size_t low = 0, high = items.Size();
    found = false;
    Text probe;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        items.ItemInto(middle, probe);
        const int order = collation.Compare(collation.KeyOf(probe), key);
        if (order == 0) {
            found = true;
            return middle;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Puts items added to a sorted list in their places, with the result of adding them one
// by one: in order, an item equal to one the list holds or to one added before it is
// dropped.
void PlaceAdded(ListItems& store, std::vector<Text>&& addedInOrder) {
    std::vector<Text> added = SortedUnique(std::move(addedInOrder));
    if (store.Empty()) {
        store.Append(added);
        return;
    }
    // A handful goes straight into place; more are merged, by binary searches while they
    // are few against the list, in one pass otherwise.
    constexpr size_t kInsertedOneByOne = 8;
    if (added.size() <= kInsertedOneByOne) {
        for (Text& item : added) {
            bool found;
            const size_t at = SortedPositionIn(store, item, found);
            if (!found) store.Insert(at, item);
        }
        return;
    }
    std::vector<Text> items = store.TakeAll();
    const size_t searchSteps = size_t(std::bit_width(items.size()));
    if (added.size() * searchSteps < items.size() + added.size())
        items = MergeByPosition(std::move(items), std::move(added));
    else
        items = MergeSorted(std::move(items), std::move(added));
    store.Append(items);
}

}  // namespace

ListItems& NumberedList::Items() const {
    if (!pending_.empty()) {
        std::vector<Text> added = std::move(pending_);
        pending_.clear();
        PlaceAdded(items_, std::move(added));
    }
    return items_;
}

void NumberedList::Add(Text text) {
    if (sorted_)
        pending_.push_back(std::move(text));
    else
        items_.PushBack(text);
}

bool NumberedList::Insert(int index, TextView text) {
    ListItems& items = Items();
    if (index < 0 || size_t(index) > items.Size()) return false;
    items.Insert(size_t(index), text);
    return true;
}

bool NumberedList::Replace(int index, TextView text) {
    ListItems& items = Items();
    if (index < 0 || size_t(index) >= items.Size()) return false;
    items.Set(size_t(index), text);
    return true;
}

bool NumberedList::Remove(int index) {
    ListItems& items = Items();
    if (index < 0 || size_t(index) >= items.Size()) return false;
    items.Erase(size_t(index));
    return true;
}

void NumberedList::Clear() {
    items_.Clear();
    pending_.clear();
    cursor_ = 0;
}

void NumberedList::AddAll(std::vector<Text>&& items) {
    if (!sorted_) {
        items_.Append(items);
        return;
    }
    if (pending_.empty()) {
        pending_ = std::move(items);
        return;
    }
    pending_.reserve(pending_.size() + items.size());
    std::move(items.begin(), items.end(), std::back_inserter(pending_));
}

void NumberedList::ReplaceAll(std::vector<Text>&& items) {
    items_.Clear();
    pending_.clear();
    AddAll(std::move(items));
}

void NumberedList::ReplaceAllLines(Utf8Lines&& lines) {
    if (!sorted_) {
        pending_.clear();
        items_.Adopt(std::move(lines));
        return;
    }
    ListItems decoded;
    decoded.Adopt(std::move(lines));
    ReplaceAll(decoded.TakeAll());
}
