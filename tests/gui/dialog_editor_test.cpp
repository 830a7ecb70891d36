// SPDX-License-Identifier: MIT
// Guards dialogeditor/dialog_editor.cpp: reading a description into the design copy and
// writing it back unchanged, the rewriting of a changed element, the field checks and
// the element list's commands.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "dialogeditor/add_element_dialog.h"
#include "dialogs/dialog_description.h"
#include "tests/gui/dialog_editor_fixture.h"

namespace {

// Descriptions that must come back as they were, byte for byte, when the editor is
// closed with OK after nothing was changed: every element type, empty and missing
// fields, style fields, text after the brackets, unknown types, and quoted commas.
const char* const kUnchangedElements[] = {
    "BITMAP(P1;10;10;;;missing.bmp;CLICK;HAND)",
    "BUTTON(B1)",
    "BUTTON(B1;10;10;64;24;Press me;S1)",
    "BUT(B2;40;10)",
    "CHECK(C1;10;10;;;Tick;1;CLICK)",
    "COMBO(CB1;10;10;;;start;SORTED;LIST;EXIT)",
    "DLGTYPE(NOMIN;SMALLCAP)",
    "EDIT(E1;10;10;;;;PASSWORD;EXIT)",
    "LIST(L1;10;10;;;SORTED)",
    "POPUP(Open|Save;As|Quit)",
    "PROGRESS(P2;10;10;;;50)",
    "RADIO(R1;10;10;;;Pick;a|b|c;b;CLICK)",
    "STATUS(ST1;Ready)",
    "STYLE(S1;Arial;10;BRC;RED;WHITE;S2;;8;IC)",
    "TASKICON(TI1;;tip)",
    "TEXT(T1;10;10;;;Hi;;)",
    "TEXT(T2)",
    "TEXT(T3;40;10;;;\"Hello, world\")",
    "ICON(X)",
    "TEXT (X)",
    "BUTTON(B3;10;10)tail",
    "EDIT(E2;10;10",
};

// Combines the editor fixture with one element string as parameter, so a failure points at a
// single element and does not stop the others.
class DialogEditorRoundTrip : public DialogEditorTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(DialogEditorRoundTrip, AnUnchangedElementIsWrittenBackAsItWasRead) {
    // The element is the last line of the description, so it carries no ",-" continuation.
    // Malformed entries such as "EDIT(E2;10;10" have to survive as well, which means the list must
    // hold the text as read and not one put together again from parsed fields.
    const std::vector<Text> lines = {Ascii("DIALOG CREATE,Test,-1,0,300,200,-"),
                                     FromUtf8(GetParam())};
    Open(lines);
    ASSERT_EQ(editor->ElementTexts(), std::vector<Text>{lines[1]});
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(Finish(), lines);
}

// A string added to the table becomes a further test without other changes. The tests are numbered
// by position, so inserting one in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(EveryType, DialogEditorRoundTrip, ::testing::ValuesIn(kUnchangedElements));

TEST_F(DialogEditorTest, ContinuationLinesAndEveryTypeTogetherComeBackAsTheyWere) {
    std::vector<Text> lines = {Ascii("DIALOG CREATE,All of them,10,20,400,300,-")};
    for (const char* element : kUnchangedElements) {
        // The continuation goes onto the previous line just before the next element is added,
        // which leaves the last element without one.
        lines.back() += U",-";
        lines.push_back(FromUtf8(element));
    }
    // The first pass of the loop also appended ",-" to the header, which already ended in "-",
    // giving "300,-,-". The header is put back here.
    lines[0] = Ascii("DIALOG CREATE,All of them,10,20,400,300,-");
    Open(lines);
    EXPECT_EQ(editor->ElementTexts().size(), std::size(kUnchangedElements));
    EXPECT_EQ(Finish(), lines);
}

TEST_F(DialogEditorTest, VisitingFieldsAndClickingControlsChangesNothing) {
    // The surplus semicolons are the probe: a rewritten element loses its trailing empty fields,
    // so this text can come back whole only if the button was not rewritten.
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "BUTTON(B1;10;10;;;;)"});
    // Enters the text each field already holds, so leaving a field without a real change must not
    // count as an edit.
    for (QLineEdit* field : {editor->edDlgTitle, editor->edDlgTop, editor->edDlgWidth})
        Type(field, field->text());
    QWidget* button = Copy()->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    // The click goes to the copy's window and not straight to the button, so it is delivered by
    // position as a real click would be.
    QTest::mouseClick(Copy()->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    EXPECT_EQ(editor->edElemName->text(), QStringLiteral("B1"));
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->ElementTexts()[0], U"BUTTON(B1;10;10;;;;)");
}

