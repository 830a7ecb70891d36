// SPDX-License-Identifier: MIT
// The dialog runtime: the one dialog of a run, its life cycle and its lists.
#include "dialogs/dialog_runtime.h"
#include "dialogs/dialogs_library.h"

#include "platform/gui/application.h"

#include <QApplication>
#include <QCursor>

#include <QtGlobal>

#include <clocale>

#include "functions/function_evaluator.h"

namespace {

// A list box or combo box as the string list of the LIST command and the list functions.
class BoxList final : public StringList {
  public:
    // Exactly one of list_ and combo_ is set for the life of the object, and the methods branch on
    // which one it is. The box is not owned: it belongs to the form, so a BoxList must not be used
    // once the form is gone.
    explicit BoxList(TListBox* list) : list_(list) {}
    explicit BoxList(TComboBox* combo) : combo_(combo) {}

    Kind ListKind() const override { return combo_ != nullptr ? Kind::ComboBox : Kind::ListBox; }
    bool Sorted() const override { return list_ != nullptr ? list_->sorted : combo_->sorted; }
    int Count() const override { return list_ != nullptr ? list_->count() : combo_->count(); }

    // The range is checked first because a list widget returns a null item for a row it does not
    // have, and text() is called on the result.
    Text Item(int index) const override {
        if (index < 0 || index >= Count()) return {};
        return FromQString(list_ != nullptr ? list_->item(index)->text() : combo_->itemText(index));
    }

    int Cursor() const override {
        return list_ != nullptr ? list_->SelectedRow() : combo_->currentIndex();
    }

    void SetCursor(int index) override {
        if (index < 0 || index >= Count()) index = -1;
        if (list_ != nullptr)
            list_->SelectRow(index);
        else
            combo_->setCurrentIndex(index);
    }

    // Steps through the items and then off the end: with 3 items the cursor goes -1, 0, 1, 2, -1.
    // In an empty box it stays at -1.
    void Advance() override {
        const int cursor = Cursor();
        SetCursor(cursor + 1 < Count() ? cursor + 1 : -1);
    }

    void Add(Text text) override { AddListItem(Box(), text); }

    // Unlike in Replace and Remove, an index equal to Count() is accepted here and appends.
    bool Insert(int index, TextView text) override {
        if (index < 0 || index > Count()) return false;
        if (list_ != nullptr)
            list_->insertItem(index, ToQString(text));
        else
            combo_->InsertItemKeepingSelection(index, ToQString(text));
        return true;
    }

    bool Replace(int index, TextView text) override {
        if (index < 0 || index >= Count()) return false;
        if (list_ != nullptr)
            list_->item(index)->setText(ToQString(text));
        else
            combo_->setItemText(index, ToQString(text));
        return true;
    }

    bool Remove(int index) override {
        if (index < 0 || index >= Count()) return false;
        if (list_ != nullptr) {
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete list_->takeItem(index);
            // Qt may move the selection to a neighbouring row when the selected one goes; the
            // script expects none.
            list_->SelectRow(-1);
        } else {
            // Removing the current item and setting the index to -1 both change the edit text, so
            // it is saved first and put back last.
            const QString text = combo_->currentText();
            combo_->removeItem(index);
            combo_->setCurrentIndex(-1);
            if (combo_->isEditable()) combo_->setEditText(text);
        }
        return true;
    }

    void Clear() override {
        if (list_ != nullptr) {
            list_->clear();
            return;
        }
        // QComboBox::clear also empties the edit field, hence the copy.
        const QString text = combo_->currentText();
        combo_->clear();
        if (combo_->isEditable()) combo_->setEditText(text);
    }

    void AddAll(std::vector<Text>&& items) override {
        QWidget& box = Box();
        box.setUpdatesEnabled(false);
        AddListItems(box, std::move(items));
        box.setUpdatesEnabled(true);
    }

    // Clearing first lets AddListItems fill even a sorted box in one insertion. The cursor is
    // reset last because a combo box may select an item when its first ones arrive.
    void ReplaceAll(std::vector<Text>&& items) override {
        Clear();
        AddAll(std::move(items));
        SetCursor(-1);
    }

