// SPDX-License-Identifier: MIT
// Guards the Dialog Editor command (ide/dialog_editor_command.cpp through the script
// window, with dialogeditor/dialog_editor_entry.cpp) and the wizard: scripts in
// tests/fixtures/dialog_editor/<case>/ before an editing action and after it, compared
// byte for byte as saved, so that only the description's changed lines change.
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <sstream>

#include "dialogeditor/add_element_dialog.h"
#include "dialogeditor/dialog_editor_entry.h"
#include "dialogeditor/dialog_wizard.h"
#include "dialogeditor/wizard_code.h"
#include "dialogs/dialog_description.h"
#include "ide/dialog_editor_command.h"
#include "ide/script_window.h"
#include "tests/gui/dialog_editor_fixture.h"

namespace {

// Plays whole editing sessions and compares the resulting bytes with stored ones. Edit copies a
// script into a temporary folder, loads it in a script window and triggers the command, which
// calls back into a lambda that opens the description in the fixture's editor, runs the case's
// action and hands the lines back; the script is then saved and read from disk. The wizard test
// instead lets its editor callback fill a buffer shared with the wizard and compares the script
// generated from it. Both routes pass through TakeEditorResult.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    // A file that cannot be opened gives an empty string, the same as an empty file, which is why
    // Edit checks that its input has bytes.
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Folder(const std::string& name) {
    return std::string(GROVANE_SOURCE_DIR) + "/tests/fixtures/dialog_editor/" + name + "/";
}

// The ending follows the last line too: "a" and "b" with "\n" give "a\nb\n", so the expected file
// must end in a line break.
std::string JoinLines(const std::vector<Text>& lines, const std::string& ending) {
    std::string out;
    for (const Text& line : lines)
        out += ToUtf8(line) + ending;
    return out;
}

class DialogEditorGolden : public DialogEditorTest {
  protected:
    // Opens a copy of the case's before.gvc in the environment's script window, puts the
    // caret on its first description and gives the script window's Dialog Editor command
    // (F2), whose editor runs action and closes with OK; then saves as File > Save does
    // and gives the file's bytes. An OK that changed nothing leaves the script unmodified.
    std::string Edit(const std::string& name, const std::function<void()>& action) {
        const std::string bytes = ReadBytes(Folder(name) + "before.gvc");
        EXPECT_FALSE(bytes.empty()) << name;
        const QString path = folder.filePath(QString::fromStdString(name + ".gvc"));
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadFile reads it.
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        ExternalTools tools;
        tools.dialogEditor = [&](QWidget*, std::vector<QString>& lines) {
            const std::vector<Text> original = TextLines(lines);
            Open(original);
            action();
            std::vector<Text> written = Finish();
            const bool ok = TakeEditorResult(*editor, editor->result(), original, written);
            lines = QStringLines(written);
            return ok;
        };
        IdePrompts prompts;
        TScriptWin window(settings, tools, prompts);
        EXPECT_TRUE(window.LoadFile(path));
        int caret = 0;
        while (caret < window.LineCount() && !DescribesDialog(FromQString(window.LineText(caret))))
            ++caret;
        window.Editor()->setCursorPosition(caret, 0);
        window.UpdateCursorPosn();
        window.actDialogEditor->trigger();
        // The expectation comes from the fixtures: when before.gvc and after.gvc hold the same
        // bytes, the window must stay unmodified and Save must answer NotModified, so a new case
        // needs no flag of its own.
        const bool unchanged = ReadBytes(Folder(name) + "after.gvc") == bytes;
        EXPECT_EQ(window.Modified(), !unchanged) << name;
        const ScriptDocument::SaveResult saved = window.Document().Save();
        EXPECT_EQ(saved, unchanged ? ScriptDocument::SaveResult::NotModified
                                   : ScriptDocument::SaveResult::Saved)
            << name;
        return ReadBytes(path.toStdString());
    }

    QTemporaryDir folder;

    void Drag(QWidget* control, QPoint from, QPoint by) {
        // Positions are in the control's coordinates. A drag from {20, 10} by {32, 22} moves
        // through {36, 21} and is released at {52, 32}.
        Press(control, from);
        MoveTo(control, from + by / 2);
        MoveTo(control, from + by);
        Release(control, from + by);
    }

