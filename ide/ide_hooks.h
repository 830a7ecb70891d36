// SPDX-License-Identifier: MIT
// The seams of the environment: the other tools it opens, and the modal prompts it shows.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QDialog;
class QWidget;

// The tools of the environment that live outside ide/. Each is a hook the program fills
// in with one line when the tool is part of it; an empty hook leaves its menu entries
// and buttons out.
struct ExternalTools {
    // Shows a help topic ("cmdref", "key_GOTO", "fn_SUBSTR", "Error_Messages", ...).
    std::function<void(const QString& topic)> helpTopic;
    // The help contents window, and the help index searched for a partial key.
    std::function<void()> helpContents;
    std::function<void(const QString& key)> helpSearch;
    // The tutorial, and the help window's page about itself.
    std::function<void()> helpTutorial;
    std::function<void()> helpOnHelp;
    // The dialog editor, modal, on the lines of one DIALOG CREATE description (empty for
    // a new dialog). True when the user confirmed; the designed lines are then in lines.
    std::function<bool(QWidget* parent, std::vector<QString>& lines)> dialogEditor;
    // The dialog wizard: true when it generated a script, whose lines are in script.
    std::function<bool(QWidget* parent, std::vector<QString>& script)> dialogWizard;
    // The icon editor, modeless.
    std::function<void(QWidget* parent)> iconEditor;
    // The Create EXE dialog, modal, for the script of the given caption.
    std::function<void(QWidget* parent, const QString& caption)> createExe;
    // Window Spy.
    std::function<void()> windowSpy;
};

// The modal questions and reports of the environment. Each defaults to the real window;
// tests replace them to answer without a person.
struct IdePrompts {
    // A message box with Windows style flags; returns the Windows button number.
    std::function<int(const QString& title, const QString& text, int flags)> messageBox;
    // Shows a modal dialog the environment built (error report, preferences, about,
    // command line); returns its result code.
    std::function<int(QDialog& dialog)> execDialog;
    // The file dialogs: false when cancelled.
    std::function<bool(QWidget* parent, const QString& title, const QString& start,
                       const QStringList& history, QString& path)>
        openFileName;
    std::function<bool(QWidget* parent, const QString& title, const QString& start, QString& path)>
        saveFileName;
    // The pause after every message box, serving window messages.
    int messagePauseMs = 1000;

    // The real windows.
    static IdePrompts Desktop();
};
