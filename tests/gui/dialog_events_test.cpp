// SPDX-License-Identifier: MIT
// Guards the event wiring of dialogs/element_builder.cpp and dialogs/dlg_form.cpp and the
// functions of dialogs/dialog_events.cpp: what simulated clicks, keys, focus changes,
// menu choices, close requests and drops leave in the pending event, and @EVENT, @CLICK.
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include "dialog_fixture.h"
#include "dialogs/task_icon.h"

namespace {

// These tests open one dialog holding a control of nearly each kind, feed it simulated input and
// compare the event text the engine then holds. The engine is shared state with a single pending
// event: Pending() looks at it, while TakeEvent() reads it through the paused script and so
// empties it. Steps that expect a fresh event or silence therefore clear it first. The drop tests
// build their own dialogs and push mime data through hand-made drag events, and the tray icon's
// tooltip limits are checked without a dialog.
class DialogEventsTest : public DialogTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(
            Create(
                "DIALOG CREATE,Events,10,10,420,320,BUTTON(B1;10;10;;;One),BUTTON(B2;10;80;;;Two),"
                "EDIT(E1;40;10;;;;EXIT),EDIT(E2;40;200),CHECK(ok;70;10;;;Tick;2;CLICK),"
                "CHECK(C2;70;200;;;Quiet),LIST(L1;100;10;120;80;CLICK),"
                "RADIO(R1;100;200;;;Pick;a|b|c;;CLICK),COMBO(Co1;200;10;;;;LIST;CLICK;EXIT),"
                "BITMAP(P1;200;200;40;30;;CLICK),POPUP(Open|Save as),TASKICON(Tray)"),
            30);
        // Qt moves the keyboard focus only within an active window, so the focus tests depend on
        // this wait. The clear after it drops whatever event showing the dialog may have left.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
        engine.ClearPendingEvent();
    }
    // Runs @EVENT() as one more line of the paused script, which takes the event: a second call
    // returns an empty string until something new is raised.
    std::string TakeEvent() { return Eval("@EVENT()"); }
};

TEST_F(DialogEventsTest, ButtonsRaiseNameButtonAndOnlyTheLastEventSurvives) {
    QTest::mouseClick(Control<QPushButton>("B1"), Qt::LeftButton);
    EXPECT_EQ(Pending(), "B1BUTTON");
    // B1's event has not been taken yet. The click on B2 overwrites it rather than queueing behind
    // it, so a script that is slow to read sees only B2BUTTON.
    QTest::mouseClick(Control<QPushButton>("B2"), Qt::LeftButton);
    EXPECT_EQ(TakeEvent(), "B2BUTTON");
    EXPECT_EQ(TakeEvent(), "");
}

TEST_F(DialogEventsTest, EnterInAnEditBoxPressesTheDefaultButton) {
    auto* edit = Control<QLineEdit>("E2");
    edit->setFocus();
    QTest::keyClicks(edit, "typed text");
    // The focus is in E2, yet the event names B1, the first button in the DIALOG CREATE line.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Pending(), "B1BUTTON");
    EXPECT_EQ(Eval("@DLGTEXT(E2)"), "typed text");
    // Escape closes nothing.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(Form()->isVisible());
}

TEST_F(DialogEventsTest, LeavingAnExitControlForAnotherControlRaisesExit) {
    auto* e1 = Control<QLineEdit>("E1");
    e1->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(e1->hasFocus());
    // Gaining the focus raises nothing, only losing it does.
    EXPECT_EQ(Pending(), "");
    Control<QLineEdit>("E2")->setFocus();
    // No event loop runs between the focus change and this check, so EXIT has to be raised while
    // setFocus is still on the stack.
    EXPECT_EQ(Pending(), "E1EXIT");
    engine.ClearPendingEvent();
    // Leaving E2 (no EXIT style) raises nothing.
    Control<QPushButton>("B2")->setFocus();
    EXPECT_EQ(Pending(), "");
    // A combo box with EXIT, left by the keyboard.
    auto* combo = Control<QWidget>("Co1");
    combo->setFocus();
    // The key goes to whatever widget holds the focus, so the step does not depend on whether the
    // combo box itself or a child of it takes the keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Pending(), "CO1EXIT");
}

