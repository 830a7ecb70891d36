// SPDX-License-Identifier: MIT
// Guards dialogs/dialog_command.cpp, dialogs/dialog_controls.cpp and the life cycle in
// dialogs/dialog_runtime.cpp: DIALOG CREATE with continuation lines, the sub-commands and
// their errors, SET/CLEAR/CLEARSEL/DLGTEXT per control type, closing, SAVEPOS.
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

#include "dialog_fixture.h"
#include "dialogs/task_icon.h"
#include "platform/gui/settings_store.h"

namespace {

// One dialog with a control of each of eleven types, shared by the tests that compare control
// types. The adjacent literals join into a single script line, so each piece has to end or begin
// with the comma between two controls. The starting values matter to later checks, such as the
// tooltip "tip" of Ti1.
constexpr const char* kAllTypes =
    "DIALOG CREATE,All,10,10,400,300,TEXT(T1;5;5;;;label),EDIT(E1;30;5;;;typed),"
    "CHECK(C1;60;5;;;Tick),PROGRESS(P1;90;5;;;30),LIST(L1;120;5;100;80),BITMAP(P2;5;300;;;none.bmp)"
    ","
    "RADIO(R1;120;200;;;Pick;one|Two|three),COMBO(Co1;210;5;;;start),BUTTON(B1;240;5;;;Press),"
    "STATUS(St1;ready),TASKICON(Ti1;;tip)";

TEST_F(DialogTest, CreateReadsContinuationLinesAndRunsOnAfterThem) {
    // %A is set before the dialog and used on a continuation line, so the check of the INFO text
    // also shows that variables are replaced in continuation lines. The leading tab and blanks
    // must not become part of a control's name.
    const int error =
        Run({"%A = first", "DIALOG CREATE,Test,10,10,200,100,BUTTON(OK;20;20),-,TEXT(T1)",
             "  \tEDIT(E1;50;20;;;%A),-", "   CHECK(C1;80;20)", "INFO [@DLGTEXT(E1)]", "BREAK",
             "REM end"});
    // 30 is the code of a run paused at BREAK. The dialog stays open in that state, which lets the
    // test look at the form. Any other code would mean that a continuation line was run as a
    // command of its own.
    EXPECT_EQ(error, 30);
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->FindComponent(U"T1"), nullptr);  // the text after the mark is dropped
    EXPECT_NE(Form()->FindComponent(U"E1"), nullptr);
    EXPECT_NE(Form()->FindComponent(U"C1"), nullptr);
    EXPECT_EQ(host.messages, std::vector<std::string>{"[first]"});
    EXPECT_EQ(Form()->windowTitle(), "Test");
    // The four numbers of DIALOG CREATE are top, left, width and height, so 10,10,200,100 gives a
    // size of 200 by 100 at x 10, y 10.
    EXPECT_EQ(Form()->size(), QSize(200, 100));
    EXPECT_EQ(Form()->pos(), QPoint(10, 10));
}

TEST_F(DialogTest, AMarkOnTheLastLineIsAFaultOfTheRun) {
    // The fault leaves the command as an exception; the run reports it as unexpected.
    engine.PrepareRun(U"");
    const RunResult result =
        engine.RunScript(ScriptLines({"DIALOG CREATE,Test,10,10,200,100,BUTTON(OK),-"}));
    EXPECT_EQ(result.status, RunStatus::Unexpected);
    EXPECT_FALSE(result.message.empty());
    // The run stays on the line with the mark, counted from 0, and does not move past the end of
    // the script.
    EXPECT_EQ(result.reportLine, 0);
    EXPECT_EQ(engine.State().CurrentLine(), 0);
    EXPECT_FALSE(Runtime().Showing());
}

TEST_F(DialogTest, ANegativeOrNonNumericTopCentresTheDialog) {
    // Text that is not a number is treated like a negative top, so both values must give the same
    // placement.
    for (const char* top : {"-1", "abc"}) {
        ASSERT_EQ(Create(std::string("DIALOG CREATE,Centred,") + top + ",0,200,100"), 30);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(Form()->Centred());
        EXPECT_EQ(Form()->size(), QSize(200, 100));
        // 100 is half the dialog's width of 200, so x + 100 is its middle. Two pixels of tolerance
        // cover the rounding when the screen or the dialog is halved.
        EXPECT_NEAR(Form()->x() + 100, screen.center().x(), 2) << top;
        // PrepareRun closes the paused run's dialog, so the next value starts with none showing.
        engine.PrepareRun(U"");
    }
}

