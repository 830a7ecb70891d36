// SPDX-License-Identifier: MIT
// The item store of a numbered list: the items' UTF-8 bytes in one buffer, free room before the
// first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

// Where one item's bytes lie in the buffer of a ListItems.
struct ItemSpan {
    uint64_t offset;
    uint32_t size;
};

// Lines as UTF-8 bytes and the span of each: what LOADFILE reads a file into, handed to a
// list without being decoded.
struct Utf8Lines {
    std::string bytes;
    std::vector<ItemSpan> spans;
};

// The items of a numbered list, kept as UTF-8 in one buffer (a quarter of their decoded
// size for most text) and decoded when one is read. Every character round-trips, also a
// lone surrogate or a value above U+10FFFF, which UTF-8 proper cannot hold: the buffer
// uses the same bit patterns for them.
//
// The spans of the items sit in one vector whose first slots may be free. Deleting or
// inserting an item moves the spans on the shorter side of it, so work at either end of a
// long list costs about the same: a script that keeps the last lines of a log by deleting
// its first item does not move the whole list each time. A changed or deleted item's
// bytes stay in the buffer until they outweigh the rest, when the buffer is compacted.
class ListItems {
  public:
    size_t Size() const { return spans_.size() - head_; }
    bool Empty() const { return Size() == 0; }
    // The item at index, 0 <= index < Size(), decoded.
    Text Item(size_t index) const {
        Text out;
        ItemInto(index, out);
        return out;
    }
    // The item at index decoded into out, whose room is reused.
    void ItemInto(size_t index, Text& out) const;
    // The stored bytes of the item at index: UTF-8, or the same bit patterns for what
    // UTF-8 proper cannot hold. Valid until the store next changes.
    std::string_view Bytes(size_t index) const {
        const ItemSpan& span = spans_[head_ + index];
        return std::string_view(bytes_).substr(size_t(span.offset), span.size);
    }

    void PushBack(TextView text) { spans_.push_back(Store(text)); }
    // Decodes stored bytes (see Bytes) into out, whose room is reused.
    static void Decode(std::string_view stored, Text& out);
    // Appends an item given as the Bytes of an item of a store.
    void PushBackBytes(std::string_view stored) {
        spans_.push_back({bytes_.size(), uint32_t(stored.size())});
        bytes_.append(stored);
    }
    // Room for items more items of bytes more bytes in all.
    void Reserve(size_t items, size_t bytes) {
        spans_.reserve(spans_.size() + items);
        bytes_.reserve(bytes_.size() + bytes);
    }
    // The bytes of every item.
    uint64_t UsedBytes() const { return bytes_.size() - unused_; }
    // Replaces the item at index, 0 <= index < Size().
    void Set(size_t index, TextView text);
    // Inserts text before the item at index, 0 <= index <= Size().
    void Insert(size_t index, TextView text);
    // Removes the item at index, 0 <= index < Size().
    void Erase(size_t index);
    void Clear();
    // Appends items, in order.
    void Append(const std::vector<Text>& items);
    // Replaces the items by lines, whose bytes must be valid UTF-8.
    void Adopt(Utf8Lines&& lines);
    // Every item, decoded, in order; the store is empty afterwards.
    std::vector<Text> TakeAll();

  private:
    ItemSpan Store(TextView text);
    void Discard(const ItemSpan& span);

    std::string bytes_;
    // spans_[0, head_) are free; the items follow.
    std::vector<ItemSpan> spans_;
    size_t head_ = 0;
    uint64_t unused_ = 0;  // bytes of bytes_ that no item uses
};