TEST_F(DialogEventsTest, ChecksRadiosListsAndCombosRaiseClickWithTheClickStyleOnly) {
    auto* check = Control<TCheckBox>("ok");
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(Pending(), "OKCLICK");
    EXPECT_EQ(check->checkState(), Qt::Checked);  // a click leaves the greyed state
    // The box was created with state 2, greyed. The clicks lead from greyed to checked, unchecked
    // and checked again: the user can leave the third state but not return to it by clicking.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(check->checkState(), Qt::Unchecked);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(check->checkState(), Qt::Checked);
    engine.ClearPendingEvent();
    QTest::mouseClick(Control<TCheckBox>("C2"), Qt::LeftButton);
    EXPECT_EQ(Pending(), "");

    auto* radio = Control<TRadioGroup>("R1");
    QTest::mouseClick(radio->Buttons()[1], Qt::LeftButton);
    EXPECT_EQ(Pending(), "R1CLICK");
    EXPECT_EQ(Eval("@DLGTEXT(R1)"), "b");
    engine.ClearPendingEvent();
    QTest::mouseClick(radio->Buttons()[1], Qt::LeftButton);  // already selected
    EXPECT_EQ(Pending(), "");

    ASSERT_EQ(Then("DIALOG SET,L1,first"), 30);
    ASSERT_EQ(Then("DIALOG SET,L1,second"), 30);
    auto* list = Control<TListBox>("L1");
    // The item rectangle is in viewport coordinates, so the click is sent to the viewport and not
    // to the list widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(Pending(), "L1CLICK");
    EXPECT_EQ(Eval("@DLGTEXT(L1)"), "second");
    engine.ClearPendingEvent();
    // Moving the selection by keyboard counts as a click too: Up goes from row 1 to row 0 and
    // raises the same event.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(Pending(), "L1CLICK");
    EXPECT_EQ(Eval("@DLGTEXT(L1)"), "first");

    auto* combo = Control<TComboBox>("Co1");
    auto items = Runtime().FindList(U"co1");
    items->Add(U"x");
    items->Add(U"y");
    // Filling a box selects nothing, which is why the Down key below lands on the first item, x.
    EXPECT_EQ(combo->currentIndex(), -1);
    engine.ClearPendingEvent();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(Pending(), "CO1CLICK");
    EXPECT_EQ(Eval("@DLGTEXT(Co1)"), "x");
    // Setting a value from the script raises nothing.
    engine.ClearPendingEvent();
    // Co1 really changes here, from x to y, so the silence checked below is not due to an
    // unchanged value.
    ASSERT_EQ(Then("DIALOG SET,Co1,y"), 30);
    ASSERT_EQ(Then("DIALOG SET,ok,1"), 30);
    EXPECT_EQ(Pending(), "");
    EXPECT_EQ(Eval("@DLGTEXT(Co1)"), "y");
}

TEST_F(DialogEventsTest, PictureClicksSetTheClickDetails) {
    auto* picture = Control<TImage>("P1");
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(5, 7));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(5, 7));
    EXPECT_EQ(Pending(), "P1CLICK");
    EXPECT_EQ(Eval("@CLICK()"), "5|7");
    EXPECT_EQ(Eval("@CLICK(BXY)"), "LEFT|5|7");
    // Letters are taken in the order given and in either case, and the unknown q adds neither a
    // value nor a separator.
    EXPECT_EQ(Eval("@CLICK(yqxb)"), "7|5|LEFT");
    // The brackets make an empty answer visible: a point inside gives 1, a point outside gives
    // nothing at all.
    EXPECT_EQ(Eval("[@CLICK(R,0,0,10,10)]"), "[1]");
    EXPECT_EQ(Eval("[@CLICK(R,0,0,6,4)]"), "[]");
    // Each R uses up the next four numbers. The second rectangle, 7,5,7,5, holds the click at x 5,
    // y 7 only because the vertical position comes before the horizontal one.
    EXPECT_EQ(Eval("@CLICK(RXR,0,0,10,10,7,5,7,5)"), "1|5|1");
    ASSERT_EQ(Then("OPTION FIELDSEP,;"), 30);
    // Inside quotes the function is left as text; only the unquoted form below is evaluated, with
    // the new separator.
    EXPECT_EQ(Eval("\"@CLICK(BX)\""), "@CLICK(BX)");
    EXPECT_EQ(Eval("@CLICK(BX)"), "LEFT;5");
    ASSERT_EQ(Then("OPTION FIELDSEP,|"), 30);
    QTest::mousePress(picture, Qt::RightButton, {}, QPoint(11, 3));
    QTest::mouseRelease(picture, Qt::RightButton, {}, QPoint(11, 3));
    EXPECT_EQ(Eval("@CLICK(BXY)"), "RIGHT|11|3");
    EXPECT_EQ(Eval("[@CLICK(R,0,0,10,10)]"), "[]");
    QTest::mousePress(picture, Qt::MiddleButton, {}, QPoint(1, 2));
    // Read between press and release: the press alone already sets the details.
    EXPECT_EQ(Eval("@CLICK(B)"), "CENTER");
    QTest::mouseRelease(picture, Qt::MiddleButton, {}, QPoint(1, 2));
    // The details outlive the dialog and the run.
    engine.PrepareRun(U"");
    current = ScriptLines({"%Z = @CLICK(BXY)", "BREAK", "REM"});
    engine.RunScript(current);
    // Slot 35 is %Z. The new script has no dialog, so the value can only come from the earlier
    // middle click.
    EXPECT_EQ(engine.Slot(35), U"CENTER|1|2");
}

