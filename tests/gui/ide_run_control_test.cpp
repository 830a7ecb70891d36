// SPDX-License-Identifier: MIT
// Guards the run control of ide/main_window.cpp and ide/run_control.cpp: the run handler
// and its enable patterns, Stop, Continue, Reset, errors, BREAK, breakpoints added while
// paused, Command Line quoting, MinimizeForRun and the exception handler.
#include <QApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "dialogs/dlg_form.h"
#include "ide_fixture.h"

namespace {

// Each test loads a small script, triggers run actions and then checks variables, the enable
// pattern, the highlighted line and the recorded reports. A trigger returns only when the run has
// ended or paused, so anything to be seen or done during a run is put in a single-shot timer
// beforehand and fires while the script waits. The errors list holds pauses as well as failures,
// which is why many tests check its size to show that no further stop took place. Editor and run
// lines count from 0, the line numbers in reports from 1.
class RunControlTest : public IdeTest {
  protected:
    // The window is already open when a test body starts. Tests that need other settings or
    // prompts first drop it with main.reset() and call Main() again.
    void SetUp() override {
        Main();
        main->show();
    }
    // Three patterns occur below: "TTFFTT" with a script loaded and no run, "FFTFFF" during a run
    // and "TTFTTT" while paused. The fourth letter thus tells a pause from no run at all.
    std::string Pattern() { return main->RunButtons().toStdString(); }
    int HighlightedLine() { return Script().CursorLine(); }
    void Caret(int line) {
        Script().Editor()->setCursorPosition(line, 0);
        // The caret was moved by code, and the tests make this call before any action that works
        // on the caret's line.
        Script().UpdateCursorPosn();
    }
    // A click in the editor's left margin beside line, as the user gives it.
    void ClickMargin(int line) {
        ScriptEditor* editor = Script().Editor();
        // The line becomes a text position, the position a y coordinate, and half the line height
        // is added so that the click lands in the middle of the line. An x of 4 stays inside the
        // left margin.
        const long start = editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
        const int y = int(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, start));
        const int height = int(editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, line));
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(4, y + height / 2));
    }
};

TEST_F(RunControlTest, ScriptOpenedEnablesTheRunControls) {
    EXPECT_FALSE(main->RunMenu()->menuAction()->isVisible());
    EXPECT_FALSE(main->RunBtn->isEnabled());
    EXPECT_FALSE(Script().isVisible());
    Load("%A = 1\n");
    EXPECT_TRUE(main->RunMenu()->menuAction()->isVisible());
    EXPECT_EQ(Pattern(), "TTFFTT");
    EXPECT_TRUE(main->WatchBtn->isEnabled());
    EXPECT_TRUE(Script().isVisible());
}

TEST_F(RunControlTest, SingleStepRunAndTheirPatterns) {
    Load("%A = 1\n%B = 2\n%C = 3\n");
    main->actStep->trigger();
    EXPECT_EQ(Pattern(), "TTFTTT");
    EXPECT_EQ(HighlightedLine(), 1);
    EXPECT_EQ(Var('A'), "1");
    EXPECT_EQ(Var('B'), "");
    main->StepBtn->click();
    EXPECT_EQ(Var('B'), "2");
    EXPECT_EQ(HighlightedLine(), 2);
    // Run resumes the paused run at full speed.
    main->actRun->trigger();
    EXPECT_EQ(Pattern(), "TTFFTT");
    EXPECT_EQ(Var('C'), "3");
    EXPECT_EQ(Var('A'), "1");
    // Pauses made by stepping are silent, unlike those of BREAK or Stop, which add a report.
    EXPECT_TRUE(errors.empty());
}

TEST_F(RunControlTest, RunOnAnEmptyScriptDoesNothing) {
    Load("");
    main->actStep->trigger();
    EXPECT_EQ(Pattern(), "TTFFTT");
    EXPECT_TRUE(errors.empty());
}

