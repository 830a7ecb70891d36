// SPDX-License-Identifier: MIT
// Guards the checker in the environment (ide/check_marks.cpp, ide/check_window.cpp): the
// marks a pause after typing, the underline, the tooltip and the status bar, Run > Check
// Script's list and its jump to a line, and runs that the marks leave alone.
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QTreeWidget>

#include "ide/check_marks.h"
#include "ide/check_window.h"
#include "ide_fixture.h"

namespace {

class CheckTest : public IdeTest {
  protected:
    void SetUp() override {
        Main();
        main->show();
    }
    ScriptEditor* Ed() { return Script().Editor(); }
    void Caret(int line, int column) {
        Ed()->setCursorPosition(line, column);
        Script().UpdateCursorPosn();
    }
    // The check mark beside a line, as the editor holds it: 'E' (error), 'W' (warning) or
    // ' ' (none).
    char Mark(int line) {
        const unsigned markers = Ed()->markersAtLine(line);
        const bool error = (markers & (1u << CheckMarks::kErrorMarker)) != 0;
        const bool warning = (markers & (1u << CheckMarks::kWarningMarker)) != 0;
        EXPECT_FALSE(error && warning) << "line " << line << " carries both marks";
        return error ? 'E' : warning ? 'W' : ' ';
    }
    std::string Marks() {
        std::string marks;
        for (int line = 0; line < Script().LineCount(); ++line)
            marks += Mark(line);
        return marks;
    }
    long Position(int line, int column) { return Ed()->positionFromLineIndex(line, column); }
    bool Underlined(int line, int column, int indicator = CheckMarks::kErrorIndicator) {
        return Ed()->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, indicator,
                                   Position(line, column)) != 0;
    }
    // Waits for the pause after typing to end and the marks to show the check.
    void WaitForCheck() {
        ASSERT_TRUE(Script().Checks().Pending());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Script().Checks().Pending(); }, 5000));
    }
    // The tooltip after the mouse rests at a point of the editor's viewport.
    std::string ToolTipAt(QPoint at) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        QHelpEvent rest(QEvent::ToolTip, at, Ed()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(Ed()->viewport(), &rest);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    }
    QPoint TextPoint(int line, int column) {
        const long position = Position(line, column);
        const int x = int(Ed()->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, position));
        const int y = int(Ed()->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, position));
        const int height = int(Ed()->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, line));
        return {x + 2, y + height / 2};
    }
    QPoint MarginPoint(int line) {
        int x = 0;
        for (int margin = 0; margin < CheckMarks::kMargin; ++margin)
            x += Ed()->marginWidth(margin);
        return {x + Ed()->marginWidth(CheckMarks::kMargin) / 2, TextPoint(line, 0).y()};
    }
    std::string Status() {
        return Script()
            .findChild<QLabel*>(QStringLiteral("CheckPanel"))
            ->text()
            .trimmed()
            .toStdString();
    }
};

const std::string kLabelNotFound =
    "error: Label not found [12]: no label line is named \"NOWHERE\"";

