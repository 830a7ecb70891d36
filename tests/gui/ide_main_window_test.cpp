// SPDX-License-Identifier: MIT
// Guards ide/main_window.cpp's File menu and start-up: the history list and menu, Save and
// its backup, Save As, QuerySave, the command-line script, user tools and the window rules.
#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

#include "ide/save_question.h"
#include "ide_fixture.h"

namespace {

// Drives the main window through its actions and checks the outcome in captions, menus, files on
// disk and the settings store. The usual course is to write a script, build and show the window,
// open or edit the script, trigger an action and compare the recorded messages. Replies go into
// nextFile and answer before the action that asks, because the prompt is answered while trigger()
// is still running. A restart is imitated by main.reset() followed by Main() on the same settings,
// which is how stored history and placement are checked.
class MainWindowTest : public IdeTest {
  protected:
    // Finds the history by position: the entries after Print Setup and before Exit, separators
    // left out. It depends on that exact menu text; if the text changed, the block would never
    // start and the list would come back empty.
    QStringList HistoryItems() {
        QStringList items;
        bool inBlock = false;
        for (QAction* a : main->FileMenu()->actions()) {
            if (a->text() == QStringLiteral("P&rint Setup...")) {
                inBlock = true;
                continue;
            }
            if (inBlock && a == main->actExit) break;
            if (inBlock && !a->isSeparator()) items << a->text();
        }
        return items;
    }
    void OpenThroughDialog(const QString& path) {
        nextFile = path;
        main->actOpen->trigger();
    }
};

TEST_F(MainWindowTest, WindowTitlesAndTheStripsGeometry) {
    Main();
    main->show();
    EXPECT_EQ(main->windowTitle().toStdString(), "Visual Grovane");
    EXPECT_EQ(Script().windowTitle().toStdString(), "Untitled.GVC");
    // Equal minimum and maximum pin the height, while for the width only the lower bound is
    // checked.
    EXPECT_EQ(main->minimumHeight(), main->maximumHeight());
    EXPECT_EQ(main->minimumWidth(), 640);
    // Qt falls back to the application name when no display name is set, and on some platforms it
    // appends a separate display name to window titles.
    EXPECT_TRUE(QApplication::applicationDisplayName() == QApplication::applicationName());
    // Nothing stored: the strip opens at the top left corner and no history is listed.
    EXPECT_EQ(main->pos(), QPoint(0, 0));
    EXPECT_TRUE(HistoryItems().isEmpty());
    EXPECT_FALSE(main->actSave->isEnabled());
    EXPECT_FALSE(main->SaveBtn->isEnabled());
}

TEST_F(MainWindowTest, TheCommandLineScriptOpensWithItsPathAsGiven) {
    const QString path = WriteScript(QStringLiteral("given.gvc"), "INFO hi\n");
    Main({path});
    main->show();
    EXPECT_EQ(Script().Caption(), path);
    EXPECT_TRUE(Script().isVisible());
    EXPECT_EQ(Script().LineText(0).toStdString(), "INFO hi");
    // The first window must be gone before the second start, or both would live at once while
    // Main() builds the new one.
    main.reset();
    Main({folder.filePath(QStringLiteral("missing.gvc"))});
    main->show();
    // A missing file leaves the environment as if no script had been named: the script window
    // keeps its untitled caption and stays hidden, and so does the Run menu.
    EXPECT_EQ(Script().Caption().toStdString(), "Untitled.GVC");
    EXPECT_FALSE(Script().isVisible());
    EXPECT_FALSE(main->RunMenu()->menuAction()->isVisible());
}

TEST_F(MainWindowTest, HistoryKeepsEightAndNeverListsTheOpenScript) {
    Main();
    main->show();
    std::vector<QString> paths;
    for (int i = 1; i <= 10; ++i)
        paths.push_back(WriteScript(QStringLiteral("s%1.gvc").arg(i), "REM\n"));
    // Nine scripts are opened, so paths[8] is in use and the eight before it fill the list:
    // paths[7] at the top down to paths[0] at the bottom.
    for (int i = 0; i < 9; ++i)
        OpenThroughDialog(paths[size_t(i)]);
    QStringList items = HistoryItems();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[0], QStringLiteral("&1: ") + paths[7]);
    EXPECT_EQ(items[7], QStringLiteral("&8: ") + paths[0]);
    // Opening the tenth moves paths[8] to the top of the list, which pushes paths[0] past the
    // limit of eight.
    OpenThroughDialog(paths[9]);
    items = HistoryItems();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[0], QStringLiteral("&1: ") + paths[8]);
    EXPECT_FALSE(items.join(' ').contains(paths[0]));  // the oldest dropped
    EXPECT_FALSE(items.join(' ').contains(paths[9]));  // the open script
    EXPECT_TRUE(openHistory.contains(paths[7]));       // the dialog's drop-down history

    // A history item opens its script; the one that was open is listed first.
    QAction* third = nullptr;
    for (QAction* a : main->FileMenu()->actions())
        if (a->text().startsWith(QStringLiteral("&3: "))) third = a;
    ASSERT_NE(third, nullptr);
    // The list now runs paths[8], paths[7], paths[6], so the third entry is paths[6]. Opening it
    // takes it out of the list and puts paths[9], until then in use, at the top.
    third->trigger();
    EXPECT_EQ(Script().Caption(), paths[6]);
    items = HistoryItems();
    EXPECT_EQ(items[0], QStringLiteral("&1: ") + paths[9]);
    EXPECT_FALSE(items.join(' ').contains(paths[6]));

    // Cancelling Open lists nothing new.
    const QStringList before = HistoryItems();
    // nextFile was emptied by the last open, so this prompt returns false.
    main->actOpen->trigger();
    EXPECT_EQ(HistoryItems(), before);

    // At the end the list is written, the open script first.
    main->close();
    main.reset();
    // The stored list differs from the menu in holding the open script too: paths[6] comes first
    // and paths[9], the menu's first entry, second.
    EXPECT_EQ(QString::fromStdString(settings.ReadString("History", "History0", "")), paths[6]);
    EXPECT_EQ(QString::fromStdString(settings.ReadString("History", "History1", "")), paths[9]);
}