TEST_F(RunControlTest, AFailingLineIsReportedAndHighlighted) {
    Load("REM one\nREM two\n  GOTO nowhere  \nREM four\n");
    main->actRun->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].lineNumber, "3");
    // The label looked for stands on a line of its own under the command.
    EXPECT_EQ(errors[0].command, "GOTO nowhere\nLabel: nowhere");
    EXPECT_EQ(errors[0].message, "Label not found");
    EXPECT_EQ(errors[0].title, "Script Error");
    EXPECT_EQ(HighlightedLine(), 2);
    EXPECT_EQ(Script().ErrorLine(), 2);
    // The selection covers the whole line with its blanks, while the report shows the command
    // trimmed.
    EXPECT_EQ(Script().Editor()->selectedText().toStdString(), "  GOTO nowhere  ");
    EXPECT_EQ(Pattern(), "TTFFTT");
    // The next run starts afresh and clears the error mark.
    main->actTrace->trigger();
    // The second report comes from the same GOTO failing again, which shows that the trace really
    // ran.
    EXPECT_EQ(errors.size(), 2u);
}

// An error raised while DIALOG CREATE reads one of its continuation lines names that line.
TEST_F(RunControlTest, AnErrorOnAContinuationLineIsReportedThere) {
    Load(
        "REM x\nDIALOG CREATE,T,10,10,200,100,-\n  BUTTON(B1;10;10),-\n  FOO(X1),-\n"
        "  EDIT(E1;70;10)\nINFO never\n");
    main->actRun->trigger();
    ASSERT_EQ(errors.size(), 1u);
    // FOO stands at index 3 of the text, two lines below the DIALOG CREATE at index 1, and is
    // reported as line "4".
    EXPECT_EQ(errors[0].lineNumber, "4");
    EXPECT_EQ(errors[0].command, "FOO(X1),-");
    EXPECT_EQ(errors[0].message, "Invalid parameter to command");
    EXPECT_EQ(HighlightedLine(), 3);
    EXPECT_EQ(Script().ErrorLine(), 3);
}

TEST_F(RunControlTest, TheErrorIsReportedWhileTheScriptsDialogIsStillOpen) {
    // The window is built again after execDialog is replaced, so that it starts with the recording
    // version.
    main.reset();
    std::vector<bool> dialogOpen;
    // The earlier function is kept and called at the end of the new one, as it fills the errors
    // list checked below.
    const auto record = prompts.execDialog;
    prompts.execDialog = [&](QDialog& dialog) {
        // The state is taken when the report opens. After the run it would be too late, because
        // the script's dialog is closed by then.
        if (qobject_cast<TErrorDlg*>(&dialog) != nullptr)
            dialogOpen.push_back(main->Run().DialogShowing());
        return record(dialog);
    };
    Main();
    main->show();
    Load("DIALOG CREATE,Order,-1,0,120,60,BUTTON(B;10;10;50;20;OK)\nGOTO nowhere\n");
    main->actRun->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Label not found");
    EXPECT_EQ(dialogOpen, std::vector<bool>{true});
    EXPECT_FALSE(main->Run().DialogShowing());  // a failed run closes it afterwards
}

TEST_F(RunControlTest, BreakPausesAndContinueResumesWithTracing) {
    Load("%A = 1\nBREAK\n%B = 2\n%C = 3\n");
    main->actRun->trigger();
    ASSERT_EQ(errors.size(), 1u);
    // A pause, not an error: the line that runs next, by its number and its text.
    EXPECT_EQ(errors[0].message, "Breakpoint reached");
    EXPECT_EQ(errors[0].title, "Script Paused");
    // BREAK stands at index 1, so the run waits at index 2, which the report gives as "3".
    EXPECT_EQ(errors[0].lineNumber, "3");
    EXPECT_EQ(errors[0].command, "%B = 2");
    EXPECT_EQ(HighlightedLine(), 2);
    EXPECT_EQ(Pattern(), "TTFTTT");
    EXPECT_TRUE(main->actReset->isEnabled());
    EXPECT_EQ(Var('B'), "");

    main->ContinueBtn->click();
    EXPECT_EQ(Var('B'), "2");
    EXPECT_EQ(Var('C'), "3");
    EXPECT_EQ(Var('A'), "1");  // the same run went on
    EXPECT_EQ(Pattern(), "TTFFTT");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RunControlTest, TraceAlwaysStartsAfreshAndHighlightsEveryLine) {
    // @SUCC of a variable not yet set gives 1, so in these scripts the value counts how often the
    // line ran since the variables were cleared.
    Load("%A = @SUCC(%A)\nBREAK\n%B = @SUCC(%B)\n");
    main->actTrace->trigger();
    EXPECT_EQ(Var('A'), "1");
    main->actTrace->trigger();  // from the first line again: %A is 1 again, not 2
    EXPECT_EQ(Var('A'), "1");
    std::vector<int> lines;
    // Connected only after the two traces, so the list holds nothing but the selections made by
    // Continue.
    QObject::connect(Script().Editor(), &QsciScintilla::selectionChanged, Script().Editor(),
                     [&] { lines.push_back(Script().CursorLine()); });
    main->actContinue->trigger();
    EXPECT_EQ(Var('B'), "1");
    // Tracing selected the next line after each line ran (the end of the text last).
    ASSERT_FALSE(lines.empty());
    // The text has three lines, 0 to 2; index 3 is the empty one after the last line break.
    EXPECT_EQ(lines.back(), 3);
}