TEST_F(DialogEditorTest, TheThreeLineExampleAndTheEmptyBuffer) {
    const std::vector<Text> lines = EditorLines(
        {"DIALOG CREATE,Test,-1,0,200,150,-", "BUTTON(B1;10;10),-", "TEXT(T1;40;10;;;Hello)"});
    Open(lines);
    // The -1 in the header's first number stands for a centred dialog; the 0 after it is still
    // kept and written back.
    EXPECT_TRUE(editor->Centred());
    EXPECT_EQ(Finish(), lines);

    // An empty buffer is a valid start. The editor supplies a centred dialog called Title of 240 x
    // 160, and because it has no elements its header is written without the continuation "-".
    Open(std::vector<Text>{});
    EXPECT_TRUE(editor->Centred());
    EXPECT_EQ(Copy()->windowTitle(), QStringLiteral("Title"));
    EXPECT_EQ(Copy()->size(), QSize(240, 160));
    EXPECT_TRUE(editor->ElementTexts().empty());
    EXPECT_EQ(Finish(), EditorLines({"DIALOG CREATE,Title,-1,0,240,160"}));
}

TEST_F(DialogEditorTest, EmbeddedExpressionsAndBadElementsAreReportedWhenRead) {
    Open({"DIALOG CREATE,%A,-1,0,240,160,-", "ICON(X),-", "BUTTON(B1)"});
    // The size is asserted before the entries are indexed. The order matters too: the bad element
    // is reported first and the general warning about %A in the header second, while the
    // well-formed BUTTON(B1) adds no message.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Dialog Editor: Error in element: ICON(X)");
    EXPECT_EQ(messages[1],
              "Dialog Editor: Dialog Editor cannot interpret the result of functions or "
              "variables embedded\rwithin the dialog description. Dialog may be created "
              "incorrectly.");
    // The bad element stays in the list.
    EXPECT_EQ(editor->ElementTexts(), EditorLines({"ICON(X)", "BUTTON(B1)"}));
}

// A change to one field rewrites its element by the editor's rules and nothing else.
struct FieldChange {
    const char* element;
    // The object name of the line edit, which the test looks up at run time, so it must match the
    // widget's name exactly.
    const char* field;
    const char* text;
    // The full text expected in the element list, which for a refused input equals the original
    // element.
    const char* rewritten;
};