TEST_F(MainWindowTest, HistoryIsReadUpToTheFirstGapAndSkipsMissingFiles) {
    // Two kinds of hole are set up. Entry 2 is stored but its file does not exist, so it is passed
    // over and reading goes on; entry 5 is not stored at all, so reading ends there and entry 6 is
    // not reached. That leaves 0, 1, 3 and 4, with h3.gvc at index 2.
    for (int n : {0, 1, 2, 3, 4, 6}) {
        const QString path = n == 2 ? folder.filePath(QStringLiteral("gone.gvc"))
                                    : WriteScript(QStringLiteral("h%1.gvc").arg(n), "REM\n");
        settings.WriteString("History", "History" + std::to_string(n), path.toStdString());
    }
    Main();
    main->show();
    ASSERT_EQ(main->HistoryList().size(), 4);
    EXPECT_TRUE(main->HistoryList()[2].endsWith(QStringLiteral("h3.gvc")));
    EXPECT_EQ(HistoryItems().size(), 4);
}

// A script named by a relative path on the command line is kept by its full path, most
// recent first, and the history still opens it when the environment starts elsewhere.
TEST_F(MainWindowTest, HistoryHoldsFullPathsThatWorkFromAnotherFolder) {
    const QString before = QDir::currentPath();
    const QString first = WriteScript(QStringLiteral("first.gvc"), "REM first\n");
    const QString second = WriteScript(QStringLiteral("second.gvc"), "REM second\n");
    // The relative names below are resolved against the process's current folder, so it has to be
    // set before the window opens them.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    Main({QStringLiteral("./first.gvc")});
    main->show();
    EXPECT_EQ(Script().Caption(), first);
    OpenThroughDialog(QStringLiteral("second.gvc"));
    EXPECT_EQ(Script().Caption(), second);
    main->close();
    main.reset();
    EXPECT_EQ(settings.Read(settings::HistoryEntry(0)), second.toStdString());
    EXPECT_EQ(settings.Read(settings::HistoryEntry(1)), first.toStdString());

    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("elsewhere"))));
    // From this folder a stored "./first.gvc" would name nothing, so the second start finds both
    // scripts only if full paths were written.
    ASSERT_TRUE(QDir::setCurrent(folder.filePath(QStringLiteral("elsewhere"))));
    Main();
    main->show();
    // No script is open after this start, so the list shows both entries, including the one that
    // was in use at the last close.
    EXPECT_EQ(main->HistoryList(), (QStringList{second, first}));
    const QStringList items = HistoryItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1], QStringLiteral("&2: ") + first);
    for (QAction* a : main->FileMenu()->actions())
        if (a->text() == items[1]) a->trigger();
    EXPECT_EQ(Script().Caption(), first);
    EXPECT_EQ(Script().LineText(0).toStdString(), "REM first");
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(before);
}