TEST_F(RunControlTest, BreakpointsAddedAndRemovedAboveAPausedLine) {
    struct Case {
        const char* name;
        bool removeAgain;
    };
    for (const Case& c : {Case{"added", false}, Case{"added and removed", true}}) {
        Load("%A = 1\nBREAK\n%B = @SUCC(%B)\n%C = done\n");
        // Both cases share the list, and the count of one at the end of the loop holds for a
        // single case.
        errors.clear();
        main->actRun->trigger();
        ASSERT_EQ(main->Run().CurrentLine(), 2) << c.name;
        // The caret stands inside the text on purpose: the action must insert a whole BREAK line
        // above and not split "%A = 1" at column 3. The paused line then moves from 2 to 3.
        Script().Editor()->setCursorPosition(0, 3);
        Script().UpdateCursorPosn();
        Script().actBreakpoint->trigger();
        EXPECT_EQ(Script().LineText(0).toStdString(), "BREAK") << c.name;
        EXPECT_EQ(main->Run().CurrentLine(), 3) << c.name;
        if (c.removeAgain) {
            Script().Editor()->setCursorPosition(0, 0);
            Script().UpdateCursorPosn();
            // The action toggles. On a line that is no breakpoint it would add another one, and
            // the next check would mean nothing.
            ASSERT_TRUE(Script().CursorLineIsBreakpoint());
            Script().actBreakpoint->trigger();
            EXPECT_EQ(main->Run().CurrentLine(), 2) << c.name;
        }
        main->actContinue->trigger();
        // The run went on at the same script line: %B ran once, the first BREAK not again.
        EXPECT_EQ(Var('B'), "1") << c.name;
        EXPECT_EQ(Var('C'), "done") << c.name;
        EXPECT_EQ(errors.size(), 1u) << c.name;
    }
}

