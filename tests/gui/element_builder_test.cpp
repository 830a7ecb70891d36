// SPDX-License-Identifier: MIT
// Guards dialogs/element_spec.cpp, dialogs/control_kinds.cpp and dialogs/element_builder.cpp: what
// each element description builds (type recognition, fields, defaults, style fields, keywords,
// errors), DLGTYPE, POPUP, first focus, the default button and DesignMode.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "dialog_fixture.h"
#include "dialogs/dlg_form.h"
#include "dialogs/task_icon.h"

namespace {

// Builds dialog elements from text descriptions and compares the widgets, names and error codes
// that result. The table test sends a case's descriptions in order to BuildElement on a form of
// the case's own, compares the engine's last error code, then lets the case's check look at the
// form through BuiltForm. BuiltForm only borrows the form, so it and the widgets found through it
// are good only while that check runs. The other tests cover what needs its own setup: the field
// reader alone, labels of neighbouring fields, focus in a shown window, and design mode, where
// errors go to a recorder and clicks to hooks.
struct BuiltForm {
    TDlgForm& form;
    int error;

    // The first two components are passed over, so a form to which nothing has been added gives
    // null, as the case with the empty description expects.
    const Component* Last() const {
        return form.Components().size() > 2 ? &form.Components().back() : nullptr;
    }
    // Null means either that no component has the name or that its object is not a T; the cast
    // does not tell the two apart.
    template <typename T>
    T* Named(const char* name) const {
        const Component* c = const_cast<TDlgForm&>(form).FindComponent(FromUtf8(name));
        return c ? qobject_cast<T*>(c->object.data()) : nullptr;
    }
    // For elements that end up without the name they were given, such as STATUS(1x;Ready), which
    // Named cannot find.
    template <typename T>
    T* LastAs() const {
        return Last() ? qobject_cast<T*>(Last()->object.data()) : nullptr;
    }
};

struct ElementCase {
    std::vector<std::string> descriptions;  // built in order on one fresh form
    int error;                              // the error code after the last one
    // May be null when the error code is all the case looks at.
    std::function<void(const BuiltForm&)> check;
};

// A form per case keeps form state, such as the default button or the popup menu, from leaking
// into the next case. The engine is shared by the cases of a test, so its error has to be cleared
// by hand.
class ElementBuilderTest : public DialogTest {
  protected:
    // Builds the descriptions on a fresh run-mode form; the error is that of the last one.
    void Check(const ElementCase& c) {
        // Names the failing case by its last description, so a case needs at least one.
        SCOPED_TRACE(c.descriptions.back());
        // Declared before the form, which gets a pointer to it, so that it is destroyed after the
        // form.
        DialogSession session;
        TDlgForm form(EngineDialogContext(engine), &session);
        for (const std::string& description : c.descriptions) {
            // Without this, an error from an earlier description would be taken for the last
            // one's.
            engine.ClearError();
            form.BuildElement(FromUtf8(description));
        }
        EXPECT_EQ(engine.LastError().code, c.error);
        if (c.check) c.check(BuiltForm{form, engine.LastError().code});
        engine.ClearError();
    }
};

// Fields: name; top; left; width; height.
QRect At(int top, int left, int width, int height) {
    // Descriptions give top before left while QRect takes x first: At(5, 7, 100, 40) is x 7, y 5.
    return QRect(left, top, width, height);
}

// The type words and field lists are element_model_test's.
TEST_F(ElementBuilderTest, TheFieldReaderAndNames) {
    FieldReader reader(U" a ;;$1F;x");
    EXPECT_EQ(reader.Next(), U" a ");  // not trimmed
    // The field between the two semicolons is empty, so the default comes back.
    EXPECT_EQ(reader.NextNumber(7), 7);
    // A leading $ marks a hexadecimal number: $1F is 31.
    EXPECT_EQ(reader.NextNumber(7), 31);
    EXPECT_EQ(reader.NextNumber(7), 7);  // not a number
    EXPECT_TRUE(reader.Exhausted());
    // Reading past the end gives an empty field, not a failure.
    EXPECT_EQ(reader.Next(), U"");

    // After each read the rest is cut to 1024 characters; the first field is whole.
    Text longField(1500, U'y');
    FieldReader cut(longField + U";" + Text(2000, U'z') + U";end");
    EXPECT_EQ(cut.Next().size(), 1500u);
    // After the first read the rest is 2,000 z's, a separator and "end". The cut keeps 1,024 z's,
    // so the separator and "end" are gone and nothing is left to read.
    EXPECT_EQ(cut.Next().size(), 1024u);
    EXPECT_TRUE(cut.Exhausted());

    EXPECT_TRUE(IsValidIdentifier(U"_a1"));
    EXPECT_TRUE(IsValidIdentifier(U"Ok"));
    EXPECT_FALSE(IsValidIdentifier(U"1x"));
    EXPECT_FALSE(IsValidIdentifier(U""));
    EXPECT_FALSE(IsValidIdentifier(U"a-b"));
    // Letters outside ASCII are refused.
    EXPECT_FALSE(IsValidIdentifier(U"\u00e9t\u00e9"));
}

TEST_F(ElementBuilderTest, ElementTable) {
    const int bh = 18;  // BaseHeight at 96 dots per inch
    // Code 0 means no error. In the second of the two 2,000-character TEXT cases, the rest after
    // the name is "10;10;;;" and the x's, cut to 1,024 characters; the 8 before the caption leave
    // 1,016 x's.
    const std::vector<ElementCase> cases = {
        {{""}, 0, [](const BuiltForm& f) { EXPECT_EQ(f.Last(), nullptr); }},
        {{"BUT(B1)"},
         0,
         [](const BuiltForm& f) {
             // BUT is enough for BUTTON, and b1 finds B1 because names are looked up without
             // regard to case.
             auto* b = f.Named<QPushButton>("b1");
             ASSERT_NE(b, nullptr);
             EXPECT_EQ(b->geometry(), At(10, 10, 64, 24));
             // With no caption field a button shows its name; a TEXT in the same position stays
             // empty.
             EXPECT_EQ(b->text(), "B1");
             EXPECT_TRUE(b->isDefault());
         }},
        {{"ICON(X)"}, 14, [](const BuiltForm& f) { EXPECT_EQ(f.Last(), nullptr); }},
        {{"TEXT (X)"}, 14, nullptr},
        {{"(X)"}, 14, nullptr},
        {{"TEXT(T1)"},
         0,
         [](const BuiltForm& f) {
             auto* t = f.Named<QLabel>("T1");
             ASSERT_NE(t, nullptr);
             EXPECT_EQ(t->pos(), QPoint(10, 10));
             EXPECT_TRUE(t->text().isEmpty());
             // With neither width nor height given, the label fits itself to its text.
             EXPECT_TRUE(t->property("autoSize").toBool());
             EXPECT_TRUE(t->autoFillBackground());
         }},
        {{"TEXT(T1;10;10;;;Hello;TRANSPARENT;S1)"},
         0,
         [](const BuiltForm& f) {
             auto* t = f.Named<QLabel>("T1");
             EXPECT_EQ(t->text(), "Hello");
             // S1 is not defined as a style here, yet a TEXT takes it without error, while it
             // refuses Nope in the next case and a BUTTON refuses S1.
             EXPECT_FALSE(t->autoFillBackground());
             EXPECT_GT(t->width(), 0);
         }},
        {{"TEXT(T1;5;7;100;40;Wrapped;Nope)"},
         16,
         [](const BuiltForm& f) {
             auto* t = f.Named<QLabel>("T1");
             // The unknown style word sets error 16 but does not undo what the fields before it
             // did.
             EXPECT_EQ(t->geometry(), At(5, 7, 100, 40));
             EXPECT_TRUE(t->wordWrap());
         }},
        {{"TEXT(T1;10;10;;" + std::string(2000, 'x') + ")"},
         0,
         [](const BuiltForm& f) {
             // The height field took the x's, cut at 1024 after the name was read.
             EXPECT_EQ(f.Named<QLabel>("T1")->text(), "");
         }},
        {{"TEXT(T1;10;10;;;" + std::string(2000, 'x') + ")"},
         0,
         [](const BuiltForm& f) { EXPECT_EQ(f.Named<QLabel>("T1")->text().size(), 1024 - 8); }},
        {{"EDIT(E1;1;2;;;start)"},
         0,
         [bh](const BuiltForm& f) {
             auto* e = f.Named<QLineEdit>("E1");
             EXPECT_EQ(e->geometry(), At(1, 2, 180, bh));
             EXPECT_EQ(e->text(), "start");
             EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
         }},
        {{"EDIT(E1;10;10;;;;PASSWORD;EXIT)"},
         0,
         [](const BuiltForm& f) {
             EXPECT_EQ(f.Named<QLineEdit>("E1")->echoMode(), QLineEdit::Password);
         }},
        {{"EDIT(E1;10;10;;;;CLICK)"}, 16, nullptr},
        {{"EDIT(E1;10;10;;;;exit;;password)"},
         0,
         [](const BuiltForm& f) {
             // Keywords match in any case, and an empty style field between them is skipped.
             EXPECT_EQ(f.Named<QLineEdit>("E1")->echoMode(), QLineEdit::Password);
         }},
        {{"CHECK(C1;10;10;;;Tick;2)"},
         0,
         [bh](const BuiltForm& f) {
             auto* c = f.Named<TCheckBox>("C1");
             EXPECT_EQ(c->geometry(), At(10, 10, 180, bh));
             EXPECT_EQ(c->text(), "Tick");
             // The state field counts 0, 1, 2 in the order of Qt::CheckState, so 2 is the
             // half-ticked state.
             EXPECT_EQ(c->checkState(), Qt::PartiallyChecked);
         }},
        {{"CHECK(C1;10;10;;;Tick;1;SORTED)"},
         16,
         [](const BuiltForm& f) {
             // SORTED is no keyword of a CHECK, but the state field was read before it and stays
             // applied.
             EXPECT_EQ(f.Named<TCheckBox>("C1")->checkState(), Qt::Checked);
         }},
        {{"PROGRESS(P1;10;10;;;150)"},
         0,
         [](const BuiltForm& f) {
             auto* p = f.Named<QProgressBar>("P1");
             EXPECT_EQ(p->geometry(), At(10, 10, 180, 24));
             // 150 is limited to the top of the range.
             EXPECT_EQ(p->value(), 100);
             EXPECT_EQ(p->minimum(), 0);
             EXPECT_EQ(p->maximum(), 100);
         }},
        {{"PROGRESS(P1;10;10;;;40;CLICK)"},
         0,
         [](const BuiltForm& f) {
             EXPECT_EQ(f.Named<QProgressBar>("P1")->value(), 40);  // no style fields at all
         }},
        {{"LIST(L1;10;10;;;SORTED)"},
         0,
         [bh](const BuiltForm& f) {
             auto* l = f.Named<TListBox>("L1");
             EXPECT_EQ(l->geometry(), At(10, 10, 180, 8 * bh));
             // A LIST has no text field, so its style fields start right after the height. That is
             // why "Items" in the next case is an unknown style and not a caption.
             EXPECT_TRUE(l->sorted);
         }},
        {{"LIST(L1;10;10;;;Items)"}, 16, nullptr},
        {{"RADIO(R1;10;10;;;Pick;a|b|c;B)"},
         0,
         [](const BuiltForm& f) {
             auto* r = f.Named<TRadioGroup>("R1");
             EXPECT_EQ(r->title(), "Pick");
             EXPECT_EQ(r->Count(), 3);
             // The default height is 18 for the frame and 18 for each button: 18 + 3 * 18 = 72
             // here, and 18 + 18 = 36 for the single button of the next case.
             EXPECT_EQ(r->geometry(), At(10, 10, 80, 72));
             // The preset B matches the choice "b" without regard to case, and indexes count from
             // 0.
             EXPECT_EQ(r->Selected(), 1);
             EXPECT_EQ(r->Buttons()[2]->text(), "c");
         }},
        {{"RADIO(R1;10;10)"},
         0,
         [](const BuiltForm& f) {
             auto* r = f.Named<TRadioGroup>("R1");
             // Without a choices field there is still one button, with an empty caption.
             EXPECT_EQ(r->Count(), 1);
             EXPECT_EQ(r->Buttons()[0]->text(), "");
             EXPECT_EQ(r->height(), 36);
         }},
        {{"RADIO(R1;10;10;100;50;Pick;a|b;z;CLICK)"},
         0,
         [](const BuiltForm& f) {
             auto* r = f.Named<TRadioGroup>("R1");
             // A height that is given wins over the one worked out from the number of buttons.
             EXPECT_EQ(r->height(), 50);
             // "z" is none of the choices, so nothing is selected, and that is no error.
             EXPECT_EQ(r->Selected(), -1);
         }},
        {{"COMBO(C1;10;10;;;start)"},
         0,
         [bh](const BuiltForm& f) {
             auto* c = f.Named<TComboBox>("C1");
             EXPECT_EQ(c->geometry(), At(10, 10, 180, bh));
             EXPECT_TRUE(c->isEditable());
             EXPECT_EQ(c->currentText(), "start");
             EXPECT_FALSE(c->sorted);
         }},
        {{"COMBO(C1;10;10;;;start;SORTED;LIST;CLICK;EXIT)"},
         0,
         [](const BuiltForm& f) {
             auto* c = f.Named<TComboBox>("C1");
             // LIST turns off typing into the box; without it the COMBO is editable, as in the
             // case before.
             EXPECT_FALSE(c->isEditable());
             EXPECT_TRUE(c->sorted);
         }},
        {{"COMBO(C1;10;10;;;;PASSWORD)"}, 16, nullptr},
        {{"STATUS(st1;Ready)"},
         0,
         [](const BuiltForm& f) {
             auto* s = f.LastAs<QLabel>();
             // The component keeps its name in capitals, whatever the description used.
             EXPECT_EQ(f.Last()->name, U"ST1");
             EXPECT_EQ(s->text(), "Ready");
             // A STATUS has no position fields: it spans the form's width and takes the bottom 18
             // pixels.
             EXPECT_EQ(s->geometry(), QRect(0, f.form.height() - 18, f.form.width(), 18));
         }},
        {{"STATUS(;Ready)"}, 0, [](const BuiltForm& f) { EXPECT_EQ(f.Last()->name, U""); }},
        {{"STATUS(1x;Ready)"},
         21,
         [](const BuiltForm& f) {
             EXPECT_EQ(f.LastAs<QLabel>()->text(), "");  // the element ended at its name
         }},
        {{"STATUS(S1;Ready;Bogus)"}, 16, nullptr},
        {{"BUTTON(1x;10;10;;;Go)"},
         23,
         [](const BuiltForm& f) {
             EXPECT_EQ(f.Last()->name, U"");
             // A BUTTON with a malformed name gets code 23 and is still built to the end, unnamed.
             // A STATUS gets 21 for the same name and stops there.
             EXPECT_EQ(f.LastAs<QPushButton>()->text(), "Go");
         }},
        {{"BUTTON(B1)", "TEXT(b1;30;30;;;Second)"},
         21,
         [](const BuiltForm& f) {
             // The label stays on the form, unnamed and unfinished.
             EXPECT_EQ(f.Last()->name, U"");
             // b1 clashes with B1, as names differ only by more than case. The clash ends the
             // element before its caption is read, so "Second" never arrives.
             EXPECT_EQ(f.LastAs<QLabel>()->text(), "");
         }},
        {{"BUTTON(FileDlg)"}, 21, nullptr},
        {{"EDIT(ddeclientconv)"}, 21, nullptr},
        {{"BUTTON(B1)", "BUTTON(B2)"},
         0,
         [](const BuiltForm& f) {
             EXPECT_TRUE(f.Named<QPushButton>("B1")->isDefault());
             // The first button built stays the default; later ones do not take it over.
             EXPECT_FALSE(f.Named<QPushButton>("B2")->isDefault());
         }},
        {{"BUTTON(B1;10;10;;;;S1)"}, 16, nullptr},
        {{"BITMAP(P1;10;10;;;nosuchfile.bmp)"},
         0,
         [](const BuiltForm& f) {
             auto* p = f.Named<TImage>("P1");
             // A picture file that cannot be found raises no error; the element exists but is
             // hidden.
             EXPECT_TRUE(p->isHidden());
             EXPECT_FALSE(p->clickable);
         }},
        {{"BITMAP(P1;10;10;;;;CL;STR)"},
         0,
         [](const BuiltForm& f) {
             auto* p = f.Named<TImage>("P1");
             // CL and STR are accepted as short forms of CLICK and STRETCH.
             EXPECT_TRUE(p->clickable);
             EXPECT_TRUE(p->stretch);
             EXPECT_TRUE(p->autoSize);
             EXPECT_EQ(p->cursor().shape(), Qt::ArrowCursor);
         }},
        {{"BITMAP(P1;10;10;;;;ICK)"}, 16, nullptr},
        {{"BITMAP(P1;10;10;;;;S)"}, 16, nullptr},  // S first occurs in CROSS
        {{"BITMAP(P1;10;10;;;;HAND)", "BITMAP(P2;10;10;5;5;;CLICK)"},
         0,
         [](const BuiltForm& f) {
             EXPECT_EQ(f.Named<TImage>("P1")->cursor().shape(), Qt::PointingHandCursor);
             // The click cursor chosen last applies to later pictures too.
             EXPECT_EQ(f.Named<TImage>("P2")->cursor().shape(), Qt::PointingHandCursor);
             // The given 5 by 5 size switches off fitting to the picture, which P1 without a size
             // keeps.
             EXPECT_FALSE(f.Named<TImage>("P2")->autoSize);
         }},
        {{"BITMAP(P1;10;10;;;;CROSS)"},
         0,
         [](const BuiltForm& f) {
             EXPECT_EQ(f.Named<TImage>("P1")->cursor().shape(), Qt::CrossCursor);
         }},
        {{"TASKICON(T1;;Hello tray)"},
         0,
         [](const BuiltForm& f) {
             auto* icon = f.Named<TTaskIcon>("T1");
             ASSERT_NE(icon, nullptr);
             EXPECT_EQ(icon->ToolTip(), "Hello tray");
             // An empty icon field still gives an icon, while a named file that is missing is
             // error 20.
             EXPECT_FALSE(icon->Icon().isNull());
         }},
        {{"TASKICON(T1;no_such_icon.ico)"}, 20, nullptr},
        {{"TASKICON(9x)"}, 23, nullptr},
        {{"POPUP(Open|Save as;x|-|Quit)"},
         0,
         [](const BuiltForm& f) {
             QMenu* menu = f.form.PopupMenu();
             ASSERT_NE(menu, nullptr);
             ASSERT_EQ(menu->actions().size(), 4);
             // Only | separates menu items, so a semicolon belongs to the caption; a lone -
             // becomes a separator.
             EXPECT_EQ(menu->actions()[1]->text(), "Save as;x");
             EXPECT_TRUE(menu->actions()[2]->isSeparator());
         }},
        {{"POPUP(A)", "POPUP(B|C)"},
         0,
         [](const BuiltForm& f) { EXPECT_EQ(f.form.PopupMenu()->actions().size(), 2); }},
        {{"POPUP"},
         0,
         [](const BuiltForm& f) {
             // A POPUP without parentheses still makes a menu, with one empty item, while a bare
             // DLGTYPE is error 14.
             ASSERT_EQ(f.form.PopupMenu()->actions().size(), 1);
             EXPECT_EQ(f.form.PopupMenu()->actions()[0]->text(), "");
         }},
        {{"DLGTYPE()"}, 14, nullptr},
        {{"DLGTYPE"}, 14, nullptr},
        {{"DLGTYPE(DROP)"}, 14, nullptr},
        {{"DLGTYPE(NOMIN;ONTOP)"}, 0, [](const BuiltForm& f) { EXPECT_TRUE(f.form.OnTop()); }},
        {{"DLGTYPE(savepos;DRAGDROP;smallcap;NOSYS)"},
         0,
         [](const BuiltForm& f) {
             EXPECT_TRUE(f.form.SavePosition());
             EXPECT_TRUE(f.form.AcceptsDroppedFiles());
         }},
        {{"DLGTYPE(NOMIN;)"}, 0, nullptr},   // the empty rest is not read
        {{"DLGTYPE(;NOMIN)"}, 14, nullptr},  // an empty field is
        // A named style hides the keyword of the same name.
        {{"STYLE(PASSWORD;Arial;12)", "EDIT(E1;10;10;;;;PASSWORD)"},
         0,
         [](const BuiltForm& f) {
             auto* e = f.Named<QLineEdit>("E1");
             EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
             // The size shows that the style was really applied, not that the word was merely
             // ignored.
             EXPECT_EQ(e->font().pointSize(), 12);
         }},
    };
    for (const ElementCase& c : cases)
        Check(c);
}

// A TEXT just before a field without a caption of its own is its label (its accessible
// name); before a BUTTON or after the field it labels nothing.
TEST_F(ElementBuilderTest, ATextBeforeAFieldIsItsLabel) {
    DialogSession session;
    TDlgForm form(EngineDialogContext(engine), &session);
    // The order is the test: BUTTON stands between T3 and the LIST so that T3 does not label the
    // list, and T4 has a field on both sides.
    for (const char* description :
         {"TEXT(T1;;;;;Name:)", "EDIT(E1)", "TEXT(T2;;;;;Fruit:)", "COMBO(C1)", "TEXT(T3;;;;;x)",
          "BUTTON(B1)", "LIST(L1)", "TEXT(T4;;;;;Done:)", "PROGRESS(P1)"})
        form.BuildElement(FromUtf8(description));
    // Dereferences the component unchecked, so the name must be one built above.
    const auto widget = [&form](const char* name) {
        return qobject_cast<QWidget*>(form.FindComponent(FromUtf8(name))->object.data());
    };
    const auto buddy = [&](const char* label) {
        return qobject_cast<QLabel*>(widget(label))->buddy();
    };
    EXPECT_EQ(buddy("T1"), widget("E1"));
    EXPECT_EQ(buddy("T2"), widget("C1"));
    EXPECT_EQ(buddy("T3"), nullptr);  // a BUTTON has its caption
    EXPECT_EQ(buddy("T4"), widget("P1"));
}

TEST_F(ElementBuilderTest, FirstFocusGoesToTheFirstFocusableElement) {
    ASSERT_EQ(Create("DIALOG CREATE,F,10,10,300,200,TEXT(T1;1;1;;;x),PROGRESS(P1),"
                     "EDIT(E1;40;10),BUTTON(B1;80;10)"),
              30);
    // Focus is only reported for an active window, so the check has to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
    EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>("E1"));
}