TEST_F(MainWindowTest, SaveKeepsABackupAndSkipsAnUnmodifiedScript) {
    Main();
    main->show();
    // Mixed into the text are CRLF line ends, written in binary, so that any conversion while
    // loading or saving would show in the byte comparison below.
    const QString path = WriteScript(QStringLiteral("keep.gvc"), "REM old\r\nINFO x\r\n");
    const QString backup = folder.filePath(QStringLiteral("keep.~gv"));
    ASSERT_TRUE(main->OpenPath(path));
    // Nothing has been edited yet, so this save must leave no backup; otherwise the backup would
    // merely repeat the current file.
    main->actSave->trigger();
    EXPECT_FALSE(QFileInfo::exists(backup));
    Script().Editor()->setCursorPosition(0, 0);
    QTest::keyClicks(Script().Editor(), "X");
    EXPECT_TRUE(Script().Modified());
    main->SaveBtn->click();
    EXPECT_FALSE(Script().Modified());
    EXPECT_EQ(ReadFile(path), "XREM old\r\nINFO x\r\n");  // the line ending is kept
    // The backup holds the text from before this save, without the typed X, under the script's
    // name with the ending .~gv.
    EXPECT_EQ(ReadFile(backup), "REM old\r\nINFO x\r\n");
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, SaveAsWritesEvenAnUnmodifiedScriptAndUntitledSaveAsks) {
    Main();
    main->show();
    main->actNewScript->trigger();
    EXPECT_EQ(Script().Caption().toStdString(), "Untitled.GVC");
    QTest::keyClicks(Script().Editor(), "INFO new");
    const QString target = folder.filePath(QStringLiteral("new.gvc"));
    // Each of the two Save As prompts uses up its name, so nextFile is set again before the second
    // one.
    nextFile = target;
    main->actSave->trigger();  // untitled: Save As
    EXPECT_EQ(Script().Caption(), target);
    EXPECT_EQ(ReadFile(target), "INFO new");
    const QString copy = folder.filePath(QStringLiteral("copy.gvc"));
    nextFile = copy;
    // The script was saved a moment ago and is unmodified. Plain Save would skip it, but Save As
    // has to write the copy all the same.
    main->actSaveAs->trigger();
    EXPECT_EQ(ReadFile(copy), "INFO new");
    EXPECT_EQ(Script().Caption(), copy);
    // The copy is now the script in use, so the file it was saved from becomes the latest history
    // entry.
    EXPECT_EQ(main->HistoryList().value(0), target);
}

TEST_F(MainWindowTest, TheWizardsScriptIsANewModifiedScript) {
    // The hook is set before Main() so that the window finds it when it sets up its menu. Each
    // returned string becomes one line of the script, the last one ended by a line break too.
    tools.dialogWizard = [](QWidget*, std::vector<QString>& script) {
        script = {QStringLiteral("TITLE Made"), QStringLiteral("INFO made")};
        return true;
    };
    Main();
    main->show();
    ASSERT_TRUE(main->actNewWizard->isVisible());
    main->actNewWizard->trigger();
    EXPECT_EQ(Script().Caption().toStdString(), "Untitled.GVC");
    EXPECT_EQ(Script().Editor()->text().toStdString(), "TITLE Made\nINFO made\n");
    EXPECT_TRUE(Script().Modified());
    main->actRun->trigger();
    // The only message is the one from the INFO line: running the unsaved script asks no question
    // of its own.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "made");
}