TEST_F(CheckTest, AMistakeTypedIsMarkedAfterThePauseAndItsFixClearsTheMarks) {
    Load("INFO start\n\n:done\nEXIT\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Script().Checks().Pending(); }, 5000));
    EXPECT_EQ(Marks(), "     ");
    Caret(1, 0);
    QTest::keyClicks(Ed(), "GOTO nowhere");
    // Nothing is marked while the user types.
    EXPECT_EQ(Marks(), "     ");
    WaitForCheck();
    EXPECT_EQ(Marks(), " E   ");

    // The underline runs from the label's first letter to the end of its word.
    EXPECT_FALSE(Underlined(1, 4));
    for (int column = 5; column < 12; ++column)
        EXPECT_TRUE(Underlined(1, column)) << column;
    EXPECT_FALSE(Underlined(1, 5, CheckMarks::kWarningIndicator));

    // The message where the mouse rests: the underline, the margin mark; none elsewhere.
    EXPECT_EQ(ToolTipAt(TextPoint(1, 7)), kLabelNotFound);
    EXPECT_EQ(ToolTipAt(MarginPoint(1)), kLabelNotFound);
    EXPECT_EQ(ToolTipAt(TextPoint(1, 1)), "");
    EXPECT_EQ(ToolTipAt(TextPoint(0, 2)), "");
    EXPECT_EQ(ToolTipAt(MarginPoint(0)), "");
    EXPECT_EQ(ToolTipAt({Ed()->marginWidth(0) / 2, MarginPoint(1).y()}), "");  // its number

    // The status bar tells it while the caret is on the line.
    Caret(0, 3);
    EXPECT_EQ(Status(), "");
    QTest::keyClick(Ed(), Qt::Key_Down);
    EXPECT_EQ(Status(), kLabelNotFound);

    // The fix: the label's name typed over the mistake.
    Ed()->setSelection(1, 5, 1, 12);
    QTest::keyClicks(Ed(), "done");
    WaitForCheck();
    EXPECT_EQ(Script().LineText(1).toStdString(), "GOTO done");
    EXPECT_EQ(Marks(), "     ");
    for (int column = 0; column < 9; ++column)
        EXPECT_FALSE(Underlined(1, column)) << column;
    EXPECT_EQ(ToolTipAt(MarginPoint(1)), "");
    EXPECT_EQ(Status(), "");
}

TEST_F(CheckTest, ALineWithAnErrorAndAWarningShowsTheErrorMarkAndBothMessages) {
    // Line 3 is never reached and calls a function that does not exist; line 4 only
    // reads a variable nobody assigns.
    Load("INFO a\nEXIT\n%A = @UPPR(x)\nINFO %Q\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Script().Checks().Pending(); }, 5000));
    EXPECT_EQ(Marks(), "  EW ");
    const std::string both = ToolTipAt(MarginPoint(2));
    EXPECT_NE(both.find("warning: this line is never reached"), std::string::npos) << both;
    EXPECT_NE(both.find("error: Invalid @ function [7]"), std::string::npos) << both;
    // Over the function's name only its own message.
    EXPECT_EQ(ToolTipAt(TextPoint(2, 7)).rfind("error: Invalid @ function [7]", 0), 0u);
    EXPECT_TRUE(Underlined(3, 5, CheckMarks::kWarningIndicator));
    EXPECT_FALSE(Underlined(3, 5, CheckMarks::kErrorIndicator));
    EXPECT_EQ(ToolTipAt(TextPoint(3, 6)), "warning: %Q is read but no line assigns it");
}

TEST_F(CheckTest, CheckScriptListsTheFindingsAndARowGoesToItsLine) {
    Load("INFO a\nIF @EQUAL(1,2)\n  GOTO nowhere\nEND\nFOOBAR 1\nEXIT\nINFO never\n");
    main->actCheckScript->trigger();
    TCheckWin* window = main->CheckWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Check Script");
    QTreeWidget* list = window->List();
    struct Row {
        std::string line, severity, message;
    };
    std::vector<Row> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(),
                        item->text(2).toStdString()});
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, "3");
    EXPECT_EQ(rows[0].severity, "error");
    EXPECT_EQ(rows[0].message.rfind("Label not found [12]", 0), 0u) << rows[0].message;
    EXPECT_EQ(rows[1].line, "5");
    EXPECT_EQ(rows[1].severity, "error");
    EXPECT_EQ(rows[1].message.rfind("Invalid Command [1]", 0), 0u) << rows[1].message;
    EXPECT_EQ(rows[2].line, "7");
    EXPECT_EQ(rows[2].severity, "warning");
    EXPECT_EQ(window->Summary().toStdString(),
              "2 errors, 1 warning: click a row to go to its line.");

    // A click on a row puts the caret on its line, at the finding's column.
    Caret(0, 0);
    const QRect second = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(Script().CursorLine(), 4);
    EXPECT_EQ(Script().CursorColumn(), 0);
    // Return on the current row does the same.
    list->setCurrentItem(list->topLevelItem(0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Script().CursorLine(), 2);
    EXPECT_EQ(Script().CursorColumn(), 7);

    // The window follows the checks made as the user types; a clean script says so.
    Ed()->selectAll();
    QTest::keyClicks(Ed(), "INFO fine");
    WaitForCheck();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(window->Summary().toStdString().rfind("No errors or warnings", 0), 0u)
        << window->Summary().toStdString();
}

TEST_F(CheckTest, TheMarksLeaveTheRunAsItWas) {
    // The mistake is on a line the run never reaches; a breakpoint beside a marked line
    // stays the only breakpoint.
    Load("%A = 1\nIF @EQUAL(%A,2)\n  GOTO nowhere\nEND\n%B = done\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Script().Checks().Pending(); }, 5000));
    EXPECT_EQ(Marks(), "  E   ");
    EXPECT_TRUE(Script().LineBreakpointMarks().empty());
    main->RunHandler(TMainWin::RunKind::Run);
    EXPECT_TRUE(errors.empty()) << errors.front().message;
    EXPECT_EQ(Var('B'), "done");
    EXPECT_EQ(Marks(), "  E   ");
    EXPECT_EQ(Script().ErrorLine(), -1);
}

}  // namespace
