// One of the nine numbered string lists of a run, and the dialog's lists as the list
// commands see them.
#pragma once

#include <vector>

#include "engine/text.h"

// A list of texts with a cursor, owned by the engine and destroyed at the end of a
// finished run and by PrepareRun. The LIST command and the list functions work on it.
// A sorted list keeps its items in ascending order by the locale's case-insensitive
// comparison and holds no two items that compare equal; its order is kept by the LIST
// command, which is the only writer.
struct ScriptList {
    std::vector<Text> items;
    // Items added to a sorted list and not yet in their places: the list commands put
    // them there, all at once, before the list is next read or changed otherwise.
    std::vector<Text> pending;
    int cursor = 0;
    bool sorted = false;
};

// A list box or combo box of the dialog that is showing, as LIST and the list functions
// (COUNT, ITEM, NEXT, INDEX, MATCH) see it. The dialog runtime implements it over its
// control and hands it out through DialogRuntime::FindList; the list's cursor is the
// control's selected index, so moving the cursor moves the visible selection.
class DialogList {
  public:
    virtual ~DialogList() = default;

    virtual int Count() const = 0;
    // The item at index, 0 <= index < Count().
    virtual Text Item(int index) const = 0;
    // The selected index, -1 when nothing is selected.
    virtual int Selection() const = 0;
    // Selects the item at index; an index that names no item clears the selection.
    virtual void Select(int index) = 0;
    // Adds text at the end, or in its place when the control is sorted.
    virtual void Add(TextView text) = 0;
    // Inserts text before the item at index, 0 <= index <= Count().
    virtual void Insert(int index, TextView text) = 0;
    // Replaces the item at index, 0 <= index < Count().
    virtual void Replace(int index, TextView text) = 0;
    // Removes the item at index, 0 <= index < Count().
    virtual void Remove(int index) = 0;
    // Removes every item; nothing is selected afterwards.
    virtual void Clear() = 0;
};