TEST_F(MainWindowTest, QuerySaveAsksWithYesAndNo) {
    Main();
    main->show();
    const QString path = WriteScript(QStringLiteral("ask.gvc"), "REM 1\n");
    // No comes first because it leaves the file at "REM 1\n", so the second round starts from the
    // same text. Yes then writes the typed Z and the file reads "ZREM 1\n".
    for (int reply : {7, 6}) {
        ASSERT_TRUE(main->OpenPath(path));
        QTest::keyClicks(Script().Editor(), "Z");
        messages.clear();
        answer = reply;
        main->actNewScript->trigger();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], path.toStdString() + " has changed.\nSave changes?");
        // Yes and No only: Escape and the close box leave the question open.
        EXPECT_EQ(messageFlags[0], 4 + 32 + kNoEscape);
        EXPECT_EQ(titles[0], "Visual Grovane");
        EXPECT_EQ(ReadFile(path), reply == 6 ? "ZREM 1\n" : "REM 1\n");
    }
}

TEST_F(MainWindowTest, TheSaveQuestionIsAnsweredOnlyByItsButtons) {
    std::vector<std::string> seen;
    // AskYesNo does not return until it is answered, so the steps are queued beforehand and run
    // from the event loop of the open box. The test calls the question directly because the
    // fixture's callback would answer in its place.
    QTimer::singleShot(50, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) return;
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();  // the title bar's close box
        // Lets events left over from the key and the close request take effect, so that the
        // visibility read next is the settled one.
        QCoreApplication::processEvents();
        seen.push_back(box->isVisible() ? "open" : "closed");
        // Clicking No is what ends the question, and with it the call below, which then returns 7.
        // The ampersand is stripped because a button's text may carry its keyboard mnemonic.
        for (auto* button : box->findChildren<QAbstractButton*>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("No")) button->click();
    });
    EXPECT_EQ(AskYesNo(QStringLiteral("Visual Grovane"), QStringLiteral("x has changed."), 4 + 32),
              7);
    EXPECT_EQ(seen, std::vector<std::string>{"open"});
}

TEST_F(MainWindowTest, AScriptChangedOnDiskIsReadAgainOrAskedAboutOnce) {
    Main();
    main->show();
    const QString path = WriteScript(QStringLiteral("disk.gvc"), "%A = 1\n%B = 2\n%C = 3\n");
    ASSERT_TRUE(main->OpenPath(path));
    // The caret stands on the third line, index 2, which also exists in the longer new text, so
    // its place can be compared after the reading.
    Script().Editor()->setCursorPosition(2, 1);
    // No edits here: read again at once, the caret on its line. F9 runs the new text.
    WriteScript(QStringLiteral("disk.gvc"), "%A = new\n%B = 2\n%C = 3\n%D = 4\n");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Script().LineText(0) == QStringLiteral("%A = new"); }));
    EXPECT_EQ(Script().CursorLine(), 2);
    EXPECT_FALSE(Script().Modified());
    EXPECT_TRUE(messages.empty());
    WriteScript(QStringLiteral("disk.gvc"), "%A = run\n");
    // No event loop has run since the file was written, so Run itself must notice the change on
    // disk; A would otherwise still be "new".
    main->actRun->trigger();  // before the watcher reports it
    EXPECT_EQ(Var('A'), "run");
    // Unsaved edits: asked once; No keeps the edits, and a further change asks nothing.
    QTest::qWait(300);
    messages.clear();
    Script().Editor()->setCursorPosition(0, 0);
    QTest::keyClicks(Script().Editor(), "REM ");
    answer = 7;
    WriteScript(QStringLiteral("disk.gvc"), "%A = other\n%B = 5\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              path.toStdString() +
                  " has changed on disk.\nRead it again and lose the changes made here?");
    EXPECT_TRUE(Script().LineText(0).startsWith(QStringLiteral("REM ")));
    WriteScript(QStringLiteral("disk.gvc"), "%A = third\n");
    // Long enough for a second question to appear if one were coming. The run after it must not
    // ask either, and must leave the edited text in place.
    QTest::qWait(400);
    main->actRun->trigger();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Script().LineText(0).startsWith(QStringLiteral("REM ")));
    // Yes reads it.
    main->actSave->trigger();  // saving makes the edits the file's again
    QTest::keyClicks(Script().Editor(), "X");
    answer = 6;
    WriteScript(QStringLiteral("disk.gvc"), "%A = yes\n");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Script().LineText(0) == QStringLiteral("%A = yes"); }));
    // One question from the No round and one from this round; the save in between asked nothing.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_FALSE(Script().Modified());
    // After Save As the new file is the one followed.
    const QString other = folder.filePath(QStringLiteral("other.gvc"));
    nextFile = other;
    main->actSaveAs->trigger();
    ASSERT_EQ(Script().Caption(), other);
    // The script is unmodified after Save As, so the change is read without a question, which
    // shows that the watch moved to the new file.
    WriteScript(QStringLiteral("other.gvc"), "%A = moved\n");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Script().LineText(0) == QStringLiteral("%A = moved"); }));
}