// Each case is a script of its own, and the run stops at its first error, so the expected code
// belongs to the first line that fails. In the ICON(X) case that is 14 from the CREATE line; had
// the run gone on, DIALOG SHOW would have given 22.
TEST_F(DialogTest, SubcommandErrors) {
    struct Case {
        std::vector<std::string> lines;
        int error;
    };
    const std::string create = "DIALOG CREATE,T,10,10,200,100,BUTTON(B1)";
    // Whether a dialog is showing is checked before the sub-command: NONSENSE gives 22 without a
    // dialog and 14 with one. A second CREATE gives 17 even after DIALOG CLOSE, because CLOSE only
    // raises an event and leaves the dialog up. B1 and b1 are the same name, hence 21. 23 covers
    // both an unknown name and a control that does not support the action, such as CLEAR or
    // @DLGTEXT on a button.
    const std::vector<Case> cases = {
        {{"DIALOG SHOW,B1"}, 22},
        {{"DIALOG"}, 22},
        {{"DIALOG NONSENSE"}, 22},
        {{create, "DIALOG"}, 2},
        {{create, "DIALOG NONSENSE"}, 14},
        {{create, "DIALOG E,B1"}, 14},
        {{create, "DIALOG ABLE,B1"}, 14},
        {{create, create}, 17},
        {{create, "DIALOG CLOSE", create}, 17},
        {{"DIALOG CREATE"}, 2},
        {{"DIALOG CREATE,T,10,10,200,100,ICON(X)", "DIALOG SHOW,B1"}, 14},
        {{"DIALOG CREATE,T,10,10,200,100,BUTTON(B1),BUTTON(b1)"}, 21},
        {{create, "DIALOG SET,1x,v"}, 23},
        {{create, "DIALOG SET,NOSUCH,v"}, 23},
        {{create, "DIALOG SET,FileDlg,v"}, 23},
        {{create, "DIALOG SET"}, 23},
        {{create, "DIALOG CLEAR,B1"}, 23},
        {{create, "DIALOG CLEARSEL,NOSUCH"}, 23},
        {{create, "DIALOG FOCUS,NOSUCH"}, 23},
        {{create, "DIALOG HIDE"}, 2},
        {{create, "DIALOG TITLE"}, 2},
        {{create, "%A = @DLGTEXT(B1)"}, 23},
        {{"%A = @DLGTEXT(B1)"}, 22},
    };
    for (const Case& c : cases) {
        std::vector<Text> lines;
        for (const std::string& line : c.lines)
            lines.push_back(FromUtf8(line));
        EXPECT_EQ(Run(lines), c.error) << c.lines.back();
        EXPECT_FALSE(Runtime().Showing()) << "the finished run closes the dialog";
    }
}

TEST_F(DialogTest, AnInvalidNameForAControlActionDoesNothing) {
    // The same name 1x is error 23 for SET, and a well-formed but unknown name is error 23 for
    // FOCUS. Only the malformed name is passed over silently here.
    EXPECT_EQ(
        Run({"DIALOG CREATE,T,10,10,200,100,BUTTON(B1)", "DIALOG FOCUS,1x", "DIALOG HIDE,1x"}), 0);
}