TEST_F(RunControlTest, LinesTypedAndDeletedAboveAPausedLineKeepItsPlace) {
    Load("%A = 1\nBREAK\n%B = @SUCC(%B)\n");
    main->actRun->trigger();
    ASSERT_EQ(main->Run().CurrentLine(), 2);
    Script().Editor()->setCursorPosition(0, 0);
    QTest::keyClick(Script().Editor(), Qt::Key_Return);
    QTest::keyClick(Script().Editor(), Qt::Key_Return);
    EXPECT_EQ(Script().LineText(2).toStdString(), "%A = 1");
    // The two Returns move the paused line from 2 to 4, and this Backspace takes it back to 3. A
    // run still standing at 2 would meet BREAK again and add a second report; one left at 4 would
    // skip the line that sets %B.
    QTest::keyClick(Script().Editor(), Qt::Key_Backspace);
    main->actContinue->trigger();
    EXPECT_EQ(Var('B'), "1");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RunControlTest, StopDuringAWaitPausesWithCode31) {
    Load("%A = 1\nWAIT 2\n%B = 2\n");
    std::string duringRun;
    // Both flags start with the opposite of what is expected, so a timer that never fires fails
    // the test.
    bool readOnly = false;
    bool runToCursorDuringRun = true;
    // 150 ms falls well inside the two-second WAIT, so the lambda runs while actRun's trigger is
    // still on the stack.
    QTimer::singleShot(150, main.get(), [&] {
        duringRun = Pattern();
        readOnly = Script().ReadOnly();
        runToCursorDuringRun = main->actRunToCursor->isEnabled();
        main->StopBtn->click();
    });
    main->actRun->trigger();
    EXPECT_EQ(duringRun, "FFTFFF");
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(runToCursorDuringRun);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Stopped by user");
    EXPECT_EQ(errors[0].title, "Script Paused");
    EXPECT_EQ(Pattern(), "TTFTTT");
    EXPECT_FALSE(Script().ReadOnly());
    EXPECT_EQ(Var('B'), "");
    // Continue goes on with the same run after a Stop, so the line after the WAIT now sets %B.
    main->actContinue->trigger();
    EXPECT_EQ(Var('B'), "2");
    // Stop outside a run is ignored.
    main->actStop->trigger();
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RunControlTest, RunToCursorPausesBeforeTheCaretsLineAndLeavesNoBreakpoint) {
    EXPECT_FALSE(main->actRunToCursor->isEnabled());  // no script yet
    Load("%A = 1\n%B = 2\n%C = 3\n%D = 4\n");
    EXPECT_TRUE(main->actRunToCursor->isEnabled());
    EXPECT_EQ(main->actRunToCursor->shortcut(), QKeySequence(Qt::Key_F4));
    Caret(2);
    main->actRunToCursor->trigger();
    EXPECT_EQ(Var('B'), "2");
    // The caret's line has not run yet: the pause comes before it.
    EXPECT_EQ(Var('C'), "");
    EXPECT_EQ(HighlightedLine(), 2);
    EXPECT_EQ(Pattern(), "TTFTTT");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Script Paused");
    EXPECT_EQ(errors[0].command, "%C = 3");
    // From the pause on to a later line: the same run goes on.
    Caret(3);
    main->actRunToCursor->trigger();
    EXPECT_EQ(Var('C'), "3");
    EXPECT_EQ(Var('D'), "");
    EXPECT_EQ(HighlightedLine(), 3);
    // Neither line keeps a breakpoint: Run goes to the end.
    main->actRun->trigger();
    EXPECT_EQ(Var('D'), "4");
    EXPECT_EQ(Pattern(), "TTFFTT");
    // Two reports, one for each run to the caret; the Run that followed added none.
    EXPECT_EQ(errors.size(), 2u);
    // A line the run never reaches again: the run ends, as Run would.
    Caret(0);
    main->actRunToCursor->trigger();
    EXPECT_EQ(Pattern(), "TTFTTT");  // fresh run, paused before line 0
    // Reset leaves the pause without running a line, and the pattern returns to that of a loaded
    // script.
    main->actReset->trigger();
    EXPECT_EQ(Pattern(), "TTFFTT");
}

TEST_F(RunControlTest, AClickInTheMarginSetsAnEngineBreakpointThatStaysOnItsLine) {
    Load("%A = 1\n%B = @SUCC(%B)\n%C = 3\n");
    ClickMargin(1);
    // The session holds the breakpoint that stops the run and the editor holds the visible mark.
    // They are separate, so both are checked here and again after each change.
    EXPECT_TRUE(main->Session().HasBreakpoint(1));
    EXPECT_TRUE(Script().HasLineBreakpointMark(1));
    EXPECT_EQ(Script().LineText(1).toStdString(), "%B = @SUCC(%B)");  // no BREAK line
    main->actRun->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Breakpoint reached");
    EXPECT_EQ(errors[0].lineNumber, "2");
    EXPECT_EQ(errors[0].command, "%B = @SUCC(%B)");
    EXPECT_EQ(Var('A'), "1");
    EXPECT_EQ(Var('B'), "");
    // A line typed above the paused run moves the breakpoint, its mark and the run along.
    Script().Editor()->setCursorPosition(0, 0);
    // The Return pushes the marked line from 1 to 2 while the run is paused on it.
    QTest::keyClick(Script().Editor(), Qt::Key_Return);
    EXPECT_TRUE(Script().HasLineBreakpointMark(2));
    main->actContinue->trigger();
    EXPECT_EQ(Var('B'), "1");  // the breakpoint's line ran once
    EXPECT_EQ(Var('C'), "3");
    EXPECT_EQ(errors.size(), 1u);
    // The breakpoint outlives the run, at its new line, and nothing stays behind at the old one.
    EXPECT_TRUE(main->Session().HasBreakpoint(2));
    EXPECT_FALSE(main->Session().HasBreakpoint(1));
    // A second click clears it: the next run goes through.
    ClickMargin(2);
    EXPECT_FALSE(main->Session().HasBreakpoint(2));
    EXPECT_FALSE(Script().HasLineBreakpointMark(2));
    main->actRun->trigger();
    EXPECT_EQ(errors.size(), 1u);
    // Opening a script clears them.
    ClickMargin(0);
    Load("%A = 2\n");
    EXPECT_FALSE(main->Session().HasBreakpoint(0));
    EXPECT_TRUE(Script().LineBreakpointMarks().empty());
}

