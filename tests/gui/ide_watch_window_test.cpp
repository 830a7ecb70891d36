// SPDX-License-Identifier: MIT
// Guards ide/watch_window.cpp: the rows of the debug window for parameters, variables and
// lists, the status bar, bold rows for changed values, and refreshes that keep what did
// not change.
#include <QInputDialog>
#include <QListWidget>

#include "ide_fixture.h"

namespace {

class WatchWindowTest : public IdeTest {
  protected:
    // The setting is stored before Main() is called, so the main window starts with it in place.
    void Start(bool showLists) {
        settings.WriteInt("Program", "DBList", showLists ? 1 : 0);
        Main();
        main->show();
    }
    // Valid only while the debug window is open, since WatchWindow() is null after it is switched
    // off. Each call asks the main window again, so a reopened window is found too.
    TWatchWin& Watch() { return *main->WatchWindow(); }
    // Converted to std::string so that rows compare with plain literals and print readably when a
    // check fails.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (const QString& row : Watch().Rows())
            rows.push_back(row.toStdString());
        return rows;
    }
};

// The variables are set as %B, then %A, but listed by name. SEEK to 1 moves the ">" mark to the
// second entry of list 2, whose positions count from 0.
TEST_F(WatchWindowTest, ParametersVariablesAndListsWithTheirPositions) {
    Start(true);
    Load(
        "%B = two\n%A = one\nLIST 2,CREATE\nLIST 2,ADD,x\nLIST 2,ADD,y\nLIST 2,ADD,z\n"
        "LIST 2,SEEK,1\nBREAK\n%A =\nFILE DELETE,/no/such/file\n");
    // Answers the input dialog that the command line action opens. The text "p1 p2" is split at
    // the space into %1 and %2.
    onDialog = [](QDialog& dialog) {
        if (auto* input = qobject_cast<QInputDialog*>(&dialog))
            input->setTextValue(QStringLiteral("p1 p2"));
        return int(QDialog::Accepted);
    };
    main->actCommandLine->trigger();
    main->actDebugWindow->trigger();
    ASSERT_NE(main->WatchWindow(), nullptr);
    EXPECT_TRUE(main->WatchBtn->isChecked());
    EXPECT_EQ(Watch().windowTitle().toStdString(), "Debug Window");
    // Parameters are listed before the script has run, while the variables and the list do not
    // exist yet.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"%1: p1", "%2: p2"}));
    EXPECT_EQ(Watch().LinePanel().toStdString(), "Line: 1");
    EXPECT_EQ(Watch().StatusPanel().toStdString(), "OK: True");

    main->RunBtn->click();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"%1: p1", "%2: p2", "%A: one", "%B: two",
                                                "$2[0] : x", "$2[1]>: y", "$2[2] : z"}));
    EXPECT_EQ(Watch().LinePanel().toStdString(), "Line: 9");

    // Switching the window off and on again shows the same values.
    main->actDebugWindow->trigger();
    // The same action opens and closes the window, and closing leaves a null pointer, not a hidden
    // window.
    EXPECT_EQ(main->WatchWindow(), nullptr);
    main->WatchBtn->click();
    ASSERT_NE(main->WatchWindow(), nullptr);
    // Two parameters, two variables and three list entries.
    EXPECT_EQ(Rows().size(), 7u);

    // An emptied variable leaves the list; a failed operation clears the status flag. The
    // end of the run is shown before the finished run destroys its lists.
    main->actContinue->trigger();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"%1: p1", "%2: p2", "%B: two", "$2[0] : x",
                                                "$2[1]>: y", "$2[2] : z"}));
    EXPECT_EQ(Watch().StatusPanel().toStdString(), "OK: False");
}

// The list exists and holds an entry at the BREAK, so its missing row comes from the setting
// alone.
TEST_F(WatchWindowTest, ListsStayHiddenWithoutShowLists) {
    Start(false);
    Load("LIST 1,CREATE\nLIST 1,ADD,item\n%A = 1\nBREAK\nREM\n");
    main->actDebugWindow->trigger();
    main->actRun->trigger();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"%A: 1"}));
}

// Bold marks what the latest step changed. Five steps run the script as far as the second ADD, so
// only the row for b is bold; the rows from earlier steps are plain again.
TEST_F(WatchWindowTest, ChangedRowsAreBoldAndUnchangedRowsAreKept) {
    Start(true);
    Load("%A = 1\n%B = 2\nLIST 1,CREATE\nLIST 1,ADD,a\nLIST 1,ADD,b\n%B = 3\n%C = 4\n");
    main->actDebugWindow->trigger();
    for (int i = 0; i < 5; ++i)
        main->actStep->trigger();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"%A: 1", "%B: 2", "$1[0]>: a", "$1[1] : b"}));
    EXPECT_EQ(Watch().BoldRows(), (std::vector<bool>{false, false, false, true}));
    // The item pointers are kept to see whether a refresh reuses the items. Equal text alone would
    // not show a list that is cleared and refilled.
    QListWidgetItem* first = Watch().ListBox()->item(0);
    QListWidgetItem* listRow = Watch().ListBox()->item(2);
    main->actStep->trigger();  // %B = 3
    EXPECT_EQ(Rows()[1], "%B: 3");
    EXPECT_EQ(Watch().BoldRows(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(Watch().ListBox()->item(0), first);
    EXPECT_EQ(Watch().ListBox()->item(2), listRow);
    // The new row pushes the list rows down by one, from 2 and 3 to 3 and 4. They must stay plain,
    // so rows cannot be compared merely by their index.
    main->actStep->trigger();  // %C = 4 comes before the lists
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"%A: 1", "%B: 3", "%C: 4", "$1[0]>: a", "$1[1] : b"}));
    EXPECT_EQ(Watch().BoldRows(), (std::vector<bool>{false, false, true, false, false}));
}

// The values stay visible after the run has ended; it is the new script that clears them. The
// window itself stays open, and its line goes back to 1.
TEST_F(WatchWindowTest, FileNewEmptiesTheWindow) {
    Start(false);
    Load("%A = 1\n%B = 2\n");
    main->actDebugWindow->trigger();
    main->actRun->trigger();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"%A: 1", "%B: 2"}));
    main->actNewScript->trigger();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Watch().LinePanel().toStdString(), "Line: 1");
}

TEST_F(WatchWindowTest, PlacementIsRememberedWithSize) {
    Start(false);
    Load("REM\n");
    main->actDebugWindow->trigger();
    Watch().setGeometry(200, 150, 300, 260);
    // Lets the event loop deliver the new geometry before the window is closed and its size is
    // stored.
    QTest::qWait(20);
    // Closing the window writes the size to the settings, and the next trigger opens a window that
    // has to read it back.
    main->actDebugWindow->trigger();
    EXPECT_EQ(settings.ReadInt("DebugWin", "Width", 0), 300);
    main->actDebugWindow->trigger();
    EXPECT_EQ(Watch().width(), 300);
    EXPECT_EQ(Watch().height(), 260);
}

}  // namespace