// The rows spell out the rewriting rules. Trailing empty fields, surplus fields and text after the
// bracket are dropped: BUTTON(B1;10;10;;;Go;;)tail becomes BUTTON(B1;10;10;;;Stop). Gaps before
// the changed field are filled with empty ones; since top comes before left, setting left to 20
// turns TEXT(T2) into TEXT(T2;;20). An empty field in the middle stays, as in
// BITMAP(P1;10;10;;;;CLICK), so that the styles keep their place.
const FieldChange kFieldChanges[] = {
    {"TEXT(T1;10;10;;;Hi;;)", "edValue", "Hi", "TEXT(T1;10;10;;;Hi)"},
    {"BUTTON(B1;10;10)", "edCaption", "Go", "BUTTON(B1;10;10;;;Go)"},
    {"BUTTON(B1;10;10;;;Go;;)tail", "edCaption", "Stop", "BUTTON(B1;10;10;;;Stop)"},
    {"TEXT(T2)", "edLeft", "20", "TEXT(T2;;20)"},
    {"STATUS(ST1;hello)", "edValue", "", "STATUS(ST1)"},
    {"CHECK(C1;10;10;;;Tick;1;CLICK)", "edValue", "0", "CHECK(C1;10;10;;;Tick;0;CLICK)"},
    {"RADIO(R1;10;10;;;Pick;a|b|c;b)", "edValues", "a|b", "RADIO(R1;10;10;;;Pick;a|b;b)"},
    {"POPUP(Open|Save)", "edValues", "Open|Save|Quit", "POPUP(Open|Save|Quit)"},
    {"EDIT(E1;10;10;;;;PASSWORD;EXIT)", "edValue", "x", "EDIT(E1;10;10;;;x;PASSWORD;EXIT)"},
    {"TASKICON(TI1;;tip)", "edValue", "Tip", "TASKICON(TI1;;Tip)"},
    {"LIST(L1;10;10;;;SORTED)", "edStyles", "SORTED;CLICK", "LIST(L1;10;10;;;SORTED;CLICK)"},
    {"PROGRESS(P1;10;10;;;50;junk)", "edValue", "60", "PROGRESS(P1;10;10;;;60)"},
    {"DLGTYPE(NOMIN)", "edStyles", "NOMIN;ONTOP", "DLGTYPE(NOMIN;ONTOP)"},
    {"BITMAP(P1;10;10;;;a.bmp;CLICK)", "edFileName", "", "BITMAP(P1;10;10;;;;CLICK)"},
    // The styles page holds the first style; a second one in the element stays.
    {"STYLE(S1;Arial;10;B;WHITE;DKBLUE;S2;;8;IC)", "edFontName", "Serif",
     "STYLE(S1;Serif;10;B;WHITE;DKBLUE;S2;;8;IC)"},
    {"STYLE(S1)", "edFontSize", "12", "STYLE(S1;;12)"},
    // Refused numbers change nothing.
    {"BUTTON(B1;10;10)", "edLeft", "3000", "BUTTON(B1;10;10)"},
    {"BUTTON(B1;10;10)", "edTop", "-1", "BUTTON(B1;10;10)"},
};

class DialogEditorFieldChange : public DialogEditorTest,
                                public ::testing::WithParamInterface<FieldChange> {};

TEST_P(DialogEditorFieldChange, OnlyTheChangedElementIsRewritten) {
    const FieldChange& change = GetParam();
    // Both neighbours carry surplus semicolons that a rewrite would strip, so touching them by
    // mistake would show. The lone "-" line after the changed element does not come back; in the
    // output that element's own line ends in ",-".
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "TEXT(Before;;;;;a;;),-", change.element, "-",
          "BUTTON(After;1;1;;;;)"});
    EditRow(1);
    auto* field = editor->findChild<QLineEdit*>(QString::fromLatin1(change.field));
    // Catches a misspelt name in the table. The check after it makes sure that the field applies
    // to the element's type, since a disabled field takes no key presses.
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isEnabled());
    field->setFocus();
    field->selectAll();
    // Emptying the field by key makes a user's edit even in rows whose new text is empty or equals
    // the old one. That is why typing "Hi" over "Hi" still rewrites the first row's element.
    QTest::keyClick(field, Qt::Key_Delete);
    Type(field, QString::fromLatin1(change.text));
    EXPECT_EQ(editor->ElementTexts()[1], FromUtf8(change.rewritten));
    // Refused numbers such as 3000 and -1 must be silent too. The streamed front() is evaluated
    // only when the check fails, so it is not called on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The other elements keep their text; the description is written in the editor's
    // layout, one element per line.
    EXPECT_EQ(Finish(),
              (std::vector<Text>{
                  Ascii("DIALOG CREATE,Test,10,10,300,200,-"), Ascii("TEXT(Before;;;;;a;;),-"),
                  FromUtf8(change.rewritten) + U",-", Ascii("BUTTON(After;1;1;;;;)")}));
}