  private:
    QWidget& Box() const {
        return list_ != nullptr ? static_cast<QWidget&>(*list_) : static_cast<QWidget&>(*combo_);
    }

    TListBox* list_ = nullptr;
    TComboBox* combo_ = nullptr;
};

}  // namespace

void AttachDialogRuntime(ScriptEngine& engine, FunctionEvaluator&) {
    engine.AdoptDialogRuntime(std::make_unique<DialogRuntimeImpl>(engine));
}

DialogRuntimeImpl* DialogRuntimeOf(ScriptEngine& engine) {
    return dynamic_cast<DialogRuntimeImpl*>(engine.Dialog());
}

DialogRuntimeImpl::DialogRuntimeImpl(ScriptEngine& engine) : engine_(engine) {}

// The form goes first, while the session and the other members still exist. The override cursor
// belongs to the whole application, so it is undone only if an application is still there.
DialogRuntimeImpl::~DialogRuntimeImpl() {
    form_.reset();
    if (waitCursor_ && QCoreApplication::instance() != nullptr)
        QApplication::restoreOverrideCursor();
}

bool DialogRuntimeImpl::EnsureApplication() {
    // An application that already exists cannot be replaced; it will do only if it is a
    // QApplication, since widgets need one.
    if (QCoreApplication* app = QCoreApplication::instance())
        return qobject_cast<QApplication*>(app) != nullptr;
    // The program's application, on the offscreen platform in the console host.
    platform::EnsureApplication();
    // Otherwise Qt would quit the application when the dialog, as its last window, closes.
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}

void DialogRuntimeImpl::ShowForm(std::unique_ptr<TDlgForm> form) {
    form_ = std::move(form);
    showing_ = true;
    // Cleared before the form is shown, so that an event left from earlier is dropped but one
    // raised during showing is kept.
    engine_.ClearPendingEvent();
    form_->ShowDialog();
}

// The run has finished: the close is accepted (the saved position is written) and the
// form goes with all its controls, menus and tray icons.
void DialogRuntimeImpl::Close() {
    if (form_ == nullptr) return;
    // close() returns false when the form refuses it; the form is destroyed anyway, so its
    // position is written here.
    if (!form_->close()) form_->WriteSavedPosition();
    showing_ = false;
    form_.reset();
}

Component* DialogRuntimeImpl::FindComponent(TextView name) {
    if (!Showing() || !IsValidIdentifier(name)) return nullptr;
    return form_->FindComponent(name);
}

bool DialogRuntimeImpl::SetControlValue(TextView name, TextView value) {
    Component* component = FindComponent(name);
    return component != nullptr && SetComponentValue(*component, value, engine_);
}

void DialogRuntimeImpl::SetWaitCursor(bool wait) {
    if (!wait) {
        RestoreCursor();
        return;
    }
    // Qt keeps override cursors on a stack. Pushing at most one means that a single restore brings
    // the normal cursor back, however often the script asks for the wait cursor.
    if (waitCursor_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
}

void DialogRuntimeImpl::RestoreCursor() {
    if (!waitCursor_) return;
    QApplication::restoreOverrideCursor();
    waitCursor_ = false;
}

// Both the element type and the actual widget class must match. If the widget has already been
// deleted, the component's pointer is null, the cast fails and the result is null.
std::unique_ptr<StringList> DialogRuntimeImpl::FindList(TextView name) {
    Component* component = FindComponent(name);
    if (component == nullptr) return nullptr;
    if (component->type == ElementType::List)
        if (auto* list = qobject_cast<TListBox*>(component->object.data()))
            return std::make_unique<BoxList>(list);
    if (component->type == ElementType::Combo)
        if (auto* combo = qobject_cast<TComboBox*>(component->object.data()))
            return std::make_unique<BoxList>(combo);
    return nullptr;
}

std::optional<std::vector<Text>> DialogRuntimeImpl::TakeDroppedFiles() {
    std::optional<std::vector<Text>> files = std::move(session_.droppedFiles);
    // A moved-from optional still counts as holding a value; without the reset the next call would
    // report another drop.
    session_.droppedFiles.reset();
    return files;
}
