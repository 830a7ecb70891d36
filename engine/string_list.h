// SPDX-License-Identifier: MIT
// The one interface of every string list a script can name: the nine numbered lists of a
// run and the list and combo boxes of its dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"

// A list of texts with a cursor. The LIST command and the list functions (COUNT, ITEM,
// NEXT, INDEX, MATCH) work on it, and the debug window reads it; each operation is
// written once for both kinds. Indexes are 0-based.
//
// A numbered list is owned by the engine and destroyed at the end of a finished run and
// by PrepareRun; its cursor is a plain number that may stand past the end. A dialog box
// is the control itself, seen for one command: its cursor is the selected index, -1 when
// nothing is selected, so moving the cursor moves the visible selection.
class StringList {
  public:
    enum class Kind : uint8_t { Numbered, ListBox, ComboBox };

    virtual ~StringList() = default;

    virtual Kind ListKind() const = 0;
    // Keeps its items in ascending order by the locale's case-insensitive comparison. A
    // sorted numbered list also holds no two items that compare equal.
    virtual bool Sorted() const = 0;

    virtual int Count() const = 0;
    // The item at index, 0 <= index < Count() (a dialog box gives empty text outside).
    virtual Text Item(int index) const = 0;
    // The item at index without a copy where the list can give one; otherwise the item is
    // kept in holder, which must outlive the view.
    virtual TextView View(int index, Text& holder) const {
        holder = Item(index);
        return holder;
    }
    std::vector<Text> Items() const {
        std::vector<Text> items;
        const int count = Count();
        items.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            items.push_back(Item(i));
        return items;
    }

    virtual int Cursor() const = 0;
    // A numbered list takes any index; a dialog box selects nothing for an index that
    // names no item.
    virtual void SetCursor(int index) = 0;
    // After NEXT: a numbered list's cursor steps on, past the end if need be; a dialog
    // box's selection moves to the next item, or to none after the last.
    virtual void Advance() = 0;
    bool OnItem() const {
        const int cursor = Cursor();
        return cursor >= 0 && cursor < Count();
    }

    // Appends text; a sorted list puts it in its place (a sorted numbered list unless it
    // holds it already).
    virtual void Add(Text text) = 0;
    // Inserts text before the item at index (0..Count(); Count() appends); false when the
    // index is out of range.
    virtual bool Insert(int index, TextView text) = 0;
    // Replaces the item at index; false when index names no item.
    virtual bool Replace(int index, TextView text) = 0;
    // Removes the item at index; false when index names no item. A dialog box selects
    // nothing afterwards; a numbered list's cursor stays.
    virtual bool Remove(int index) = 0;
    // Removes every item: a numbered list's cursor becomes 0, a dialog box selects
    // nothing (a combo box keeps its edit text).
    virtual void Clear() = 0;
    // Adds every item, in order, with the result of one Add after another.
    virtual void AddAll(std::vector<Text>&& items) {
        for (Text& item : items)
            Add(std::move(item));
    }
    // Replaces the contents by items, as a Clear followed by an Add of each would.
    virtual void ReplaceAll(std::vector<Text>&& items) {
        Clear();
        AddAll(std::move(items));
    }
};