INSTANTIATE_TEST_SUITE_P(Fields, DialogEditorFieldChange, ::testing::ValuesIn(kFieldChanges));

// What the user sees of a control: where it is, whether it shows, and its text, state or
// value.
std::string Appearance(QWidget* control) {
    // A missing control gives a text of its own, so it shows up as a failed comparison and not as
    // a crash.
    if (control == nullptr) return "none";
    const QRect g = control->geometry();
    // Visibility is asked relative to the window, because the test does not show the form it
    // builds for comparison and isVisible() would be false for controls there.
    std::string out = std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
                      std::to_string(g.width()) + "x" + std::to_string(g.height()) +
                      (control->isVisibleTo(control->window()) ? " shown" : " hidden");
    // These checks are not exclusive. A check box is also a button, so it gets its state and then
    // its caption: state 1 "Tick". The numbers are Qt's check states: 0 unchecked, 1 partially
    // checked, 2 checked.
    if (auto* check = qobject_cast<QCheckBox*>(control))
        out += " state " + std::to_string(int(check->checkState()));
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        out += " \"" + button->text().toStdString() + "\"";
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        out += " \"" + edit->text().toStdString() + "\"";
    if (auto* label = qobject_cast<QLabel*>(control))
        out += " \"" + label->text().toStdString() + "\"";
    if (auto* bar = qobject_cast<QProgressBar*>(control))
        out += " at " + std::to_string(bar->value());
    // The title is followed by the buttons with their marks, so Pick with a|b and b chosen reads
    // "Pick" [ ]a [x]b. Both the set of buttons and the chosen one are compared this way.
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        out += " \"" + group->title().toStdString() + "\"";
        for (QRadioButton* radio : group->findChildren<QRadioButton*>())
            out += std::string(" [") + (radio->isChecked() ? "x" : " ") + "]" +
                   radio->text().toStdString();
    }
    return out;
}