TEST_F(MainWindowTest, AChangeOnDiskDuringARunIsReadWhenTheRunEnds) {
    Main();
    main->show();
    const QString path = WriteScript(QStringLiteral("during.gvc"), "%A = 1\nWAIT 1\n");
    ASSERT_TRUE(main->OpenPath(path));
    // The timer fires while the script is held in WAIT, so the file changes in the middle of the
    // run. Tying it to the window cancels it should the window go first.
    QTimer::singleShot(200, main.get(),
                       [&] { WriteScript(QStringLiteral("during.gvc"), "%A = 2\n"); });
    main->actRun->trigger();
    EXPECT_EQ(Var('A'), "1");  // the run ran the text it started with
    // Checked straight after trigger() with no waiting: by the time the run has returned, the new
    // text must already be in the editor.
    EXPECT_EQ(Script().LineText(0).toStdString(), "%A = 2");
    EXPECT_FALSE(Script().Modified());
}

TEST_F(MainWindowTest, WhenTheBackupCannotBeMadeSaveAsksFirst) {
    Main();
    main->show();
    const QString path = WriteScript(QStringLiteral("held.gvc"), "REM old\n");
    // The backup's name is taken by a folder with a file in it: no backup can be made.
    const QString backup = folder.filePath(QStringLiteral("held.~gv"));
    ASSERT_TRUE(QDir().mkdir(backup));
    // The file inside matters: an empty folder could simply be removed to make room for the
    // backup, a filled one cannot.
    WriteScript(QStringLiteral("held.~gv/inside"), "x");
    ASSERT_TRUE(main->OpenPath(path));
    QTest::keyClicks(Script().Editor(), "X");
    // After No the file is untouched and the script still modified, so the same save can be asked
    // for again. Yes then writes the text without a backup and clears the modified state.
    for (int reply : {7, 6}) {
        messages.clear();
        answer = reply;
        main->actSave->trigger();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(QString::fromStdString(messages[0])
                        .startsWith(QStringLiteral("Cannot keep the previous version of ") + path +
                                    QStringLiteral(" as ") + backup + QStringLiteral(": ")))
            << messages[0];
        EXPECT_TRUE(QString::fromStdString(messages[0])
                        .endsWith(QStringLiteral("\nSave without a backup?")));
        EXPECT_EQ(messageFlags[0], 4 + 32 + kNoEscape);
        EXPECT_EQ(ReadFile(path), reply == 6 ? "XREM old\n" : "REM old\n");
        EXPECT_EQ(Script().Modified(), reply == 7);
    }
}