TEST_F(DialogTest, SetClearAndDlgTextByControlType) {
    ASSERT_EQ(Create(kAllTypes), 30);
    struct Case {
        const char* line;
        const char* name;
        const char* text;  // @DLGTEXT afterwards; nullptr when the control is not readable
    };
    // The cases run in order on one dialog, so a row may depend on the one before: CLEAR,C1 has
    // something to clear only because C1 was just set to 1. Radio captions match without regard to
    // case and read back as written in the dialog, so TWO gives "Two"; a caption that is not
    // there, four, leaves nothing chosen.
    const std::vector<Case> cases = {
        {"DIALOG SET,E1,new text", "E1", "new text"},
        {"DIALOG CLEAR,E1", "E1", ""},
        {"DIALOG SET,C1,1", "C1", "1"},
        {"DIALOG SET,C1,2", "C1", ""},  // greyed reads as unchecked
        {"DIALOG SET,C1", "C1", ""},
        {"DIALOG SET,C1,1", "C1", "1"},
        {"DIALOG CLEAR,C1", "C1", ""},
        {"DIALOG SET,R1,TWO", "R1", "Two"},
        {"DIALOG SET,R1,four", "R1", ""},
        {"DIALOG SET,R1,three", "R1", "three"},
        {"DIALOG CLEAR,R1", "R1", ""},
        {"DIALOG SET,Co1,chosen", "Co1", "chosen"},
        {"DIALOG CLEAR,Co1", "Co1", ""},
        {"DIALOG SET,L1,first", "L1", ""},  // appended, nothing selected
        {"DIALOG SET,T1,new label", "T1", nullptr},
        {"DIALOG SET,St1,busy", "St1", nullptr},
        {"DIALOG SET,P1,75", "P1", nullptr},
        {"DIALOG SET,B1,Pushed", "B1", nullptr},
        {"DIALOG SET,Ti1,new tip", "Ti1", nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Then(c.line), 30) << c.line;
        if (c.text != nullptr) {
            EXPECT_EQ(Eval(std::string("@DLGTEXT(") + c.name + ")"), c.text) << c.line;
        } else {
            // Reading such a control is an error of the run, so the line is added to the paused
            // script by hand and the code is checked, instead of evaluating the function for its
            // text.
            current.push_back(FromUtf8(std::string("%Z = @DLGTEXT(") + c.name + ")"));
            engine.RunScript(current);
            EXPECT_EQ(engine.LastError().code, 23) << c.line;
            // Error 23 ended the run and closed its dialog, so the next case needs a new one. This
            // also discards the value just set, which is why the values are set again after the
            // loop before the controls are examined.
            ASSERT_EQ(Create(kAllTypes), 30);
        }
    }
    // What the unreadable controls show.
    ASSERT_EQ(Then("DIALOG SET,T1,new label"), 30);
    ASSERT_EQ(Then("DIALOG SET,St1,busy"), 30);
    ASSERT_EQ(Then("DIALOG SET,P1,75"), 30);
    ASSERT_EQ(Then("DIALOG SET,B1,Pushed"), 30);
    ASSERT_EQ(Then("DIALOG SET,Ti1,new tip"), 30);
    EXPECT_EQ(Control<QLabel>("T1")->text(), "new label");
    EXPECT_EQ(Control<QLabel>("St1")->text(), "busy");
    EXPECT_EQ(Control<QProgressBar>("P1")->value(), 75);
    EXPECT_EQ(Control<QPushButton>("B1")->text(), "Pushed");
    EXPECT_EQ(Control<TTaskIcon>("Ti1")->ToolTip(), "new tip");
    ASSERT_EQ(Then("DIALOG CLEAR,P1"), 30);
    ASSERT_EQ(Then("DIALOG CLEAR,T1"), 30);
    ASSERT_EQ(Then("DIALOG CLEAR,St1"), 30);
    // CLEAR sets the bar to 0, not back to the 30 it was created with.
    EXPECT_EQ(Control<QProgressBar>("P1")->value(), 0);
    EXPECT_EQ(Control<QLabel>("T1")->text(), "");
    EXPECT_EQ(Control<QLabel>("St1")->text(), "");
}