// A field changed in the editor shows on the design copy at once, exactly as the run
// builds the element the editor then holds.
TEST_F(DialogEditorTest, TheDesignCopyShowsAChangeAsTheRunBuildsIt) {
    const struct {
        const char* element;
        // A pointer to member, so that the table can name a field before an editor is open; it is
        // applied to the current editor in the loop.
        QLineEdit* TDlgEditor::*field;
        const char* typed;
        // When null, the row relies on the comparison with the run alone, as for a text sized to
        // its contents.
        const char* seen;  // on the design copy
    } cases[] = {
        // The bar runs from 0 to 100.
        {"PROGRESS(P1;10;10;;;20)", &TDlgEditor::edValue, "150", "10,10 180x24 shown at 100"},
        {"PROGRESS(P1;10;10;;;20)", &TDlgEditor::edValue, "-3", "10,10 180x24 shown at 0"},
        {"TEXT(T1;10;10;;;Hi)", &TDlgEditor::edValue, "Hello", nullptr},
        {"TEXT(T1;10;10;120;40;Hi)", &TDlgEditor::edWidth, "", nullptr},  // sized to the text
        {"EDIT(E1;10;10)", &TDlgEditor::edValue, "typed", "10,10 180x18 shown \"typed\""},
        {"EDIT(E1;10;10)", &TDlgEditor::edTop, "40", "10,40 180x18 shown \"\""},
        {"BUTTON(B1;10;10;;;Go)", &TDlgEditor::edCaption, "Stop", "10,10 64x24 shown \"Stop\""},
        // An empty caption shows the name.
        {"BUTTON(B1;10;10;;;Go)", &TDlgEditor::edCaption, "", "10,10 64x24 shown \"B1\""},
        {"BUTTON(B1;10;10;;;Go)", &TDlgEditor::edWidth, "100", "10,10 100x24 shown \"Go\""},
        {"CHECK(C1;10;10;;;Tick)", &TDlgEditor::edValue, "2",
         "10,10 180x18 shown state 1 \"Tick\""},
        {"CHECK(C1;10;10;;;Tick;1)", &TDlgEditor::edValue, "x",
         "10,10 180x18 shown state 0 \"Tick\""},
        {"CHECK(C1;10;10;;;Tick)", &TDlgEditor::edCaption, "Tock", nullptr},
        // The buttons are the new values, not added to the old ones.
        {"RADIO(R1;10;10;;;Pick;a|b;b)", &TDlgEditor::edValues, "x|b|z", nullptr},
        {"RADIO(R1;10;10;;;Pick;a|b;b)", &TDlgEditor::edValue, "a", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " <- \"" + c.typed + "\"");
        Open({"DIALOG CREATE,Test,10,10,300,200,-", c.element});
        EditRow(0);
        QLineEdit* field = editor.get()->*c.field;
        // With nothing to type, the field is emptied by Backspace and the edit is ended by Return.
        if (*c.typed == 0) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            Type(field, QString::fromUtf8(c.typed));
        }
        const Text written = editor->ElementTexts()[0];
        // The name is parsed from the element as the editor now holds it, and that one text serves
        // both sides: it finds the control on the copy and is what the run builds below.
        const ElementModel model = ParseElement(written);
        const std::string onCopy = Appearance(Control(ToUtf8(model.name).c_str()));

        // Declared before the context and the form, so that it outlives them; the context's fail
        // callback reports into it.
        RecordedErrors errors;
        DialogBuildContext context;
        context.fail = errors.Sink();
        TDlgForm run(context);
        run.BuildElement(written);
        const Component* built = run.FindComponent(model.name);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(onCopy, Appearance(qobject_cast<QWidget*>(built->object.data())));
        if (c.seen != nullptr) {
            EXPECT_EQ(onCopy, c.seen);
        }
        // The handle has to follow the changed control. It starts 2 left of and above it and is 5
        // larger each way, so a button widened to 100 x 24 at 10, 10 has a handle of 105 x 29 at
        // 8, 8.
        EXPECT_EQ(Handle()->geometry(),
                  HandleBoundsOf(Control(ToUtf8(model.name).c_str())->geometry()));
    }
}

// RADIO buttons made anew from changed values select their element on the copy, as the
// old ones did, and do not act as buttons there.
TEST_F(DialogEditorTest, NewRadioButtonsSelectTheirElement) {
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "RADIO(R1;10;10;;;Pick;a|b),-",
          "TEXT(T1;150;10;;;x)"});
    EditRow(0);
    Type(editor->edValues, QStringLiteral("x|y|z"));
    // Selects the other element first, so that the click on the radio button has to change the
    // selection to be noticed.
    EditRow(1);
    ASSERT_EQ(editor->edElemName->text(), QStringLiteral("T1"));
    QRadioButton* z = nullptr;
    // Looked up after the change, because the buttons are made anew and pointers to the old ones
    // would not be valid.
    for (QRadioButton* button : Control("R1")->findChildren<QRadioButton*>())
        if (button->text() == QStringLiteral("z")) z = button;
    ASSERT_NE(z, nullptr);
    // The button sits inside the group box, so its centre has to be mapped to the copy's
    // coordinates before the window can be clicked there.
    QTest::mouseClick(Copy()->windowHandle(), Qt::LeftButton, {},
                      z->mapTo(Copy(), z->rect().center()));
    EXPECT_EQ(editor->edElemName->text(), QStringLiteral("R1"));
    // A radio button that handled the click itself would now be checked.
    EXPECT_FALSE(z->isChecked());
}

