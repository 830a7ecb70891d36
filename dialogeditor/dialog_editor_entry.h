// SPDX-License-Identifier: MIT
// What the development environment calls to edit a script's dialog description, to run
// the dialog wizard, and to put edited lines back into a script.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "base/text.h"
#include "dialogeditor/dialog_editor.h"
#include "dialogs/dialog_description.h"  // ReplaceDialogLines

class QWidget;
class SettingsStore;

// Shows the dialog editor modally on the lines of one description (empty: a new dialog).
// True when it ended with OK: dialogLineBuffer then holds the description's lines, one
// element per line without indentation (a dialog the user did not change keeps the lines
// it came with). False leaves the buffer as it was.
bool EditDialogLines(QWidget* parent, SettingsStore& settings, std::vector<Text>& dialogLineBuffer,
                     const DialogEditorHooks& hooks = {});

// What EditDialogLines makes of an editor that ended with result: the buffer it wrote
// after OK (the original lines when the user changed nothing and there were any), else
// the original lines. Returns whether the result was OK.
bool TakeEditorResult(const TDlgEditor& editor, int result, const std::vector<Text>& original,
                      std::vector<Text>& dialogLineBuffer);

// Runs the dialog wizard modally. The generated script's lines when it ended with
// Finish; none when it was cancelled.
std::optional<std::vector<Text>> RunDialogWizard(QWidget* parent, SettingsStore& settings,
                                                 const DialogEditorHooks& hooks = {});

// The script editor's Dialog Editor command in one call: edits the description that
// begins at caretLine (none there: false, nothing shown) and puts it back. True when the
// editor ended with OK.
bool EditDialogAt(QWidget* parent, SettingsStore& settings, std::vector<Text>& script,
                  size_t caretLine, const DialogEditorHooks& hooks = {});