TEST_F(DialogEventsTest, MenusTrayIconAndClose) {
    QMenu* menu = Form()->PopupMenu();
    ASSERT_NE(menu, nullptr);
    // The event is the item's text in capitals, its space kept, followed by MENU.
    menu->actions()[1]->trigger();
    EXPECT_EQ(Pending(), "SAVE ASMENU");
    // A right click on the dialog's surface opens its popup menu.
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(300, 300),
                              Form()->mapToGlobal(QPoint(300, 300)));
    QApplication::sendEvent(Form(), &context);
    // The menu must open without blocking, or sendEvent would not return before the menu was
    // closed.
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    auto* icon = Control<TTaskIcon>("Tray");
    // The menu event is deliberately still pending. Finding it unchanged afterwards proves that
    // right and double clicks raise nothing, since any new event would have replaced it.
    emit icon->RightClick(QPoint(1, 1));
    emit icon->DblClick();
    EXPECT_EQ(Pending(), "SAVE ASMENU");
    emit icon->Click();
    EXPECT_EQ(Pending(), "TRAYICON");

    // Closing is only a request: it raises CLOSE, without an element name, and the window stays
    // until the script acts.
    Form()->close();
    EXPECT_EQ(TakeEvent(), "CLOSE");
    EXPECT_TRUE(Form()->isVisible());
}

TEST(TaskIconTest, TooltipsAreStoredAs64AndShownAs63Characters) {
    TTaskIcon icon(nullptr);
    const QString hundred(100, QChar('t'));
    icon.SetToolTip(hundred);
    EXPECT_EQ(icon.ToolTip().size(), 64);
    EXPECT_EQ(icon.ShownToolTip().size(), 63);
    // Characters, not UTF-16 units: 70 clefs keep 64 of them.
    QString clefs;
    for (int i = 0; i < 70; ++i)
        clefs += QString::fromUcs4(U"\U0001D11E", 1);
    // A clef takes two UTF-16 units, so a cut after 64 units would keep only 32 of them.
    icon.SetToolTip(clefs);
    EXPECT_EQ(icon.ToolTip().toUcs4().size(), 64);
    EXPECT_EQ(icon.ShownToolTip().toUcs4().size(), 63);
    EXPECT_FALSE(icon.Active());
}

// Has no SetUp, because each test needs its own choice of DLGTYPE(DRAGDROP).
class DropTest : public DialogTest {};

// The caller owns the result, as drag events only point to their data. Paths starting with "http"
// become web URLs, the others local file URLs.
QMimeData* FileDrop(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(path.startsWith("http") ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Delivers a drag and drop of data onto widget as Qt delivers one from a file manager.
bool Drop(QWidget* widget, QMimeData* data) {
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // A widget that refuses the enter event never gets the drop, so false here means nothing was
    // delivered.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

TEST_F(DropTest, FilesDroppedOnTheDialogRaiseDragDropAndAreTakenOnce) {
    ASSERT_EQ(Create("DIALOG CREATE,Drop,10,10,300,200,EDIT(E1;10;10),DLGTYPE(DRAGDROP)"), 30);
    // A drop mixing local files and a web address is accepted; one with only a web address is
    // refused further down.
    std::unique_ptr<QMimeData> first(
        FileDrop({"/tmp/a file.txt", "/tmp/b.txt", "http://example.org/x"}));
    ASSERT_TRUE(Drop(Form(), first.get()));
    EXPECT_EQ(Pending(), "DRAGDROP");
    // Dropped on the edit box, the files go to the dialog, not into the text.
    std::unique_ptr<QMimeData> second(FileDrop({"/tmp/c.txt"}));
    engine.ClearPendingEvent();
    ASSERT_TRUE(Drop(Control<QLineEdit>("E1"), second.get()));
    EXPECT_EQ(Pending(), "DRAGDROP");
    EXPECT_EQ(Control<QLineEdit>("E1")->text(), "");
    // The later drop replaced the earlier one.
    auto files = Runtime().TakeDroppedFiles();
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(*files, std::vector<Text>{U"/tmp/c.txt"});
    // Nothing pending is reported as no value, not as an empty list.
    EXPECT_FALSE(Runtime().TakeDroppedFiles().has_value());

    std::unique_ptr<QMimeData> remote(FileDrop({"http://example.org/only"}));
    engine.ClearPendingEvent();
    EXPECT_FALSE(Drop(Form(), remote.get()));
    EXPECT_EQ(Pending(), "");

    // A refused close stops the dialog accepting files and releases a pending drop.
    std::unique_ptr<QMimeData> third(FileDrop({"/tmp/d.txt"}));
    ASSERT_TRUE(Drop(Form(), third.get()));
    Form()->close();
    EXPECT_FALSE(Runtime().TakeDroppedFiles().has_value());
    std::unique_ptr<QMimeData> fourth(FileDrop({"/tmp/e.txt"}));
    EXPECT_FALSE(Drop(Form(), fourth.get()));
}

TEST_F(DropTest, WithoutDragDropNothingIsAccepted) {
    ASSERT_EQ(Create("DIALOG CREATE,Drop,10,10,300,200"), 30);
    std::unique_ptr<QMimeData> data(FileDrop({"/tmp/a.txt"}));
    EXPECT_FALSE(Drop(Form(), data.get()));
    EXPECT_EQ(Pending(), "");
}

}  // namespace
