// SPDX-License-Identifier: MIT
// Opening the icon editor: as a window of the environment, and as a program of its own.
#pragma once

#include <QString>

#include "iconeditor/ico_editor.h"

class QWidget;
class SettingsStore;

// Opens a new icon editor window above the parent (the environment's main window, for
// Tools > Icon Editor) and returns it. The window frees itself when it is closed; the
// settings store must outlive it. hooks.showHelp should open the environment's help.
TICOEditor* OpenIconEditor(QWidget* parent, SettingsStore& settings, IconEditorHooks hooks = {});

// The icon editor as a program of its own, which is what `grovane --icon-editor [FILE]`
// and `gvicon [FILE]` run: shows the editor, opens FILE when one is given (an .ico file
// that does not exist yet starts a new picture that Save writes there), and returns the
// application's exit status when the window has closed. Uses the QApplication that
// exists, or creates one.
int RunIconEditorProgram(const QString& file);
