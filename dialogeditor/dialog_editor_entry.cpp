// SPDX-License-Identifier: MIT
// The environment's entry points into the dialog editor and the dialog wizard.
#include "dialogeditor/dialog_editor_entry.h"

#include <algorithm>

#include "dialogeditor/dialog_wizard.h"
#include "dialogeditor/wizard_code.h"
#include "dialogs/dialog_description.h"

// The editor writes straight into the caller's line buffer, so a copy is saved first and
// TakeEditorResult decides afterwards which version stays. EditDialogAt applies this to a
// description taken out of a script and puts the result back. RunDialogWizard starts from empty
// buffers and turns the edited lines and event names into a script.
bool EditDialogLines(QWidget* parent, SettingsStore& settings, std::vector<Text>& dialogLineBuffer,
                     const DialogEditorHooks& hooks) {
    const std::vector<Text> original = dialogLineBuffer;
    TDlgEditor editor(parent, settings, dialogLineBuffer, hooks);
    const int result = editor.exec();
    return TakeEditorResult(editor, result, original, dialogLineBuffer);
}

bool TakeEditorResult(const TDlgEditor& editor, int result, const std::vector<Text>& original,
                      std::vector<Text>& dialogLineBuffer) {
    const bool ok = result == QDialog::Accepted;
    // Without changes the original lines return even after OK; an empty original means a new
    // dialog, whose generated lines must stay.
    if (!ok || (!editor.Modified() && !original.empty())) dialogLineBuffer = original;
    return ok;
}

std::optional<std::vector<Text>> RunDialogWizard(QWidget* parent, SettingsStore& settings,
                                                 const DialogEditorHooks& hooks) {
    std::vector<Text> buffer;
    std::vector<Text> events;
    // Captured by reference because the wizard does not exist yet; it must be set before exec.
    TDlgWizForm* self = nullptr;
    TDlgWizForm wizard(
        parent, buffer,
        [&] {
            DialogEditorHooks editorHooks = hooks;
            editorHooks.designEvents = &events;
            return EditDialogLines(self, settings, buffer, editorHooks);
        },
        hooks.showMessage);
    self = &wizard;
    if (wizard.exec() != QDialog::Accepted) return std::nullopt;
    return GenerateWizardScript(wizard.Title(), buffer, events);
}

bool EditDialogAt(QWidget* parent, SettingsStore& settings, std::vector<Text>& script,
                  size_t caretLine, const DialogEditorHooks& hooks) {
    std::optional<DialogLines> taken = ReadDialogLines(script, caretLine);
    if (!taken) return false;
    // Counted before editing: if three lines become five, three must still be replaced.
    const size_t count = taken->lines.size();
    if (!EditDialogLines(parent, settings, taken->lines, hooks)) return false;
    ReplaceDialogLines(script, taken->firstLine, count, taken->lines);
    return true;
}
