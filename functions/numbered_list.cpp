// SPDX-License-Identifier: MIT
// The numbered string lists and the sorted placement of their items.
#include "functions/numbered_list.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// --- Sorted lists ---

// The locale's case-insensitive comparison. Texts the collator ranks equal but that
// differ after case folding (ignorable characters, say) are told apart by their folded
// code units, so that equal means "the same text but for case".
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

    // True in the C locale, where the folded texts alone give the order.
    bool Plain() const { return plain_; }

    // Appends the case-folded form of text to out: the UTF-16 code units of what
    // QString::toCaseFolded gives, code point by code point, each written as UTF-8 writes
    // a character of its value. Those byte sequences sort as their values do and none is
    // the start of another, so comparing the bytes compares the code units.
    static void Fold(TextView text, std::string& out) {
        for (char32_t c : text) {
            if (c < 0x80) {
                out.push_back(char(c >= U'A' && c <= U'Z' ? c + 32 : c));
                continue;
            }
            const char32_t f = QChar::toCaseFolded(c);
            if (f < 0x10000) {
                PutUnit(char16_t(f), out);
            } else {
                PutUnit(QChar::highSurrogate(f), out);
                PutUnit(QChar::lowSurrogate(f), out);
            }
        }
    }

    // The collator's sort key of text; none in the C locale and for the empty text, which
    // the collator puts before every other text whatever its key would say.
    std::optional<QCollatorSortKey> Collated(TextView text) const {
        if (plain_ || text.empty()) return std::nullopt;
        return collator_.sortKey(ToQString(text));
    }

    static int CompareCollated(const std::optional<QCollatorSortKey>& a,
                               const std::optional<QCollatorSortKey>& b) {
        return a && b ? a->compare(*b) : int(bool(a)) - int(bool(b));
    }

  private:
    static void PutUnit(char16_t u, std::string& out) {
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }

    QCollator collator_;
    bool plain_;
};

const ListCollation& Collation() {
    static const ListCollation collation;
    return collation;
}

// Where one text's key lies in its SortKeys, and its first eight folded bytes as a
// big-endian number (zeros after a shorter text), which decide most comparisons.
struct SortKey {
    uint64_t head;
    uint64_t at;
    uint32_t size;
    uint32_t item;  // the text's number in the order the keys were made
};

// The keys of many texts, each made once: their folded forms in one buffer and, in a
// locale with a collation, the collator's keys.
class SortKeys {
  public:
    SortKeys() : collation_(Collation()) {}

    void Reserve(size_t texts, size_t bytes) {
        keys_.reserve(texts);
        folded_.reserve(bytes + bytes / 8 + 8);
        if (!collation_.Plain()) collated_.reserve(texts);
    }
    void Clear() {
        keys_.clear();
        folded_.clear();
        collated_.clear();
    }

    void Add(TextView text) {
        const size_t at = folded_.size();
        ListCollation::Fold(text, folded_);
        if (!collation_.Plain()) collated_.push_back(collation_.Collated(text));
        Made(at);
    }
    // Adds the key of an item given as its stored bytes (see ListItems::Bytes). Folding
    // ASCII needs no decoding; anything else is decoded into scratch first.
    void AddStored(std::string_view stored, Text& scratch) {
        if (collation_.Plain() && FoldAscii(stored)) return Made(folded_.size() - stored.size());
        ListItems::Decode(stored, scratch);
        Add(scratch);
    }

    std::vector<SortKey>& Keys() { return keys_; }
    const SortKey& operator[](size_t i) const { return keys_[i]; }
    size_t Size() const { return keys_.size(); }

