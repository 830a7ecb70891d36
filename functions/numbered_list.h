// SPDX-License-Identifier: MIT
// The nine numbered string lists of a run.
#pragma once

#include "engine/string_list.h"
#include "functions/list_items.h"

// A numbered list (LIST CREATE): items in a ListItems store, as UTF-8 decoded when read,
// so that deleting near either end is cheap, and a cursor that is a plain number.
// A sorted list keeps its items in ascending order by the locale's case-insensitive
// comparison and holds no two items that compare equal; additions wait in pending, in
// the order they came, and are put in their places, all at once, when the list is next
// read or changed otherwise, so a loop of additions costs one sort instead of moving half
// the list for each.
class NumberedList final : public StringList {
  public:
    explicit NumberedList(bool sorted) : sorted_(sorted) {}

    Kind ListKind() const override { return Kind::Numbered; }
    bool Sorted() const override { return sorted_; }
    int Count() const override { return int(Items().Size()); }
    Text Item(int index) const override { return Items().Item(size_t(index)); }
    TextView View(int index, Text& holder) const override {
        Items().ItemInto(size_t(index), holder);
        return holder;
    }
    int Cursor() const override { return cursor_; }
    void SetCursor(int index) override { cursor_ = index; }
    void Advance() override { ++cursor_; }
    void Add(Text text) override;
    bool Insert(int index, TextView text) override;
    bool Replace(int index, TextView text) override;
    bool Remove(int index) override;
    void Clear() override;
    void AddAll(std::vector<Text>&& items) override;
    // Keeps the cursor where it is.
    void ReplaceAll(std::vector<Text>&& items) override;
    // ReplaceAll for lines that are UTF-8 already (LOADFILE), which the list keeps as they
    // are.
    void ReplaceAllLines(Utf8Lines&& lines);

  private:
    // The items, with the additions not yet in place put there first.
    ListItems& Items() const;

    mutable ListItems items_;
    mutable ListItems pending_;
    int cursor_ = 0;
    bool sorted_ = false;
};
