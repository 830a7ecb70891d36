// The dialog's list and combo boxes and its dropped files, for the LIST command and the
// list functions. Plain C++: code that links QtCore at most may include this header.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/script_engine.h"
#include "engine/text.h"

// A list box or combo box of the dialog that is showing, seen as a list of texts with a
// cursor. The cursor is the selected item's index, -1 when no item is selected; moving it
// changes the visible selection. Indexes are 0-based. A handle stays valid while the
// dialog is showing; do not keep one across lines of a script.
class DialogListControl {
  public:
    virtual ~DialogListControl() = default;

    virtual bool IsCombo() const = 0;
    // SORTED element: Add and SetItems keep the items in ascending order, compared
    // without regard to case by the user's locale. Duplicates are kept.
    virtual bool Sorted() const = 0;

    virtual int Count() const = 0;
    // The item at index; empty outside 0..Count()-1.
    virtual Text Item(int index) const = 0;
    virtual std::vector<Text> Items() const = 0;

    virtual int Cursor() const = 0;
    // Selects the item at index; an index outside the items selects nothing (-1).
    virtual void SetCursor(int index) = 0;

    // Appends the text (a sorted box inserts it in order). The selection stays on the
    // item it was on.
    virtual void Add(TextView text) = 0;
    // Inserts the text before the item at index (0..Count(); Count() appends), also in a
    // sorted box. Out of range: nothing happens and the result is false.
    virtual bool Insert(int index, TextView text) = 0;
    // Replaces the item at index; false when index is not an item.
    virtual bool Put(int index, TextView text) = 0;
    // Removes the item at index; false when index is not an item. Nothing is selected
    // afterwards unless the caller sets the cursor.
    virtual bool Delete(int index) = 0;
    // Removes every item; nothing is selected. A combo box keeps its edit text.
    virtual void Clear() = 0;
    // Replaces every item by items, in order (sorted when the box is); nothing selected.
    virtual void SetItems(const std::vector<Text>& items) = 0;
};

// The dialog runtime's side of the lists, reached through the engine's dialog runtime.
class DialogListProvider {
  public:
    virtual ~DialogListProvider() = default;

    // The list or combo box of the showing dialog named name (without regard to case);
    // null when no dialog is showing, name is not a valid identifier, or the component of
    // that name is of another kind.
    virtual std::unique_ptr<DialogListControl> FindDialogList(TextView name) = 0;

    // The full paths of the local files dropped on the dialog last, in the order of the
    // drop, and releases the drop; nothing when no drop arrived since the last call (or
    // the dialog stopped accepting files).
    virtual std::optional<std::vector<Text>> TakeDrop() = 0;
};

// The engine's dialog lists; null when the program has no dialog runtime.
inline DialogListProvider* DialogLists(ScriptEngine& engine) {
    return dynamic_cast<DialogListProvider*>(engine.Dialog());
}
