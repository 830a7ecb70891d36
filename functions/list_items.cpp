// The item store of a numbered list: moves on the shorter side, free room at the front.
#include "functions/list_items.h"

#include <algorithm>
#include <iterator>

namespace {

// Free room made at the front when an insertion near it finds none: enough that a run of
// insertions at the front costs one move of the list per this many of them.
size_t FrontRoomFor(size_t size) {
    return std::max<size_t>(16, size / 2);
}

}  // namespace

void ListItems::Insert(size_t index, Text text) {
    const size_t size = Size();
    if (index >= size / 2 || size == 0) {
        slots_.insert(slots_.begin() + ptrdiff_t(head_ + index), std::move(text));
        return;
    }
    if (head_ == 0) {
        const size_t room = FrontRoomFor(size);
        slots_.insert(slots_.begin(), room, Text());
        head_ = room;
    }
    // The items before index move one slot towards the front.
    const auto first = slots_.begin() + ptrdiff_t(head_);
    std::move(first, first + ptrdiff_t(index), first - 1);
    --head_;
    slots_[head_ + index] = std::move(text);
}

void ListItems::Erase(size_t index) {
    const size_t size = Size();
    if (index >= size / 2) {
        slots_.erase(slots_.begin() + ptrdiff_t(head_ + index));
    } else {
        // The items before index move one slot towards the back; the first slot is freed.
        const auto first = slots_.begin() + ptrdiff_t(head_);
        std::move_backward(first, first + ptrdiff_t(index), first + ptrdiff_t(index) + 1);
        Text().swap(slots_[head_]);
        ++head_;
    }
    // Free room larger than the list goes, so that a list emptied from the front does not
    // keep its old length in slots; the move this costs is paid for by the deletions
    // that made the room.
    if (head_ > 16 && head_ > Size()) Compact();
    if (Empty()) Clear();
}

void ListItems::Clear() {
    slots_.clear();
    head_ = 0;
}

void ListItems::Append(std::vector<Text>&& items) {
    if (slots_.empty()) {
        slots_ = std::move(items);
        return;
    }
    slots_.reserve(slots_.size() + items.size());
    std::move(items.begin(), items.end(), std::back_inserter(slots_));
}

std::vector<Text>& ListItems::Compact() {
    if (head_ > 0) {
        slots_.erase(slots_.begin(), slots_.begin() + ptrdiff_t(head_));
        head_ = 0;
    }
    return slots_;
}