TEST_F(DialogTest, ListSetReplacesTheSelectionAndClearSelRemovesIt) {
    ASSERT_EQ(Create("DIALOG CREATE,L,10,10,300,200,LIST(L1;10;10;100;100)"), 30);
    // With no row selected, SET appends, so the two calls give the rows a and b.
    ASSERT_EQ(Then("DIALOG SET,L1,a"), 30);
    ASSERT_EQ(Then("DIALOG SET,L1,b"), 30);
    auto* list = Control<TListBox>("L1");
    ASSERT_EQ(list->count(), 2);
    ASSERT_EQ(Then("DIALOG CLEARSEL,L1"), 30);  // nothing selected: nothing happens
    EXPECT_EQ(list->count(), 2);
    list->SelectRow(0);
    EXPECT_EQ(Eval("@DLGTEXT(L1)"), "a");
    // With row 0 selected, SET overwrites it: a becomes A2 and the count stays 2. The row remains
    // selected, so the CLEARSEL that follows removes A2 and leaves b alone.
    ASSERT_EQ(Then("DIALOG SET,L1,A2"), 30);
    EXPECT_EQ(list->item(0)->text(), "A2");
    EXPECT_EQ(list->count(), 2);
    ASSERT_EQ(Then("DIALOG CLEARSEL,L1"), 30);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "b");
    ASSERT_EQ(Then("DIALOG CLEAR,L1"), 30);
    EXPECT_EQ(list->count(), 0);
}

TEST_F(DialogTest, SetForFocusAndAssignmentThroughParse) {
    ASSERT_EQ(Create("DIALOG CREATE,T,10,10,300,200,EDIT(E1;10;10;;;before)"), 30);
    // SETFOCUS is SET (the first occurrence decides), with an empty value.
    ASSERT_EQ(Then("DIALOG SETFOCUS,E1"), 30);
    // The field began as "before"; an empty text proves that the command acted as SET, since
    // moving the focus would have left the text as it was.
    EXPECT_EQ(Control<QLineEdit>("E1")->text(), "");
    // A name that is not a variable names a control of the showing dialog.
    ASSERT_EQ(Then("PARSE \"E1;%B\",one|two"), 30);
    EXPECT_EQ(Control<QLineEdit>("E1")->text(), "one");
    EXPECT_EQ(engine.Slot(11), U"two");
    // A target that is neither a variable nor a control is error 5 from PARSE, not the 23 that
    // DIALOG SET gives for an unknown control.
    EXPECT_EQ(Then("PARSE \"NOSUCH\",x"), 5);
}

TEST_F(DialogTest, FocusShowHideEnableDisable) {
    ASSERT_EQ(Create(kAllTypes), 30);
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
    ASSERT_EQ(Then("DIALOG FOCUS,Co1"), 30);
    // A combo box may pass the focus on to a child widget such as its edit field, so focus inside
    // it counts too.
    EXPECT_TRUE(Control<QWidget>("Co1")->hasFocus() ||
                Control<QWidget>("Co1")->isAncestorOf(QApplication::focusWidget()));
    ASSERT_EQ(Then("DIALOG FOCUS,T1"), 30);  // a label takes no focus
    EXPECT_FALSE(Control<QWidget>("T1")->hasFocus());
    ASSERT_EQ(Then("DIALOG HIDE,E1"), 30);
    EXPECT_TRUE(Control<QWidget>("E1")->isHidden());
    ASSERT_EQ(Then("DIALOG SHOW,E1"), 30);
    EXPECT_TRUE(Control<QWidget>("E1")->isVisible());
    ASSERT_EQ(Then("DIALOG DISABLE,B1"), 30);
    EXPECT_FALSE(Control<QWidget>("B1")->isEnabled());
    ASSERT_EQ(Then("DIALOG ENABLE,B1"), 30);
    EXPECT_TRUE(Control<QWidget>("B1")->isEnabled());
    // A tray icon keeps its icon and tooltip through DISABLE and ENABLE; without a
    // system tray (the offscreen desktop) it simply stays inactive.
    auto* icon = Control<TTaskIcon>("Ti1");
    // An icon's cache key changes when its content does, so an equal key at the end shows that the
    // icon was neither replaced nor emptied.
    const qint64 cache = icon->Icon().cacheKey();
    ASSERT_EQ(Then("DIALOG DISABLE,Ti1"), 30);
    EXPECT_FALSE(icon->Active());
    ASSERT_EQ(Then("DIALOG ENABLE,Ti1"), 30);
    ASSERT_EQ(Then("DIALOG HIDE,Ti1"), 30);
    EXPECT_EQ(icon->ToolTip(), "tip");
    EXPECT_EQ(icon->Icon().cacheKey(), cache);
    // HIDE comes after ENABLE and does not switch the tray icon off: where a system tray exists it
    // is still active here.
    EXPECT_EQ(icon->Active(), QSystemTrayIcon::isSystemTrayAvailable());
}

