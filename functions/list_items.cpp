// SPDX-License-Identifier: MIT
// The item store of a numbered list: UTF-8 in one buffer, spans moved on the shorter side.
#include "functions/list_items.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Free room made at the front when an insertion near it finds none: enough that a run of
// insertions at the front costs one move of the list per this many of them.
size_t FrontRoomFor(size_t size) {
    return std::max<size_t>(16, size / 2);
}

// The UTF-8 bit patterns for every value a character can hold: one to four bytes up to
// 0x1FFFFF (surrogates included), five and six beyond.
void Encode(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x200000) {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x4000000) {
        out.push_back(char(0xF8 | (c >> 24)));
        for (int shift = 18; shift >= 0; shift -= 6)
            out.push_back(char(0x80 | ((c >> shift) & 0x3F)));
    } else {
        out.push_back(char(0xFC | ((c >> 30) & 0x03)));
        for (int shift = 24; shift >= 0; shift -= 6)
            out.push_back(char(0x80 | ((c >> shift) & 0x3F)));
    }
}

// Decodes what Encode wrote (and so any valid UTF-8).
void DecodeBytes(const unsigned char* p, const unsigned char* end, Text& out) {
    out.resize(size_t(end - p));
    char32_t* o = out.data();
    while (p < end) {
        // Runs of ASCII, most of most text, sixteen bytes at a time.
        for (; end - p >= 16; p += 16, o += 16) {
#ifdef __SSE2__
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(bytes) != 0) break;
            const __m128i zero = _mm_setzero_si128();
            const __m128i low = _mm_unpacklo_epi8(bytes, zero),
                          high = _mm_unpackhi_epi8(bytes, zero);
            auto* to = reinterpret_cast<__m128i*>(o);
            _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
            _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
            _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
#else
            uint64_t words[2];
            std::memcpy(words, p, 16);
            if (((words[0] | words[1]) & 0x8080808080808080ULL) != 0) break;
            for (int k = 0; k < 16; ++k)
                o[k] = char32_t((words[k / 8] >> (8 * (k % 8))) & 0xFF);
#endif
        }
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                for (int k = 0; k < 8; ++k)
                    o[k] = char32_t((word >> (8 * k)) & 0xFF);
                o += 8;
                p += 8;
                continue;
            }
        }
        if (p == end) break;
        const unsigned char b0 = *p++;
        if (b0 < 0x80) {
            *o++ = b0;
            continue;
        }
        int more = b0 >= 0xFC ? 5 : b0 >= 0xF8 ? 4 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
        char32_t c = b0 & (0x3F >> more);
        for (; more > 0 && p < end; --more)
            c = (c << 6) | (*p++ & 0x3F);
        *o++ = c;
    }
    out.resize(size_t(o - out.data()));
}

}  // namespace

ItemSpan ListItems::Store(TextView text) {
    const uint64_t offset = bytes_.size();
    // ASCII goes in one byte per character; the rest is encoded from the first other
    // character on.
    bytes_.resize(size_t(offset) + text.size());
    char* out = bytes_.data() + offset;
    size_t i = 0;
    for (; i < text.size() && text[i] < 0x80; ++i)
        out[i] = char(text[i]);
    if (i < text.size()) {
        bytes_.resize(size_t(offset) + i);
        for (; i < text.size(); ++i)
            Encode(bytes_, text[i]);
    }
    return {offset, uint32_t(bytes_.size() - offset)};
}

void ListItems::Discard(const ItemSpan& span) {
    unused_ += span.size;
    // Bytes no item uses go when they outweigh the rest; the copy this costs is paid for
    // by the changes that made them.
    if (unused_ < 4096 || unused_ * 2 < bytes_.size()) return;
    std::string kept;
    kept.reserve(size_t(bytes_.size() - unused_));
    for (size_t i = head_; i < spans_.size(); ++i) {
        ItemSpan& item = spans_[i];
        const uint64_t offset = kept.size();
        kept.append(bytes_, size_t(item.offset), item.size);
        item.offset = offset;
    }
    bytes_ = std::move(kept);
    unused_ = 0;
}

void ListItems::ItemInto(size_t index, Text& out) const {
    Decode(Bytes(index), out);
}

void ListItems::Decode(std::string_view stored, Text& out) {
    const auto* first = reinterpret_cast<const unsigned char*>(stored.data());
    DecodeBytes(first, first + stored.size(), out);
}

void ListItems::Set(size_t index, TextView text) {
    const ItemSpan old = spans_[head_ + index];
    spans_[head_ + index] = Store(text);
    Discard(old);
}

void ListItems::Insert(size_t index, TextView text) {
    const size_t size = Size();
    const ItemSpan span = Store(text);
    if (index >= size / 2 || size == 0) {
        spans_.insert(spans_.begin() + ptrdiff_t(head_ + index), span);
        return;
    }
    if (head_ == 0) {
        const size_t room = FrontRoomFor(size);
        spans_.insert(spans_.begin(), room, ItemSpan{0, 0});
        head_ = room;
    }
    // The spans before index move one slot towards the front.
    const auto first = spans_.begin() + ptrdiff_t(head_);
    std::move(first, first + ptrdiff_t(index), first - 1);
    --head_;
    spans_[head_ + index] = span;
}

void ListItems::Erase(size_t index) {
    const size_t size = Size();
    const ItemSpan old = spans_[head_ + index];
    if (index >= size / 2) {
        spans_.erase(spans_.begin() + ptrdiff_t(head_ + index));
    } else {
        // The spans before index move one slot towards the back; the first slot is freed.
        const auto first = spans_.begin() + ptrdiff_t(head_);
        std::move_backward(first, first + ptrdiff_t(index), first + ptrdiff_t(index) + 1);
        ++head_;
    }
    // Free room larger than the list goes, so that a list emptied from the front does not
    // keep its old length in slots.
    if (head_ > 16 && head_ > Size()) {
        spans_.erase(spans_.begin(), spans_.begin() + ptrdiff_t(head_));
        head_ = 0;
    }
    if (Empty()) {
        Clear();
        return;
    }
    Discard(old);
}

void ListItems::Clear() {
    bytes_.clear();
    spans_.clear();
    head_ = 0;
    unused_ = 0;
}

void ListItems::Append(const std::vector<Text>& items) {
    spans_.reserve(spans_.size() + items.size());
    for (const Text& item : items)
        spans_.push_back(Store(item));
}

void ListItems::Adopt(Utf8Lines&& lines) {
    bytes_ = std::move(lines.bytes);
    spans_ = std::move(lines.spans);
    head_ = 0;
    uint64_t used = 0;
    for (const ItemSpan& span : spans_)
        used += span.size;
    unused_ = bytes_.size() - used;
}

std::vector<Text> ListItems::TakeAll() {
    std::vector<Text> items(Size());
    for (size_t i = 0; i < items.size(); ++i)
        ItemInto(i, items[i]);
    Clear();
    return items;
}