// Ctrl+R rebuilds the copy from any field of the editor, taking the field being typed in.
TEST_F(DialogEditorTest, RefreshWorksWhereverTheFocusIs) {
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "TEXT(T1;10;10;;;Hi)"});
    EditRow(0);
    for (QWidget* focus : std::initializer_list<QWidget*>{editor->edValue, editor->edTop,
                                                          editor->btnOK, editor->PageControl}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        // A QPointer turns null when its object is destroyed, which proves the rebuild. Comparing
        // addresses could fail, since the new form may get the old one's memory.
        const QPointer<TDlgForm> before = Copy();
        // Done again in every pass, because setFocus gives a widget the keyboard only in the
        // active window and the copy has just been rebuilt.
        QApplication::setActiveWindow(editor.get());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_R, Qt::ControlModifier);
        EXPECT_TRUE(before.isNull());  // the copy was built anew
        ASSERT_NE(Control("T1"), nullptr);
    }
    QApplication::setActiveWindow(editor.get());
    editor->edValue->setFocus();
    // No Return follows, so the "!" is still pending when Ctrl+R arrives. The refresh has to take
    // it into the element before it builds the copy.
    QTest::keyClicks(editor->edValue, QStringLiteral("!"));
    QTest::keyClick(editor->edValue, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(editor->ElementTexts()[0], U"TEXT(T1;10;10;;;Hi!)");
    EXPECT_EQ(qobject_cast<QLabel*>(Control("T1"))->text(), QStringLiteral("Hi!"));
}

TEST_F(DialogEditorTest, ANonNumberIsReportedAndLeavesTheFieldAsTheElementHasIt) {
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "BUTTON(B1;10;10)"});
    EditRow(0);
    Type(editor->edLeft, QStringLiteral("x"));
    EXPECT_EQ(messages, std::vector<std::string>{"Dialog Editor: x is not a valid number"});
    EXPECT_EQ(editor->edLeft->text(), QStringLiteral("10"));
    // A number outside the range is handled differently from a non-number: the field goes back to
    // 10 in the same way, but no message is added and the count stays at 1.
    Type(editor->edLeft, QStringLiteral("3000"));
    EXPECT_EQ(editor->edLeft->text(), QStringLiteral("10"));
    EXPECT_EQ(messages.size(), 1u);
    // A $ marks hexadecimal, so $20 places the control at 32, while the element keeps the spelling
    // that was typed.
    Type(editor->edLeft, QStringLiteral("$20"));
    EXPECT_EQ(Control("B1")->x(), 32);
    EXPECT_EQ(editor->ElementTexts()[0], U"BUTTON(B1;10;$20)");

    // The dialog's own fields: centring, the copy's size, and a refused number.
    editor->PageControl->setCurrentIndex(0);
    Type(editor->edDlgWidth, QStringLiteral("320"));
    EXPECT_EQ(Copy()->width(), 320);
    Type(editor->edDlgHeight, QStringLiteral("abc"));
    EXPECT_EQ(messages.back(), "Dialog Editor: abc is not a valid number");
    EXPECT_EQ(editor->edDlgHeight->text(), QStringLiteral("200"));
    // A negative top is taken as -1, which means centred. The header written at the end therefore
    // has -1 there and still keeps its left of 10.
    Type(editor->edDlgTop, QStringLiteral("-5"));
    EXPECT_EQ(editor->edDlgTop->text(), QStringLiteral("-1"));
    EXPECT_TRUE(editor->Centred());
    Type(editor->edDlgTitle, QStringLiteral("Renamed"));
    EXPECT_EQ(Copy()->windowTitle(), QStringLiteral("Renamed"));
    EXPECT_EQ(Finish(),
              EditorLines({"DIALOG CREATE,Renamed,-1,10,320,200,-", "BUTTON(B1;10;$20)"}));
}