TEST_F(DialogTest, TitleAndCursor) {
    // The host records the cursor at each INFO, so the four messages a to d sample the state
    // between the commands. The word WAIT works in any case; a missing word or another one, such
    // as other, brings back the default cursor.
    current = ScriptLines({"DIALOG CREATE,Old,10,10,300,200", "DIALOG TITLE,New title",
                           "DIALOG CURSOR,wait", "INFO a", "DIALOG CURSOR,WAIT", "DIALOG CURSOR",
                           "INFO b", "DIALOG CURSOR,Wait", "INFO c", "DIALOG CURSOR,other",
                           "INFO d", "DIALOG CURSOR,wait", "BREAK", "REM"});
    ASSERT_EQ(Run(current), 30);
    EXPECT_EQ(Form()->windowTitle(), "New title");
    // WAIT twice is not stacked: one default cursor undoes it.
    EXPECT_EQ(host.cursorAtMessage,
              (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::ArrowCursor, Qt::WaitCursor,
                                            Qt::ArrowCursor}));
    // The run loop sets the default cursor again whenever a pass ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DialogTest, PopupOpensTheMenuAndItsItemsRaiseMenuEvents) {
    ASSERT_EQ(Create("DIALOG CREATE,T,10,10,300,200,POPUP(Open|Save as)"), 30);
    ASSERT_EQ(Then("DIALOG POPUP"), 30);
    QMenu* menu = Form()->PopupMenu();
    EXPECT_TRUE(menu->isVisible());
    // The event name is the caption in capitals with MENU added, blank included: "Save as" gives
    // SAVE ASMENU. Triggering the action directly does not close the menu, so it is hidden by hand
    // afterwards.
    menu->actions()[1]->trigger();
    EXPECT_EQ(Pending(), "SAVE ASMENU");
    menu->hide();
}

TEST_F(DialogTest, PopupWithoutAMenuDoesNothing) {
    EXPECT_EQ(Run({"DIALOG CREATE,T,10,10,200,100", "DIALOG POPUP"}), 0);
}

TEST_F(DialogTest, CloseRaisesCloseAndIsRefusedUntilTheRunHasFinished) {
    ASSERT_EQ(Create("DIALOG CREATE,T,10,10,200,100,BUTTON(B1)"), 30);
    // CLOSE only tells the script that closing was asked for; the script decides by ending its
    // run.
    ASSERT_EQ(Then("DIALOG CLOSE"), 30);
    EXPECT_EQ(Pending(), "CLOSE");
    EXPECT_TRUE(Runtime().Showing());
    EXPECT_TRUE(Form()->isVisible());
    // Without this the second check could pass on the event left over from DIALOG CLOSE.
    engine.ClearPendingEvent();
    Form()->close();  // the close box
    EXPECT_EQ(Pending(), "CLOSE");
    EXPECT_TRUE(Form()->isVisible());
    // Finishing the run closes and destroys it.
    QPointer<TDlgForm> form = Form();
    // The QPointer turns null only when the form is destroyed, so it tells a destroyed form from
    // one that is merely hidden.
    ASSERT_EQ(Then("STOP"), 0);
    EXPECT_TRUE(engine.Finished());
    EXPECT_FALSE(Runtime().Showing());
    EXPECT_TRUE(form.isNull());
}

TEST_F(DialogTest, CreatingEmptiesThePendingEventAndAFailedCreateShowsNothing) {
    // CLICK is not an EDIT style, so the second of three controls fails with 16. B1, which comes
    // before it, must not be left behind in a half-built dialog.
    EXPECT_EQ(Run({"DIALOG CREATE,T,10,10,200,100,BUTTON(B1),EDIT(E1;10;10;;;;CLICK),BUTTON(B2)"}),
              16);
    EXPECT_FALSE(Runtime().Showing());
    current = ScriptLines({"WAIT EVENT,1", "DIALOG CREATE,T,10,10,200,100", "BREAK", "REM"});
    engine.PrepareRun(U"");
    engine.SetPendingEvent(U"OLD");
    engine.RunScript(current);
    EXPECT_EQ(Pending(), "");
}

