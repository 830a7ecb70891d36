// SPDX-License-Identifier: MIT
// Guards the Preferences dialog (ide/preferences_dialog.cpp) and how the main window takes
// its results: OK stores every value and applies it at once, Cancel changes nothing.
#include <QCheckBox>
#include <QClipboard>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include <chrono>

#include <functional>
#include <vector>

#include "ide/preferences_dialog.h"
#include "ide_fixture.h"
#include "tests/unit/registry_lock.h"

namespace {

// These tests open the real dialogs and play the user through the onDialog handler, which receives
// each dialog and returns its result code. The handler has to be set before the action is
// triggered, because the dialog has come and gone by the time trigger() returns. Results are then
// checked twice: in the settings store, and in the open windows that must already use them. The
// error dialog tests need no main window and fill a TErrorDlg directly.
class PreferencesTest : public IdeTest {};

TEST_F(PreferencesTest, OkStoresAndAppliesEveryValue) {
    Main();
    main->show();
    Load("0123456789\n");
    main->actDebugWindow->trigger();
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(14);
    // One handler serves two dialogs. The click on btnEditorFont below opens the font dialog while
    // the Preferences call is still running, so this lambda is entered a second time, nested. The
    // QFontDialog test has to stand first, or the nested call would fail the TPrefsFrm check.
    onDialog = [&](QDialog& dialog) {
        if (auto* fonts = qobject_cast<QFontDialog*>(&dialog)) {
            fonts->setCurrentFont(chosen);
            return int(QDialog::Accepted);
        }
        auto* prefs = qobject_cast<TPrefsFrm*>(&dialog);
        EXPECT_NE(prefs, nullptr);
        // EXPECT_NE records a failure but goes on, and an ASSERT cannot return a value from a
        // lambda, so this line keeps the null pointer from being used.
        if (prefs == nullptr) return int(QDialog::Rejected);
        EXPECT_EQ(prefs->windowTitle().toStdString(), "Preferences");
        EXPECT_EQ(prefs->size(), QSize(336, 354));
        EXPECT_EQ(prefs->seTabSet->value(), 1);
        EXPECT_EQ(prefs->pEditorFont->text().toStdString(), "AaBbCcDdEeFf12345");
        prefs->cbMinOnRun->setChecked(true);
        prefs->seTabSet->setValue(9);  // the spin box stops at 5
        prefs->cbIE->setChecked(true);
        prefs->cbShowLists->setChecked(true);
        prefs->cbDebugOnTop->setChecked(true);
        // click() returns after the nested font dialog was accepted, so the sample can be checked
        // on the next line.
        prefs->btnEditorFont->click();
        EXPECT_EQ(prefs->pEditorFont->font().family(), chosen.family());
        return int(QDialog::Accepted);
    };
    main->actPreferences->trigger();
    // The fallback -1 is no value the dialog stores, so a key that was never written fails the
    // check.
    EXPECT_EQ(settings.ReadInt("Program", "MinOnRun", -1), 1);
    EXPECT_EQ(settings.ReadInt("Sourcewin", "TabSet", -1), 5);
    EXPECT_EQ(settings.ReadInt("Sourcewin", "IE", -1), 1);
    EXPECT_EQ(settings.ReadInt("Program", "DBList", -1), 1);
    EXPECT_EQ(settings.ReadInt("Program", "DBOnTop", -1), 1);
    EXPECT_EQ(settings.ReadString("Sourcewin", "Name", ""), chosen.family().toStdString());
    EXPECT_EQ(settings.ReadInt("Sourcewin", "Size", 0), 14);
    // Both fonts are stored after the first OK.
    EXPECT_NE(settings.ReadInt("DebugWin", "Color", 999), 999);
    // From here on the open windows are asked instead of the store: OK must reach them without a
    // restart.
    EXPECT_TRUE(main->MinOnRun());
    EXPECT_EQ(Script().TabInterval(), 5);
    EXPECT_TRUE(Script().SmartEnter());
    EXPECT_EQ(Script().EditorFont().family(), chosen.family());
    ASSERT_NE(main->WatchWindow(), nullptr);
    EXPECT_TRUE(main->WatchWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
    // The new tab interval acts at once.
    Script().Editor()->setCursorPosition(0, 2);
    // Tab moves to the next multiple of the interval: from column 2 with an interval of 5 to
    // column 5, which puts three spaces after "01".
    QTest::keyClick(Script().Editor(), Qt::Key_Tab);
    EXPECT_EQ(Script().LineText(0).toStdString(), "01   23456789");
}

TEST_F(PreferencesTest, CancelChangesNothingAndAHandStoredIntervalIsUsedUnchanged) {
    // 7 lies beyond the spin box's limit of 5. It is written before Main() so that the environment
    // starts with it.
    settings.WriteInt("Sourcewin", "TabSet", 7);
    Main();
    main->show();
    Load("x\n");
    EXPECT_EQ(Script().TabInterval(), 7);
    onDialog = [](QDialog& dialog) {
        if (auto* prefs = qobject_cast<TPrefsFrm*>(&dialog)) {
            prefs->cbMinOnRun->setChecked(true);
            prefs->cbIE->setChecked(true);
        }
        return int(QDialog::Rejected);
    };
    main->actPreferences->trigger();
    // Getting the fallback back proves that the key is still absent, not merely unchanged.
    EXPECT_EQ(settings.ReadInt("Program", "MinOnRun", -1), -1);
    EXPECT_EQ(settings.ReadInt("Sourcewin", "Color", 999), 999);
    EXPECT_EQ(settings.ReadInt("Sourcewin", "TabSet", -1), 7);
    EXPECT_FALSE(main->MinOnRun());
    EXPECT_FALSE(Script().SmartEnter());
    EXPECT_EQ(Script().TabInterval(), 7);
    // OK stores the spin box's clamped value.
    onDialog = [](QDialog&) { return int(QDialog::Accepted); };
    // This handler touches no control, so the change from 7 to 5 comes from the spin box alone.
    main->actPreferences->trigger();
    EXPECT_EQ(settings.ReadInt("Sourcewin", "TabSet", -1), 5);
}

// Another program holding the settings locked: the environment opens within the bound and
// says so in the script window's status bar.
TEST_F(PreferencesTest, ALockedSettingsStoreIsShownInTheStatusBar) {
    settings.Write(settings::kTabInterval, 3);
    // The order matters: the 3 is stored first, the store is closed, and only then does the holder
    // lock the same path. The holder lives to the end of the test, so the lock covers the start
    // and every check.
    registry.Close();
    LockHolder holder(registry.Path(), true);
    ASSERT_TRUE(holder.Locked());
    const auto start = std::chrono::steady_clock::now();
    Main();
    main->show();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The bound is below a single 5 s wait, so even one value waiting that long fails the test.
    EXPECT_LT(seconds, 4.5);               // each value used to wait 5 s
    EXPECT_EQ(Script().TabInterval(), 1);  // the default, as the stored 3 cannot be read
    std::string shown;
    // The texts of all labels are joined, so the test does not depend on which label carries the
    // notice; the bar between them keeps two texts from forming a match together.
    for (const QLabel* label : Script().findChild<QStatusBar*>()->findChildren<QLabel*>())
        shown += label->text().toStdString() + "|";
    EXPECT_NE(shown.find("settings are locked by another program"), std::string::npos) << shown;
}

TEST(ErrorDialog, FillsForScriptErrorsAndExceptions) {
    struct Case {
        int line;
        int code;
        const char* lineNumber;
        const char* command;
        const char* message;
    };
    for (const Case& c : {Case{5, 12, "5", "GOTO nowhere", "Label not found"},
                          Case{3, 42, "3", "GOTO nowhere", "External command/function error 42"},
                          Case{2, 18, "2", "GOTO nowhere", "Dialog control does not exist"},
                          Case{0, 1, "Unknown", "", "Invalid Command"}}) {
        TErrorDlg dialog;
        dialog.FillScriptError(c.line, QStringLiteral("GOTO nowhere"), c.code);
        EXPECT_EQ(dialog.LineNumberText().toStdString(), c.lineNumber);
        EXPECT_EQ(dialog.CommandText().toStdString(), c.command);
        EXPECT_EQ(dialog.MessageText().toStdString(), c.message);
    }
    TErrorDlg dialog;
    // FillException counts lines from 0, so 6 is shown as "7", while FillScriptError above shows
    // its 5 as "5".
    dialog.FillException(6, QStringLiteral("out of range"), QStringLiteral("LIST 1,SEEK,9"));
    EXPECT_EQ(dialog.LineNumberText().toStdString(), "7");
    EXPECT_EQ(dialog.MessageText().toStdString(), "Unexpected error: out of range");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Script Error");
    EXPECT_EQ(dialog.size(), QSize(432, 158));
    EXPECT_EQ(TrimmedLineText(QStringLiteral("\t  INFO x \r")).toStdString(), "INFO x");
    // Ctrl+C copies the whole report.
    QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "Line No: 7\nCommand: LIST 1,SEEK,9\nError: Unexpected error: out of range\n");
}

// Help opens the section of the error shown: a script error's code, an extension's code,
// an exception's faults section, and the whole errors page before any report.
TEST(ErrorDialog, HelpOpensThePageOfTheErrorShown) {
    {
        // With no help callback given there is nothing to open, so the button is off.
        TErrorDlg withoutHelp;
        EXPECT_FALSE(withoutHelp.HelpButton()->isEnabled());
    }
    std::string topic;
    const auto showHelp = [&](const QString& t) { topic = t.toStdString(); };
    struct Case {
        std::function<void(TErrorDlg&)> fill;
        const char* topic;
    };
    // Code 42 leads to the shared page for extensions, not to an "Error_42", and code 1 finds its
    // page although its line is unknown. Neighbouring cases expect different topics, so a topic
    // left from the case before cannot pass.
    const std::vector<Case> cases = {
        {[](TErrorDlg&) {}, "Error_Messages"},
        {[](TErrorDlg& d) { d.FillScriptError(5, "GOTO nowhere", 12); }, "Error_12"},
        {[](TErrorDlg& d) { d.FillScriptError(0, "", 1); }, "Error_1"},
        {[](TErrorDlg& d) { d.FillScriptError(2, "FILESUM x", 42); }, "Error_External"},
        {[](TErrorDlg& d) { d.FillException(6, "out of range", "LIST 1,SEEK,9"); }, "Error_Fault"},
    };
    for (const Case& c : cases) {
        TErrorDlg dialog(nullptr, showHelp);
        c.fill(dialog);
        // A click on a disabled button does nothing and would leave the old topic in place, hence
        // the ASSERT.
        ASSERT_TRUE(dialog.HelpButton()->isEnabled());
        dialog.HelpButton()->click();
        EXPECT_EQ(topic, c.topic);
    }
}

}  // namespace