TEST_F(DialogEditorTest, TheElementPageShowsTheTypesFieldsAndStyleChoices) {
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "STYLE(S1;Arial;10;BRC;RED;WHITE),-",
          "COMBO(CB1;10;10;;;text;SORTED),-", "POPUP(a|b)"});
    EditRow(1);
    EXPECT_EQ(editor->edElemType->text(), QStringLiteral("COMBO"));
    EXPECT_EQ(editor->edElemName->text(), QStringLiteral("CB1"));
    EXPECT_FALSE(editor->edCaption->isEnabled());
    EXPECT_FALSE(editor->edValues->isEnabled());
    EXPECT_EQ(editor->edValue->text(), QStringLiteral("text"));
    EXPECT_EQ(editor->edStyles->text(), QStringLiteral("SORTED"));
    // The offered styles are the type's own words followed by the names of the description's STYLE
    // elements, here S1. SORTED is listed although the element already has it.
    QStringList offered;
    for (int i = 0; i < editor->cbStyles->count(); ++i)
        offered << editor->cbStyles->itemText(i);
    EXPECT_EQ(offered, (QStringList{"SORTED", "CLICK", "EXIT", "LIST", "S1"}));
    // Choosing a style appends it.
    editor->cbStyles->activated(4);
    EXPECT_EQ(editor->ElementTexts()[1], U"COMBO(CB1;10;10;;;text;SORTED;S1)");
    EXPECT_TRUE(Handle()->isVisible());

    // A STYLE element has no control on the copy, so the handle shown for the combo box has to go
    // away.
    EditRow(0);
    EXPECT_FALSE(Handle()->isVisible());
    EXPECT_TRUE(editor->cbFontBold->isChecked());
    EXPECT_FALSE(editor->cbFontItalic->isChecked());
    EXPECT_TRUE(editor->rbCenter->isChecked());  // the last alignment letter counts
    EXPECT_FALSE(editor->rbRight->isChecked());
    EXPECT_EQ(editor->cbBackColor->currentText(), QStringLiteral("RED"));
    editor->cbFontItalic->click();
    EXPECT_EQ(editor->ElementTexts()[0], U"STYLE(S1;Arial;10;BIC;RED;WHITE)");

    // A popup menu selects no control and shows no handles.
    EditRow(2);
    EXPECT_EQ(editor->SelectedControl(), nullptr);
    EXPECT_FALSE(Handle()->isVisible());
    // The help topic is "de_" followed by the type of the element on the page.
    editor->btnHelp->click();
    EXPECT_EQ(helpTopics, std::vector<std::string>{"de_POPUP"});
}

TEST_F(DialogEditorTest, DeleteMoveAndTheirBeeps) {
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "BUTTON(B1),-", "TEXT(T1),-", "EDIT(E1)"});
    // With no row selected, deleting, editing and moving must each beep and do nothing else, which
    // accounts for the three beeps.
    editor->lbElements->setCurrentRow(-1);
    editor->DeleteItem();
    editor->EditItem();
    editor->MoveUp();
    EXPECT_EQ(beeps, 3);
    editor->lbElements->setCurrentRow(0);
    editor->MoveUp();
    EXPECT_EQ(beeps, 4);
    // The selection travels with the moved element, so BUTTON(B1) is still the current one in row
    // 1.
    editor->MoveDown();
    EXPECT_EQ(editor->ElementTexts(), EditorLines({"TEXT(T1)", "BUTTON(B1)", "EDIT(E1)"}));
    EXPECT_EQ(editor->lbElements->currentRow(), 1);
    editor->lbElements->setCurrentRow(2);
    editor->MoveDown();
    EXPECT_EQ(beeps, 5);

    answer = 7;  // No: the element stays
    editor->DeleteItem();
    EXPECT_EQ(messages.back(), "Dialog Editor: Delete dialog element EDIT(E1)");
    EXPECT_EQ(editor->ElementTexts().size(), 3u);
    answer = 6;
    // Deleting the last of three rows leaves the selection on the new last row, 1, so a further
    // command has an element to work on.
    editor->DeleteItem();
    EXPECT_EQ(editor->ElementTexts(), EditorLines({"TEXT(T1)", "BUTTON(B1)"}));
    EXPECT_EQ(Copy()->FindComponent(U"E1"), nullptr);  // rebuilt without it
    EXPECT_EQ(editor->lbElements->currentRow(), 1);
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(Finish(),
              EditorLines({"DIALOG CREATE,Test,10,10,300,200,-", "TEXT(T1),-", "BUTTON(B1)"}));

    // Removing the sole element must also remove the header's continuation "-", or the description
    // would announce a line that does not follow.
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "BUTTON(B1)"});
    editor->lbElements->setCurrentRow(0);
    editor->DeleteItem();
    EXPECT_EQ(Finish(), EditorLines({"DIALOG CREATE,Test,10,10,300,200"}));
}