TEST_F(DialogTest, SavePosRestoresThePositionStoredUnderTheScriptKey) {
    // The settings key is the script's file name without folder and extension, here savepos_demo.
    host.caption = U"/tmp/savepos_demo.gvc";
    SettingsStore settings;
    // A stored Top of 9999 counts as no saved position. Writing it first keeps a position saved by
    // an earlier run of the test from deciding the result.
    settings.WriteInt("UserScripts\\savepos_demo", "Top", 9999);  // nothing stored yet
    // Centring is switched off: the form's own position until one was saved.
    ASSERT_EQ(Create("DIALOG CREATE,T,-1,0,200,100,DLGTYPE(SAVEPOS)"), 30);
    EXPECT_FALSE(Form()->Centred());
    EXPECT_EQ(Form()->pos(), QPoint(TDlgForm::kInitialLeft, TDlgForm::kInitialTop));
    Form()->move(120, 140);
    ASSERT_EQ(Then("STOP"), 0);  // the finished run closes the dialog and stores its place
    // The default of -1 differs from each expected value, so a value that was never written fails
    // the check.
    EXPECT_EQ(settings.ReadInt("UserScripts\\savepos_demo", "Left", -1), 120);
    EXPECT_EQ(settings.ReadInt("UserScripts\\savepos_demo", "Top", -1), 140);
    EXPECT_EQ(settings.ReadInt("UserScripts\\savepos_demo", "State", -1), 0);
    ASSERT_EQ(Create("DIALOG CREATE,T,10,10,200,100,DLGTYPE(SAVEPOS)"), 30);
    // The stored place wins over the 10,10 in the command: Left 120 is x and Top 140 is y.
    EXPECT_EQ(Form()->pos(), QPoint(120, 140));
    // Without SAVEPOS nothing is read.
    engine.PrepareRun(U"");
    ASSERT_EQ(Create("DIALOG CREATE,T,10,10,200,100"), 30);
    EXPECT_EQ(Form()->pos(), QPoint(10, 10));
}

TEST_F(DialogTest, PrepareRunClosesTheDialogOfAPausedRun) {
    ASSERT_EQ(Create("DIALOG CREATE,T,10,10,200,100,DLGTYPE(ONTOP)"), 30);
    // The runtime keeps this state apart from the window's own flag, so it has to be reset along
    // with the form, or it would outlast the dialog.
    EXPECT_TRUE(Runtime().StayOnTop());
    EXPECT_TRUE(Form()->windowFlags() & Qt::WindowStaysOnTopHint);
    QPointer<TDlgForm> form = Form();
    engine.PrepareRun(U"");
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(Runtime().StayOnTop());
}

TEST_F(DialogTest, WindowOptionsOfDlgType) {
    struct Case {
        const char* options;
        // Every flag in present must be set and every flag in absent must be clear; flags in
        // neither set are not checked.
        Qt::WindowFlags present, absent;
    };
    const std::vector<Case> cases = {
        {"", Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint,
         Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint},
        {",DLGTYPE(NOMIN)", Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint},
        {",DLGTYPE(NOSYS)",
         {},
         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint},
        {",DLGTYPE(ONTOP;NOMIN)", Qt::WindowStaysOnTopHint, Qt::WindowMinimizeButtonHint},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Create(std::string("DIALOG CREATE,T,10,10,200,100") + c.options), 30);
        const Qt::WindowFlags flags = Form()->windowFlags();
        // Comparing with the whole mask demands all of its bits; a plain non-zero test would pass
        // with just one of them.
        EXPECT_EQ(flags & c.present, c.present) << c.options;
        EXPECT_EQ(flags & c.absent, Qt::WindowFlags()) << c.options;
        // Equal minimum and maximum sizes keep the user from resizing the window.
        EXPECT_EQ(Form()->minimumSize(), Form()->maximumSize()) << "a fixed single border";
        engine.PrepareRun(U"");
    }
    ASSERT_EQ(Create("DIALOG CREATE,T,10,10,200,100,DLGTYPE(SMALLCAP)"), 30);
    // Qt::Tool shares bits with other window types, so the whole type is compared instead of
    // testing a single flag.
    EXPECT_EQ(Form()->windowType(), Qt::Tool);
}

}  // namespace
