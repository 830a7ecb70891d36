// The numbered string lists and the sorted placement of their items.
#include "functions/numbered_list.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <bit>
#include <iterator>
#include <numeric>
#include <span>

namespace {

// --- Sorted lists ---

// The locale's case-insensitive comparison. Texts the collator ranks equal but that
// differ after case folding (ignorable characters, say) are told apart by their folded
// code points, so that equal means "the same text but for case".
class ListCollation {
  public:
    ListCollation() : collator_(QLocale::system()) {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
    }

    int Compare(const QString& a, const QString& b) const {
        const int order = collator_.compare(a, b);
        if (order != 0) return order;
        return a.toCaseFolded().compare(b.toCaseFolded());
    }

  private:
    QCollator collator_;
};

const ListCollation& Collation() {
    static const ListCollation collation;
    return collation;
}

// The index at which text belongs in a sorted list; found tells whether an item there
// compares equal to it.
size_t SortedPosition(std::span<const Text> items, TextView text, bool& found) {
    const QString key = ToQString(text);
    size_t low = 0, high = items.size();
    found = false;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = Collation().Compare(ToQString(items[middle]), key);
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
// equal only the first stays.
std::vector<Text> SortedUnique(std::vector<Text>&& items) {
    std::vector<QString> keys;
    keys.reserve(items.size());
    for (const Text& item : items)
        keys.push_back(ToQString(item));
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const ListCollation& collation = Collation();
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return collation.Compare(keys[a], keys[b]) < 0; });
    std::vector<Text> sorted;
    sorted.reserve(items.size());
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && collation.Compare(keys[order[k - 1]], keys[order[k]]) == 0) continue;
        sorted.push_back(std::move(items[order[k]]));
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
    QString heldKey, addedKey;
    bool heldFresh = false, addedFresh = false;
    while (i < held.size() && k < added.size()) {
        if (!heldFresh) heldKey = ToQString(held[i]), heldFresh = true;
        if (!addedFresh) addedKey = ToQString(added[k]), addedFresh = true;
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

// Puts items added to a sorted list in their places, with the result of adding them one
// by one: in order, an item equal to one the list holds or to one added before it is
// dropped.
void PlaceAdded(std::vector<Text>& items, std::vector<Text>&& addedInOrder) {
    std::vector<Text> added = SortedUnique(std::move(addedInOrder));
    if (items.empty()) {
        items = std::move(added);
        return;
    }
    // A handful goes straight into place; more are merged, by binary searches while they
    // are few against the list, in one pass otherwise.
    constexpr size_t kInsertedOneByOne = 8;
    if (added.size() <= kInsertedOneByOne) {
        for (Text& item : added) {
            bool found;
            const size_t at = SortedPosition(items, item, found);
            if (!found) items.insert(items.begin() + ptrdiff_t(at), std::move(item));
        }
        return;
    }
    const size_t searchSteps = size_t(std::bit_width(items.size()));
    if (added.size() * searchSteps < items.size() + added.size())
        items = MergeByPosition(std::move(items), std::move(added));
    else
        items = MergeSorted(std::move(items), std::move(added));
}

}  // namespace

ListItems& NumberedList::Items() const {
    if (!pending_.empty()) {
        std::vector<Text> added = std::move(pending_);
        pending_.clear();
        PlaceAdded(items_.Compact(), std::move(added));
    }
    return items_;
}

void NumberedList::Add(Text text) {
    if (sorted_)
        pending_.push_back(std::move(text));
    else
        items_.PushBack(std::move(text));
}

bool NumberedList::Insert(int index, TextView text) {
    ListItems& items = Items();
    if (index < 0 || size_t(index) > items.Size()) return false;
    items.Insert(size_t(index), Text(text));
    return true;
}

bool NumberedList::Replace(int index, TextView text) {
    ListItems& items = Items();
    if (index < 0 || size_t(index) >= items.Size()) return false;
    items[size_t(index)] = text;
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
        items_.Append(std::move(items));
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