// The loop the wizard writes: Stop while the dialog waits, then Continue gives the dialog
// back, waiting again, and its button and close box still reach the script.
TEST_F(RunControlTest, ContinueAfterStopInWaitEventGivesTheDialogBack) {
    // @EVENT() gives the name of the label to jump to: B1BUTTON after the button, CLOSE after the
    // close box. The first sets %A and loops back to the wait, the second sets %B and ends the
    // script.
    Load(
        "DIALOG CREATE,Demo,-1,0,200,100,BUTTON(B1;10;10;;;Press)\n:loop\nWAIT EVENT\n"
        "GOTO @EVENT()\n:B1BUTTON\n%A = pressed\nGOTO loop\n:CLOSE\n%B = closed\nEXIT\n");
    QTimer::singleShot(300, main.get(), [&] { main->StopBtn->click(); });
    main->actRun->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Stopped by user");
    // The interrupted WAIT EVENT is itself the next line. Continue therefore waits again instead
    // of going on to the GOTO with no event to follow.
    EXPECT_EQ(errors[0].command, "WAIT EVENT");  // the line that runs next
    EXPECT_EQ(Pattern(), "TTFTTT");

    // The form is looked up afresh at each use, and null is returned when none is visible. The
    // cast gives both return statements the same type, which the lambda needs.
    auto dialog = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TDlgForm*>(widget); form && form->isVisible())
                return form;
        return static_cast<TDlgForm*>(nullptr);
    };
    ASSERT_NE(dialog(), nullptr);
    // Both timers are set before Continue, which blocks until EXIT. The press at 300 ms must come
    // before the close at 600 ms, since closing ends the loop.
    QTimer::singleShot(300, main.get(), [&] {
        if (TDlgForm* form = dialog())
            QTest::mouseClick(form->findChild<QPushButton*>(), Qt::LeftButton);
    });
    QTimer::singleShot(600, main.get(), [&] {
        if (TDlgForm* form = dialog()) form->close();
    });
    main->actContinue->trigger();
    EXPECT_EQ(errors.size(), 1u) << errors.back().message;
    EXPECT_EQ(Var('A'), "pressed");
    EXPECT_EQ(Var('B'), "closed");
    EXPECT_EQ(Pattern(), "TTFFTT");
}

TEST_F(RunControlTest, ASecondRunWhileOneIsActiveDoesNothing) {
    Load("%A = @SUCC(%A)\nWAIT 1\n");
    // The run controls are off during a run, so the handler is called directly to reach its own
    // check for an active run. A second run from the top would be seen in %A or the pattern.
    QTimer::singleShot(100, main.get(), [&] { main->RunHandler(TMainWin::RunKind::Run); });
    main->actRun->trigger();
    EXPECT_EQ(Var('A'), "1");
    EXPECT_EQ(Pattern(), "TTFFTT");
}