    // The order of a (a key of this) and b (a key of other).
    int Compare(const SortKey& a, const SortKeys& other, const SortKey& b) const {
        if (!collation_.Plain()) {
            const int order =
                ListCollation::CompareCollated(collated_[a.item], other.collated_[b.item]);
            if (order != 0) return order;
        }
        if (a.head != b.head) return a.head < b.head ? -1 : 1;
        const uint32_t common = std::min(a.size, b.size);
        if (common > 8) {
            const auto* x = reinterpret_cast<const unsigned char*>(folded_.data() + a.at + 8);
            const auto* y = reinterpret_cast<const unsigned char*>(other.folded_.data() + b.at + 8);
            const uint32_t rest = common - 8;
            // Most rests are short, where a call to memcmp costs more than the bytes.
            if (rest > 16) {
                const int order = std::memcmp(x, y, rest);
                if (order != 0) return order;
            } else {
                for (uint32_t i = 0; i < rest; ++i)
                    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
            }
        }
        // Equal as far as the shorter goes, which is then the start of the other.
        return a.size == b.size ? 0 : a.size < b.size ? -1 : 1;
    }

  private:
    // Folds stored bytes that are all ASCII, eight at a time; false (and nothing added)
    // for any other.
    bool FoldAscii(std::string_view stored) {
        const size_t at = folded_.size();
        folded_.resize(at + stored.size());
        char* out = folded_.data() + at;
        const char* in = stored.data();
        size_t i = 0, n = stored.size();
        for (; i + 8 <= n; i += 8) {
            uint64_t word;
            std::memcpy(&word, in + i, 8);
            if ((word & 0x8080808080808080ULL) != 0) break;
            // A to Z, and only they, have the high bit after both sums: 0x20 added to them.
            const uint64_t fromA = word + 0x3F3F3F3F3F3F3F3FULL;
            const uint64_t pastZ = word + 0x2525252525252525ULL;
            word |= (fromA & ~pastZ & 0x8080808080808080ULL) >> 2;
            std::memcpy(out + i, &word, 8);
        }
        for (; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(in[i]);
            if (c >= 0x80) {
                folded_.resize(at);
                return false;
            }
            out[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        return true;
    }
    void Made(size_t at) {
        const uint32_t size = uint32_t(folded_.size() - at);
        const auto* bytes = reinterpret_cast<const unsigned char*>(folded_.data() + at);
        uint64_t head = 0;
        if (size >= 8 && std::endian::native == std::endian::little) {
            std::memcpy(&head, bytes, 8);
            head = __builtin_bswap64(head);
        } else {
            for (uint32_t k = 0; k < 8; ++k)
                head = (head << 8) | (k < size ? bytes[k] : 0);
        }
        keys_.push_back({head, at, size, uint32_t(keys_.size())});
    }

    const ListCollation& collation_;
    std::string folded_;
    std::vector<std::optional<QCollatorSortKey>> collated_;
    std::vector<SortKey> keys_;
};

// The index at or after low at which the text of key belongs in the sorted items; found
// tells whether an item there compares equal to it. Only the items the search looks at
// get keys.
size_t SortedPosition(const ListItems& items, size_t low, const SortKeys& keys, const SortKey& key,
                      bool& found) {
    size_t high = items.Size();
    found = false;
    SortKeys probe;
    Text scratch;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        probe.Clear();
        probe.AddStored(items.Bytes(middle), scratch);
        const int order = probe.Compare(probe[0], keys, key);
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

// Sorts the keys of added items as adding them one by one would: ascending, and of
// items that compare equal only the first stays.
void SortUnique(SortKeys& keys) {
    std::vector<SortKey>& order = keys.Keys();
    // Equal texts keep the order they came in, so the first of them is found first.
    std::sort(order.begin(), order.end(), [&](const SortKey& a, const SortKey& b) {
        const int by = keys.Compare(a, keys, b);
        return by != 0 ? by < 0 : a.item < b.item;
    });
    size_t kept = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (kept > 0 && keys.Compare(order[kept - 1], keys, order[k]) == 0) continue;
        order[kept++] = order[k];
    }
    order.resize(kept);
}

// Merges the sorted added items into the sorted held ones, neither holding two equal
// items. An added item equal to a held one is dropped, as Add drops it.
ListItems MergeSorted(const ListItems& held, const ListItems& added, const SortKeys& keys) {
    ListItems merged;
    merged.Reserve(held.Size() + keys.Size(), size_t(held.UsedBytes() + added.UsedBytes()));
    const size_t searchSteps = size_t(std::bit_width(held.Size()));
    size_t i = 0, k = 0;
    if (keys.Size() * searchSteps < held.Size() + keys.Size()) {
        // A few against many: each one's place is found by a binary search, so the
        // comparisons grow with the added items, not with the list.
        for (; k < keys.Size(); ++k) {
            bool found;
            const size_t at = SortedPosition(held, i, keys, keys[k], found);
            for (; i < at; ++i)
                merged.PushBackBytes(held.Bytes(i));
            if (!found) merged.PushBackBytes(added.Bytes(keys[k].item));
        }
    } else {
        SortKeys heldKey;
        Text scratch;
        bool fresh = false;
        while (i < held.Size() && k < keys.Size()) {
            if (!fresh) {
                heldKey.Clear();
                heldKey.AddStored(held.Bytes(i), scratch);
                fresh = true;
            }
            const int order = heldKey.Compare(heldKey[0], keys, keys[k]);
            if (order <= 0) {
                merged.PushBackBytes(held.Bytes(i++));
                fresh = false;
                if (order == 0) ++k;
            } else {
                merged.PushBackBytes(added.Bytes(keys[k++].item));
            }
        }
    }
    for (; i < held.Size(); ++i)
        merged.PushBackBytes(held.Bytes(i));
    for (; k < keys.Size(); ++k)
        merged.PushBackBytes(added.Bytes(keys[k].item));
    return merged;
}

// Puts the items added to a sorted list (in the order of their adding) in their places,
// with the result of adding them one by one: an item equal to one the list holds or to
// one added before it is dropped. The items' bytes are moved as they are, never decoded
// for it.
void PlaceAdded(ListItems& store, ListItems& added) {
    SortKeys keys;
    keys.Reserve(added.Size(), size_t(added.UsedBytes()));
    Text scratch;
    for (size_t i = 0; i < added.Size(); ++i)
        keys.AddStored(added.Bytes(i), scratch);
    SortUnique(keys);
    if (store.Empty()) {
        ListItems sorted;
        sorted.Reserve(keys.Size(), size_t(added.UsedBytes()));
        for (size_t k = 0; k < keys.Size(); ++k)
            sorted.PushBackBytes(added.Bytes(keys[k].item));
        store = std::move(sorted);
    } else if (constexpr size_t kInsertedOneByOne = 8; keys.Size() <= kInsertedOneByOne) {
        // A handful goes straight into place.
        for (size_t k = 0; k < keys.Size(); ++k) {
            bool found;
            const size_t at = SortedPosition(store, 0, keys, keys[k], found);
            if (!found) store.Insert(at, added.Item(keys[k].item));
        }
    } else {
        store = MergeSorted(store, added, keys);
    }
    added.Clear();
}

}  // namespace

ListItems& NumberedList::Items() const {
    if (!pending_.Empty()) PlaceAdded(items_, pending_);
    return items_;
}

void NumberedList::Add(Text text) {
    if (sorted_)
        pending_.PushBack(text);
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
    pending_.Clear();
    cursor_ = 0;
}

void NumberedList::AddAll(std::vector<Text>&& items) {
    (sorted_ ? pending_ : items_).Append(items);
}

void NumberedList::ReplaceAll(std::vector<Text>&& items) {
    items_.Clear();
    pending_.Clear();
    AddAll(std::move(items));
}

void NumberedList::ReplaceAllLines(Utf8Lines&& lines) {
    items_.Clear();
    pending_.Clear();
    (sorted_ ? pending_ : items_).Adopt(std::move(lines));
}
