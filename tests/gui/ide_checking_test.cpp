// SPDX-License-Identifier: MIT
// Guards the checker in the environment (ide/check_marks.cpp, ide/check_window.cpp) as a
// person types with the mouse and the keys: a mistake typed into
// the script window is marked in the margin and underlined after the pause, its message
// shows in the status bar while the caret is on its line, and Run > Check Script lists
// the findings, a click going to the line.
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include "ide/check_marks.h"
#include "ide/check_window.h"
#include "ide_fixture.h"

namespace {

class CheckingTest : public IdeTest {
  protected:
    void SetUp() override {
        Main();
        main->show();
    }
    ScriptEditor* Ed() { return Script().Editor(); }
    // Waits for the check that follows the pause after typing.
    bool WaitForCheck() {
        QSignalSpy checked(&Script().Checks(), &CheckMarks::checked);
        return checked.wait(5000);
    }
    bool Marked(int line, int mark) { return (Ed()->markersAtLine(line) & (1 << mark)) != 0; }
    bool Underlined(int line, int column, int indicator) {
        const long position = Ed()->positionFromLineIndex(line, column);
        return Ed()->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, indicator, position) != 0;
    }
    // Where the text of a line and column lies in the editor's viewport.
    QPoint PointOf(int line, int column) {
        const long position = Ed()->positionFromLineIndex(line, column);
        const int x = int(Ed()->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, position));
        const int y = int(Ed()->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, position));
        return {x + 1, y + 4};
    }
    QString StatusMessage() {
        return Script()
            .findChild<QStatusBar*>()
            ->findChild<QLabel*>(QStringLiteral("CheckPanel"))
            ->text();
    }
};

TEST_F(CheckingTest, TypedMistakesAreMarkedUnderlinedAndShownInTheStatusBar) {
    Load("INFO start\n:done\n");
    Ed()->setCursorPosition(1, 5);
    Ed()->setFocus();
    QTest::keyClick(Ed(), Qt::Key_Return);
    QTest::keyClicks(Ed(), "GOTO nowhere");
    QTest::keyClick(Ed(), Qt::Key_Return);
    QTest::keyClicks(Ed(), "INFO %Q");
    ASSERT_TRUE(WaitForCheck());
    // Line 3 (index 2) holds the GOTO: an error mark, the target underlined.
    EXPECT_TRUE(Marked(2, CheckMarks::kErrorMarker));
    EXPECT_TRUE(Underlined(2, 5, CheckMarks::kErrorIndicator));
    EXPECT_FALSE(Underlined(2, 0, CheckMarks::kErrorIndicator));
    // Line 4: a warning for the variable nothing assigns, and no error.
    EXPECT_TRUE(Marked(3, CheckMarks::kWarningMarker));
    EXPECT_FALSE(Marked(3, CheckMarks::kErrorMarker));
    EXPECT_TRUE(Underlined(3, 5, CheckMarks::kWarningIndicator));
    // The caret's line decides the status bar's message.
    QTest::mouseClick(Ed()->viewport(), Qt::LeftButton, {}, PointOf(2, 1));
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return StatusMessage().contains(QStringLiteral("Label not found [12]"));
    })) << StatusMessage().toStdString();
    QTest::mouseClick(Ed()->viewport(), Qt::LeftButton, {}, PointOf(0, 1));
    EXPECT_TRUE(QTest::qWaitFor([this] { return StatusMessage().isEmpty(); }))
        << StatusMessage().toStdString();

    // Fixing the label removes the marks after the next pause.
    QTest::mouseClick(Ed()->viewport(), Qt::LeftButton, {}, PointOf(2, 12));
    QTest::keyClick(Ed(), Qt::Key_End);
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(Ed(), Qt::Key_Backspace);
    QTest::keyClicks(Ed(), "done");
    ASSERT_EQ(Script().LineText(2).trimmed().toStdString(), "GOTO done");
    ASSERT_TRUE(WaitForCheck());
    EXPECT_FALSE(Marked(2, CheckMarks::kErrorMarker));
    EXPECT_FALSE(Underlined(2, 5, CheckMarks::kErrorIndicator));
}

TEST_F(CheckingTest, CheckScriptListsFindingsAndAClickGoesToTheLine) {
    Load("INFO a\nINFO b\nGOTO nowhere\nREMARK x\n");
    main->ShowCheckWindow();
    TCheckWin* window = main->CheckWindow();
    ASSERT_NE(window, nullptr);
    QTreeWidget* list = window->List();
    // The error on line 3, then line 4's error and its warning (the jump above it).
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "3");
    EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "error");
    EXPECT_TRUE(list->topLevelItem(1)->text(2).contains(QStringLiteral("\"REMARK\"")));
    EXPECT_EQ(list->topLevelItem(2)->text(1).toStdString(), "warning");
    const QRect row = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(Script().CursorLine(), 3);
}

}  // namespace
