// SPDX-License-Identifier: MIT
// The environment's main window on Qt's offscreen platform, with its own settings file and
// every modal prompt answered by the test: message boxes and error reports are recorded.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/error_dialog.h"
#include "ide/main_window.h"
#include "ide/script_window.h"
#include "platform/gui/settings_store.h"
#include "platform/registry_store.h"

// Runs the environment's main window inside a test with nobody at the keyboard. The constructor
// installs callbacks in the prompts that record what was shown and reply from fields the test sets
// beforehand, and Main() then builds the window on those prompts, the settings and the tools. A
// test writes scripts into the temporary folder, opens them through the window, and reads back the
// recorded messages, the files and the stored settings.
struct ErrorReport {
    std::string lineNumber;
    std::string command;
    std::string message;
    std::string title;  // "Script Error", or "Script Paused" for a breakpoint or Stop
};

class IdeTest : public ::testing::Test {
  protected:
    IdeTest()
        : registry(folder.filePath(QStringLiteral("registry.sqlite")).toStdString()),
          settings(registry) {
        prompts.messagePauseMs = 0;
        prompts.messageBox = [this](const QString& title, const QString& text, int flags) {
            messages.push_back(text.toStdString());
            titles.push_back(title.toStdString());
            messageFlags.push_back(flags);
            return answer;
        };
        prompts.execDialog = [this](QDialog& dialog) {
            if (auto* report = qobject_cast<TErrorDlg*>(&dialog)) {
                errors.push_back(
                    {report->LineNumberText().toStdString(), report->CommandText().toStdString(),
                     report->MessageText().toStdString(), report->windowTitle().toStdString()});
                // An error report is recorded and accepted here, so onDialog sees only the other
                // dialogs; with no handler set, those count as cancelled.
                return int(QDialog::Accepted);
            }
            return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        };
        prompts.openFileName = [this](QWidget*, const QString&, const QString&,
                                      const QStringList& history, QString& path) {
            openHistory = history;
            if (nextFile.isEmpty()) return false;
            path = nextFile;
            // The name serves one prompt: the next Open or Save As without a new nextFile returns
            // false, as if cancelled.
            nextFile.clear();
            return true;
        };
        prompts.saveFileName = [this](QWidget*, const QString&, const QString&, QString& path) {
            if (nextFile.isEmpty()) return false;
            path = nextFile;
            nextFile.clear();
            return true;
        };
    }
    // Members declared after main are destroyed before it, and the callbacks write to them, so the
    // window goes first, while the message lists still exist.
    ~IdeTest() override { main.reset(); }

    // The new window is built before the old one is released, so a test that imitates a restart
    // calls main.reset() first.
    TMainWin& Main(QStringList arguments = {}) {
        main = std::make_unique<TMainWin>(settings, tools, prompts, arguments);
        return *main;
    }
    TScriptWin& Script() { return *main->ScriptWindow(); }

    // A script file in the test's folder.
    QString WriteScript(const QString& name, const std::string& text) {
        const QString path = folder.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << text;
        return path;
    }
    static std::string ReadFile(const QString& path) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Opens text as the script in use.
    void Load(const std::string& text, const QString& name = QStringLiteral("test.gvc")) {
        ASSERT_TRUE(main->OpenPath(WriteScript(name, text)));
    }
    std::string Var(char letter) { return main->Run().Variable(letter).toStdString(); }

    // Declared first because the registry's path is taken from it; it is therefore also destroyed
    // last, after the store inside it.
    QTemporaryDir folder;
    platform::RegistryStore registry;
    SettingsStore settings;
    ExternalTools tools;
    IdePrompts prompts;
    std::unique_ptr<TMainWin> main;

    std::vector<std::string> messages;
    std::vector<std::string> titles;
    std::vector<int> messageFlags;
    std::vector<ErrorReport> errors;
    // Returned for each message box until the test changes it; the tests use 6 for Yes and 7 for
    // No.
    int answer = 1;
    std::function<int(QDialog&)> onDialog;
    QString nextFile;
    QStringList openHistory;
};