    void AddButton(const char* name) {
        // The hook must be set before AddItem runs. It keeps the name pointer and not a copy, so
        // callers pass string literals; a null name leaves the one the dialog proposes.
        editor->driveAddDialog = [name](TAddEleDlg& dialog) {
            dialog.ChooseType(dialog.cbElemType->findText(QStringLiteral("BUTTON")));
            if (name != nullptr) dialog.edElemName->setText(QString::fromLatin1(name));
            dialog.accept();
            return dialog.result() == QDialog::Accepted;
        };
        // Adding leaves the editor on the element page, so a second call has to go back to the
        // list first.
        editor->PageControl->setCurrentIndex(0);
        editor->AddItem();
    }
};

TEST_F(DialogEditorGolden, EditingActionsChangeOnlyTheirLines) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no_change", [] {}},
        {"no_change_odd_layout", [] {}},
        {"move",
         [this] {
             Drag(Control("OK"), {20, 10}, {32, 22});
         }},
        {"resize",
         [this] {
             QWidget* ok = Control("OK");
             Press(ok, {20, 10});
             Release(ok, {20, 10});  // selects it
             // {67, 27} lies in the bottom-right square of the 69 x 29 handle around a 64 x 24
             // button. It is mapped to the copy because the mouse events go there, and the move
             // before the press lets the handle pick its zone.
             const QPoint corner = Handle()->mapTo(Copy(), QPoint(67, 27));
             MoveTo(Copy(), corner);
             Drag(Copy(), corner, {10, 10});
         }},
        {"caption",
         [this] {
             EditRow(0);
             Type(editor->edCaption, QStringLiteral("Done"));
         }},
        {"add", [this] { AddButton(nullptr); }},
        {"delete",
         [this] {
             editor->lbElements->setCurrentRow(1);
             editor->DeleteItem();
         }},
        {"reorder",
         [this] {
             editor->lbElements->setCurrentRow(1);
             editor->MoveUp();
         }},
        {"crlf_caption",
         [this] {
             EditRow(0);
             Type(editor->edCaption, QStringLiteral("Go"));
         }},
    };
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Edit(name, action), ReadBytes(Folder(name) + "after.gvc"));
        // Only the deletion asks (and is answered Yes).
        const std::vector<std::string> asked =
            std::string(name) == "delete"
                ? std::vector<
                      std::string>{"Dialog Editor: Delete dialog element TEXT(T1;40;10;;;Name:)"}
                : std::vector<std::string>{};
        EXPECT_EQ(messages, asked);
        // The cases share one fixture, so the deletion's question would otherwise still be there
        // when the reorder case expects none.
        messages.clear();
    }
}

TEST_F(DialogEditorGolden, TheWizardWritesAnEventLoopAroundTheDesignedDialog) {
    std::vector<Text> wizardBuffer;
    std::vector<std::string> wizardMessages;
    TDlgWizForm wizard(
        nullptr, wizardBuffer,
        [&] {
            Open(wizardBuffer);
            AddButton("OK");
            AddButton("Cancel");
            // The element page shows the button just added, so this moves Cancel. New buttons
            // start at top 10 and are 24 high; tops of 10, 40 and 70 keep the three apart.
            Type(editor->edTop, QStringLiteral("40"));
            AddButton("Help");
            Type(editor->edTop, QStringLiteral("70"));
            const std::vector<Text> original = wizardBuffer;
            std::vector<Text> written = Finish();
            const bool ok = TakeEditorResult(*editor, editor->result(), original, written);
            wizardBuffer = written;
            return ok;
        },
        [&](const QString&, const QString& text, int) {
            wizardMessages.push_back(text.toStdString());
            return 6;
        });
    wizard.show();
    wizard.btnNext->click();
    wizard.edAppName->setText(QStringLiteral("Golden App"));
    wizard.btnNext->click();
    ASSERT_EQ(wizard.Page(), 3);
    wizard.btnRunEditor->click();
    ASSERT_EQ(wizard.Page(), 4);  // confirming the editor moves on
    EXPECT_EQ(wizard.btnCancel->text(), QStringLiteral("Finish"));
    wizard.btnCancel->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(wizardMessages.empty());
    // An event is the button's name followed by BUTTON, in the order the buttons were added. The
    // list is checked here because the script generated next is built from it.
    EXPECT_EQ(events, EditorLines({"OKBUTTON", "CancelBUTTON", "HelpBUTTON"}));
    const std::vector<Text> script = GenerateWizardScript(wizard.Title(), wizardBuffer, events);
    EXPECT_EQ(JoinLines(script, "\n"), ReadBytes(Folder("wizard") + "after.gvc"));
}

}  // namespace