TEST_F(RunControlTest, CommandLineQuotingGivesThreeParameters) {
    // The script reads the second and third parameters as %2 and %3; numbering starts at 1. The
    // quotes keep "middle two" together as one parameter.
    Load("%A = %2\n%B = %3\n");
    onDialog = [](QDialog& dialog) {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        EXPECT_NE(input, nullptr);
        if (input == nullptr) return int(QDialog::Rejected);
        EXPECT_EQ(input->windowTitle().toStdString(), "Command Line");
        EXPECT_EQ(input->labelText().toStdString(), "Enter command parameters");
        input->setTextValue(QStringLiteral("first \"middle two\" last"));
        return int(QDialog::Accepted);
    };
    main->actCommandLine->trigger();
    EXPECT_EQ(main->Run().Parameter(1).toStdString(), "first");
    EXPECT_EQ(main->Run().Parameter(2).toStdString(), "middle two");
    EXPECT_EQ(main->Run().Parameter(3).toStdString(), "last");
    main->actRun->trigger();
    EXPECT_EQ(Var('A'), "middle two");
    EXPECT_EQ(Var('B'), "last");
    // Cancel keeps the parameters.
    onDialog = [](QDialog&) { return int(QDialog::Rejected); };
    main->actCommandLine->trigger();
    // The text is kept as it was typed, quotes included, and not as the split parameters.
    EXPECT_EQ(main->CommandParameters().toStdString(), "first \"middle two\" last");
}

TEST_F(RunControlTest, ResetWhilePausedClearsVariablesClosesTheDialogAndGoesToTheTop) {
    Load("%A = 1\nDIALOG CREATE,Reset test,10,10,120,80,BUTTON(B;10;10;50;20;OK)\nBREAK\n%B = 2\n");
    main->actRun->trigger();
    ASSERT_EQ(Var('A'), "1");
    // The dialog has to be open at this point, or its absence after Reset would prove nothing.
    ASSERT_TRUE(main->Run().DialogShowing());
    main->actReset->trigger();
    EXPECT_EQ(Var('A'), "");
    EXPECT_FALSE(main->Run().DialogShowing());
    EXPECT_EQ(main->Run().CurrentLine(), 0);
}

TEST_F(RunControlTest, ExceptionsInsideAndOutsideARun) {
    // No run is active, so the exception is shown in a message box and not as a script error.
    main->AppException(QStringLiteral("boom"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Program error: boom");
    EXPECT_EQ(titles[0], "Visual Grovane");
    EXPECT_EQ(messageFlags[0], 48);

    Load("%A = 1\nWAIT 1\n%B = 2\n");
    std::string afterwards;
    // During a run the same call becomes a script error naming the waiting line. The pattern is
    // taken directly after the call and already shows the run as ended.
    QTimer::singleShot(100, main.get(), [&] {
        main->AppException(QStringLiteral("bad thing"));
        afterwards = Pattern();
    });
    main->actRun->trigger();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].lineNumber, "2");
    EXPECT_EQ(errors[0].command, "WAIT 1");
    EXPECT_EQ(errors[0].message, "Unexpected error: bad thing");
    EXPECT_EQ(afterwards, "TTFFTT");
}

TEST_F(RunControlTest, MinimiseOnRunHidesEveryWindowUntilTheEnd) {
    main.reset();
    // The value is written while no window exists, so the new one starts with it.
    settings.WriteInt("Program", "MinOnRun", 1);
    Main();
    main->show();
    Load("%A = 1\nWAIT 1\n");
    main->actDebugWindow->trigger();
    ASSERT_NE(main->WatchWindow(), nullptr);
    // Starts as true, so the later check fails if the timer never fired.
    bool anyVisible = true;
    QTimer::singleShot(100, main.get(), [&] {
        anyVisible = main->isVisible() || Script().isVisible() || main->WatchWindow()->isVisible();
    });
    main->actRun->trigger();
    EXPECT_FALSE(anyVisible);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(Script().isVisible());
    EXPECT_TRUE(main->WatchWindow()->isVisible());
    EXPECT_FALSE(main->isMinimized());
    // Trace leaves the windows where they are.
    QTimer::singleShot(100, main.get(), [&] { anyVisible = main->isVisible(); });
    main->actTrace->trigger();
    // The flag was false after the first run, so only the second timer can have set it to true.
    EXPECT_TRUE(anyVisible);
}

TEST_F(RunControlTest, ScriptMessagesUseTheEnvironmentsMessageBox) {
    Load("TITLE Greeter\nINFO Hello there\n");
    main->actRun->trigger();
    // INFO went to the recorded message box, and the TITLE line before it supplied the caption.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Hello there");
    EXPECT_EQ(titles[0], "Greeter");
}

}  // namespace
