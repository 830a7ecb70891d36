// The item store of a numbered list: contiguous texts with free room before the first.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "base/text.h"

// The items of a numbered list in one vector whose first slots may be free. Deleting or
// inserting an item moves the items on the shorter side of it, so work at either end of
// a long list costs about the same: a script that keeps the last lines of a log by
// deleting its first item does not move the whole list each time.
class ListItems {
  public:
    size_t Size() const { return slots_.size() - head_; }
    bool Empty() const { return Size() == 0; }
    Text& operator[](size_t index) { return slots_[head_ + index]; }
    const Text& operator[](size_t index) const { return slots_[head_ + index]; }
    std::span<const Text> View() const { return {slots_.data() + head_, Size()}; }

    void PushBack(Text text) { slots_.push_back(std::move(text)); }
    // Inserts text before the item at index, 0 <= index <= Size().
    void Insert(size_t index, Text text);
    // Removes the item at index, 0 <= index < Size().
    void Erase(size_t index);
    void Clear();
    // Appends items, in order.
    void Append(std::vector<Text>&& items);
    // The items as a vector without free room, for work that needs one; it stays the
    // store until the next change through the other operations.
    std::vector<Text>& Compact();

  private:
    // slots_[0, head_) are free and hold empty texts; the items follow.
    std::vector<Text> slots_;
    size_t head_ = 0;
};