// A 1 MB file system holding a 603,000-byte script: replacing the text and saving must
// neither lose the previous script nor say nothing. Needs root to mount it.
TEST_F(MainWindowTest, SaveOnAFullDiskKeepsThePreviousScriptAndSaysSo) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString disk = folder.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkdir(disk));
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=1m"), QStringLiteral("gvtest"), disk}) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Unmounts on each way out of the test body, including a failed ASSERT, which returns early.
    // As a local it runs before the fixture's folder is removed.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{disk};
    // 602,999 letters and a line break make 603,000 bytes. Old and new text together need
    // 1,206,000 bytes, more than the 1,048,576 of the disk, while either one fits alone.
    const std::string old = std::string(602999, 'a') + "\n";
    const QString path = QDir(disk).filePath(QStringLiteral("big.gvc"));
    std::ofstream(path.toStdString(), std::ios::binary) << old;
    Main();
    main->show();
    ASSERT_TRUE(main->OpenPath(path));
    Script().Editor()->selectAll();
    Script().Editor()->replaceSelectedText(QString(603000, QLatin1Char('b')));
    main->actSave->trigger();
    // The backup is the old file under a second name; the new text did not fit beside
    // it, which is said, and the script is as it was.
    EXPECT_EQ(ReadFile(QDir(disk).filePath(QStringLiteral("big.~gv"))), old);
    EXPECT_EQ(ReadFile(path), old);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(
        QString::fromStdString(messages[0]).startsWith(QStringLiteral("Cannot save ") + path))
        << messages[0];
    // The failed save must not mark the text as saved, or the edits could later be dropped without
    // a question.
    EXPECT_TRUE(Script().Modified());
    // The unmount runs at the end of this body, before the fixture's destructor, so the window is
    // closed down here, while its disk is still mounted.
    main.reset();
}

TEST_F(MainWindowTest, UserToolsUpToTheFirstGapAndTheirFailure) {
    settings.WriteString("Tools\\Tool1", "Name", "Alpha");
    settings.WriteString("Tools\\Tool1", "Path", "/no/such/tool");
    // There is no Tool2, so reading stops after Tool1 and Gamma is left out although it is stored.
    settings.WriteString("Tools\\Tool3", "Name", "Gamma");
    Main();
    QStringList names;
    QAction* alpha = nullptr;
    for (QAction* a : main->ToolsMenu()->actions()) {
        if (!a->isSeparator()) names << a->text();
        if (a->objectName() == QStringLiteral("Tool1")) alpha = a;
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Alpha")));
    EXPECT_FALSE(names.contains(QStringLiteral("Gamma")));
    ASSERT_NE(alpha, nullptr);
    // The path names no file, so the start fails, and the failure must reach the user as one
    // message box that names the path.
    alpha->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unable to run tool /no/such/tool");
    EXPECT_EQ(messageFlags[0], 48);
}

TEST_F(MainWindowTest, EntriesOfMissingToolsAreLeftOut) {
    // The fixture's tools have no hooks set at this point. Dialog Editor, Create EXE and Contents
    // must then be hidden, while Bitmap Editor and About appear without any hook.
    Main();
    QStringList entries;
    for (QMenu* menu : {main->ToolsMenu(), main->HelpMenu(), main->RunMenu()})
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) entries << a->text();
    EXPECT_FALSE(entries.contains(QStringLiteral("&Dialog Editor")));
    EXPECT_FALSE(entries.contains(QStringLiteral("Create E&XE")));
    EXPECT_FALSE(entries.contains(QStringLiteral("&Contents")));
    EXPECT_TRUE(entries.contains(QStringLiteral("&Bitmap Editor")));
    EXPECT_TRUE(entries.contains(QStringLiteral("&About...")));
    main.reset();
    // A hook makes its entry appear.
    bool opened = false;
    tools.createExe = [&](QWidget*, const QString&) { opened = true; };
    Main();
    EXPECT_TRUE(main->actCreateExe->isVisible());
    EXPECT_FALSE(main->actCreateExe->isEnabled());  // until a script is in use
    Load("INFO x\n");
    // Qt ignores trigger() on a disabled action, so the hook being reached also proves that
    // loading a script enabled the entry.
    main->actCreateExe->trigger();
    EXPECT_TRUE(opened);
}

TEST_F(MainWindowTest, PlacementIsRememberedWithoutSize) {
    Main();
    main->show();
    main->move(40, 30);
    // Lets the move be processed before the window is destroyed, which is when the placement is
    // written; no close() is needed.
    QTest::qWait(20);
    main.reset();
    EXPECT_EQ(settings.ReadInt("Main", "Left", -1), 40);
    // The default of -1 comes back, so no width was stored. The next start takes over only the
    // position.
    EXPECT_EQ(settings.ReadInt("Main", "Width", -1), -1);
    Main();
    EXPECT_EQ(main->pos(), QPoint(40, 30));
}

}  // namespace