TEST_F(ElementBuilderTest, ATrayIconFirstLeavesNoVisibleControlFocused) {
    ASSERT_EQ(Create("DIALOG CREATE,F,10,10,300,200,TASKICON(T1),EDIT(E1;40;10)"), 30);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
    // The edit field is the only visible control. It would have the focus if the tray icon were
    // passed over the way TEXT and PROGRESS are in the test before.
    EXPECT_NE(QApplication::focusWidget(), Control<QLineEdit>("E1"));
}

TEST_F(ElementBuilderTest, DesignModeRecordsEventsInsteadOfRaisingThem) {
    // Declared before the form, because the hooks hold a reference to it.
    std::vector<QWidget*> selected;
    DesignHooks hooks;
    hooks.controlClick = [&](QWidget* control) { selected.push_back(control); };
    hooks.controlMouseDown = [&](QWidget* control, QMouseEvent*) { selected.push_back(control); };
    // In design mode errors are reported here and not to the engine, so both are checked below.
    RecordedErrors errors;
    TDlgForm form(DesignDialogContext(errors, Text()), nullptr, hooks);
    for (const char* description :
         {"BUTTON(Ok)", "EDIT(E1;40;10;;;;EXIT)", "CHECK(c1;70;10;;;;;CLICK)",
          "LIST(L1;10;200;;;CLICK)", "COMBO(Co1;100;10;;;;EXIT;CLICK)",
          "RADIO(R1;130;10;;;;a|b;;CLICK)", "BITMAP(P1;10;10;;;;HAND)", "TASKICON(Tray)",
          "POPUP(Open|Save)", "DLGTYPE(DRAGDROP;ONTOP;SAVEPOS)", "TEXT(T1;200;10;;;x)"}) {
        form.BuildElement(FromUtf8(description));
    }
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(errors.LastCode(), 0);
    // Events come in building order, with names spelled as written. Co1 asked for EXIT before
    // CLICK, yet CLICK is listed first, so the order within an element is fixed. HAND alone gives
    // P1 its CLICK, a menu gives one entry per item, and T1 gives none.
    const std::vector<Text> expected = {U"OkBUTTON", U"E1EXIT",   U"c1CLICK",  U"L1CLICK",
                                        U"Co1CLICK", U"Co1EXIT",  U"R1CLICK",  U"P1CLICK",
                                        U"TrayICON", U"OpenMENU", U"SaveMENU", U"DRAGDROP"};
    EXPECT_EQ(form.DesignEventList(), expected);
    // ONTOP and SAVEPOS apply at run time only.
    EXPECT_FALSE(form.OnTop());
    EXPECT_FALSE(form.SavePosition());
    // DRAGDROP is listed as an event above, but the form does not take files while it is being
    // designed.
    EXPECT_FALSE(form.AcceptsDroppedFiles());

    form.Place(10, 10, 400, 300);
    // The controls have to be laid out and on screen before simulated clicks are sent to them.
    form.show();
    auto* edit = qobject_cast<QLineEdit*>(form.FindComponent(U"E1")->object.data());
    EXPECT_TRUE(edit->isReadOnly());
    // A press on a button selects it and does not press it.
    auto* button = qobject_cast<QPushButton*>(form.FindComponent(U"Ok")->object.data());
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(edit, Qt::LeftButton);
    auto* radio = qobject_cast<TRadioGroup*>(form.FindComponent(U"R1")->object.data());
    // The press lands on a button inside the group, but the hook must receive the group itself,
    // which is what the description built.
    QTest::mouseClick(radio->Buttons()[0], Qt::LeftButton);
    // Both hooks add to this list, so one entry per click also shows that a click does not reach
    // both of them.
    EXPECT_EQ(selected, (std::vector<QWidget*>{button, edit, radio}));
    EXPECT_EQ(radio->Selected(), -1);
    // None of the three clicks may leave an event for a script to pick up.
    EXPECT_TRUE(engine.PendingEvent().empty());
}

}  // namespace