TEST_F(DialogEditorTest, AddedElementsGoWhereTheirTypeBelongs) {
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "STYLE(S1),-", "BUTTON(B1)"});
    // A type is chosen in the add dialog as a user would do it, and without a name the proposed
    // one is kept. The list's page is brought up first because the previous addition ended on the
    // element page.
    const auto add = [this](const char* type, const char* name = nullptr) {
        editor->driveAddDialog = [type, name](TAddEleDlg& dialog) {
            dialog.ChooseType(dialog.cbElemType->findText(QString::fromLatin1(type)));
            if (name != nullptr) dialog.edElemName->setText(QString::fromLatin1(name));
            dialog.accept();
            return dialog.result() == QDialog::Accepted;
        };
        editor->PageControl->setCurrentIndex(0);
        editor->AddItem();
    };
    // The order of adding differs from the order expected. The new STYLE goes to the front,
    // DLGTYPE lands after the styles and before the controls, and BUTTON and TEXT go to the end.
    // Unnamed ones become STYLE2 and BUTTON1, while DLGTYPE takes no name.
    add("DLGTYPE");
    add("STYLE");
    add("BUTTON");
    add("TEXT", "Caption");
    EXPECT_EQ(editor->ElementTexts(),
              EditorLines({"STYLE(STYLE2)", "STYLE(S1)", "DLGTYPE()", "BUTTON(B1)",
                           "BUTTON(BUTTON1;10;10)", "TEXT(Caption;10;10;;;Text)"}));
    // The new element is built at once, shows on the design copy, and is shown for editing.
    ASSERT_NE(Control("Caption"), nullptr);
    EXPECT_TRUE(Control("Caption")->isVisible());
    ASSERT_NE(Control("BUTTON1"), nullptr);
    EXPECT_TRUE(Control("BUTTON1")->isVisible());
    EXPECT_EQ(editor->PageControl->currentIndex(), 1);
    EXPECT_EQ(editor->edElemName->text(), QStringLiteral("Caption"));
    EXPECT_TRUE(Handle()->isVisible());
}

TEST_F(DialogEditorTest, OkAndCancelOnTheElementPageOnlyGoBackAndCancelAsksWhenChanged) {
    Open({"DIALOG CREATE,Test,10,10,300,200,-", "BUTTON(B1;10;10)"});
    EditRow(0);
    // On the element page OK returns to the list and leaves the editor open; it takes a second OK
    // there to close it.
    editor->done(QDialog::Accepted);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->PageControl->currentIndex(), 0);
    EditRow(0);
    Type(editor->edCaption, QStringLiteral("Go"));
    // Back to the list by hand, because Cancel on the element page would just change the page and
    // never reach the question.
    editor->PageControl->setCurrentIndex(0);
    answer = 7;
    editor->done(QDialog::Rejected);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(messages.back(),
              "Dialog Editor: Dialog has changed. Are you sure you want to cancel?");
    // With Yes the editor closes and its result is Rejected, which tells the caller to discard the
    // changes.
    answer = 6;
    editor->done(QDialog::Rejected);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
}

}  // namespace
