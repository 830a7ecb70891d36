// SPDX-License-Identifier: MIT
// Guards dialogeditor/add_element_dialog.cpp, dialogeditor/dialog_wizard.cpp and
// dialogeditor/wizard_code.cpp: proposed names and their checks, the wizard's pages and
// questions, and the generated script.
#include <QComboBox>
#include <QPushButton>

#include "dialogeditor/add_element_dialog.h"
#include "dialogeditor/dialog_wizard.h"
#include "dialogeditor/wizard_code.h"
#include "tests/gui/dialog_editor_fixture.h"

namespace {

// The tests follow a new dialog from single elements to a finished script. The first group opens
// an editor on given lines, picks an element type and checks the proposed name, the messages and
// the description that OK produces. The second clicks through the wizard, with callbacks in place
// of the editor and the message boxes and a line buffer shared by both sides. The last compares
// generated script text line by line.
class AddElementTest : public DialogEditorTest {
  protected:
    std::unique_ptr<TAddEleDlg> Dialog() {
        return std::make_unique<TAddEleDlg>(*Copy(), editor.get(), Hooks().showMessage);
    }
    // Looks the type up by its text, so the tests do not depend on the order of the list; an
    // unknown type gives -1.
    static int IndexOf(TAddEleDlg& dialog, const char* type) {
        return dialog.cbElemType->findText(QString::fromLatin1(type));
    }
};

TEST_F(AddElementTest, ProposedNamesAreFree) {
    // BUTTON1 and button3 leave a gap, and BUTTON2 fills it. For styles the existing ones count
    // whatever they are called: after S1 and S2 the proposal is STYLE3, though STYLE1 is unused.
    Open({"DIALOG CREATE,Add,10,10,240,160,-", "BUTTON(BUTTON1),-", "BUTTON(button3),-",
          "STYLE(S1),-", "STYLE(S2)"});
    auto dialog = Dialog();
    EXPECT_EQ(dialog->cbElemType->count(), 14);
    EXPECT_EQ(dialog->cbElemType->currentIndex(), -1);
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    const std::pair<const char*, const char*> proposals[] = {
        {"BUTTON", "BUTTON2"}, {"STYLE", "STYLE3"}, {"STATUS", "STATUS"},
        {"TEXT", "TEXT1"},     {"DLGTYPE", ""},     {"POPUP", ""}};
    for (const auto& [type, name] : proposals) {
        // The same dialog goes through all the types, so each choice has to replace the name
        // proposed before it.
        dialog->ChooseType(IndexOf(*dialog, type));
        EXPECT_EQ(dialog->edElemName->text().toStdString(), name) << type;
        // DLGTYPE and POPUP carry no name: their field is empty and locked, yet OK is available.
        EXPECT_EQ(dialog->edElemName->isEnabled(), *name != '\0') << type;
        EXPECT_TRUE(dialog->btnOK->isEnabled()) << type;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(AddElementTest, NamesAreCheckedAndTheDescriptionsStartAsDesigned) {
    Open({"DIALOG CREATE,Add,10,10,240,160,-", "BUTTON(BUTTON1)"});
    // A leading digit and a space are invalid. button1 clashes with BUTTON1 because case is
    // ignored, and FileDlg counts as taken although the opened script has no such element.
    const std::pair<const char*, const char*> refused[] = {
        {"2ND", "Add Dialog Element: Invalid character(s) in name"},
        {"MY NAME", "Add Dialog Element: Invalid character(s) in name"},
        {"button1", "Add Dialog Element: Name is not unique"},
        {"FileDlg", "Add Dialog Element: Name is not unique"}};
    for (const auto& [name, message] : refused) {
        auto dialog = Dialog();
        dialog->ChooseType(IndexOf(*dialog, "BUTTON"));
        dialog->edElemName->setText(QString::fromLatin1(name));
        dialog->btnOK->click();
        // A QDialog's result is Rejected before it is ever closed, so this shows only that OK did
        // not accept; the message below proves the refusal.
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << name;
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), message);
    }
    messages.clear();
    // Placed elements start at 10;10 with the remaining fields left off. TEXT also gets a caption,
    // and the empty fields before it keep it in its position.
    const std::pair<const char*, const char*> started[] = {
        {"BITMAP", "BITMAP(BITMAP1;10;10)"},
        {"BUTTON", "BUTTON(BUTTON2;10;10)"},
        {"CHECK", "CHECK(CHECK1;10;10)"},
        {"COMBO", "COMBO(COMBO1;10;10)"},
        {"DLGTYPE", "DLGTYPE()"},
        {"EDIT", "EDIT(EDIT1;10;10)"},
        {"LIST", "LIST(LIST1;10;10)"},
        {"POPUP", "POPUP(Item 1|Item 2 ...)"},
        {"PROGRESS", "PROGRESS(PROGRESS1;10;10)"},
        {"RADIO", "RADIO(RADIO1;10;10)"},
        {"STATUS", "STATUS(STATUS)"},
        {"STYLE", "STYLE(STYLE1)"},
        {"TASKICON", "TASKICON(TASKICON1)"},
        {"TEXT", "TEXT(TEXT1;10;10;;;Text)"}};
    for (const auto& [type, description] : started) {
        auto dialog = Dialog();
        dialog->ChooseType(IndexOf(*dialog, type));
        dialog->btnOK->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << type;
        EXPECT_EQ(ToUtf8(dialog->Description()), description);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(AddElementTest, OnlyOnePopupMenu) {
    Open({"DIALOG CREATE,Add,10,10,240,160,-", "POPUP(a|b)"});
    auto dialog = Dialog();
    dialog->ChooseType(IndexOf(*dialog, "POPUP"));
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    // The message comes as soon as the type is chosen, before OK is pressed.
    EXPECT_EQ(messages,
              std::vector<std::string>{"Add Dialog Element: Popup menu has already been defined"});
    // Clicking a disabled button does nothing in Qt, so the dialog stays open and another type can
    // still be chosen.
    dialog->btnOK->click();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    dialog->ChooseType(IndexOf(*dialog, "EDIT"));
    EXPECT_TRUE(dialog->btnOK->isEnabled());
}

// The wizard works on the fixture's buffer, and its message callback writes to messages and
// returns answer, so a wizard must not outlive the test that made it.
class WizardTest : public ::testing::Test {
  protected:
    // runEditor stands in for the dialog editor: it may add lines to buffer, and returns true for
    // an accepted design, false for a cancelled one. The wizard is shown because tests check its
    // visibility.
    std::unique_ptr<TDlgWizForm> Wizard(std::function<bool()> runEditor) {
        auto wizard =
            std::make_unique<TDlgWizForm>(nullptr, buffer, std::move(runEditor),
                                          [this](const QString&, const QString& text, int) {
                                              messages.push_back(text.toStdString());
                                              return answer;
                                          });
        wizard->show();
        return wizard;
    }
    std::vector<Text> buffer;
    std::vector<std::string> messages;
    // The reply to each message: 6 lets the wizard quit, 7 keeps it open.
    int answer = 6;
};

TEST_F(WizardTest, PagesRefuseToLeaveWithoutATitleOrADesign) {
    bool designed = false;
    auto wizard = Wizard([&] {
        if (designed) buffer.push_back(Ascii("BUTTON(OK)"));
        return designed;
    });
    EXPECT_EQ(wizard->Page(), 1);
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    wizard->btnNext->click();
    EXPECT_EQ(wizard->Page(), 2);
    wizard->btnNext->click();
    // Without a title page 2 holds the user in both directions, hence the same message twice.
    wizard->btnBack->click();
    EXPECT_EQ(wizard->Page(), 2);
    EXPECT_EQ(messages, std::vector<std::string>(2, "You have not entered a title"));
    wizard->edAppName->setText(QStringLiteral("App"));
    wizard->btnNext->click();
    EXPECT_EQ(wizard->Page(), 3);
    // Moving on to page 3 writes the opening DIALOG CREATE line, with the title, into the shared
    // buffer.
    EXPECT_EQ(buffer, EditorLines({"DIALOG CREATE,App,-1,0,240,160"}));
    wizard->btnNext->click();
    EXPECT_EQ(messages.back(), "You have not designed a dialog");
    wizard->btnRunEditor->click();  // the editor was cancelled
    EXPECT_EQ(wizard->Page(), 3);
    designed = true;
    wizard->btnRunEditor->click();
    // An accepted design moves the wizard on by itself, without a click on Next.
    EXPECT_EQ(wizard->Page(), 4);
    EXPECT_FALSE(wizard->btnNext->isEnabled());
    EXPECT_EQ(wizard->btnCancel->text(), QStringLiteral("Finish"));
    // Back to page 2 and forward again starts the design over.
    wizard->btnBack->click();
    wizard->btnBack->click();
    EXPECT_EQ(wizard->Page(), 2);
    wizard->btnNext->click();
    // Only the opening line is left. The button added by the editor is dropped, so going back to
    // page 2 costs the user the design.
    EXPECT_EQ(buffer.size(), 1u);
}

TEST_F(WizardTest, CancelAsksAndNoKeepsTheWizard) {
    auto wizard = Wizard([] { return false; });
    wizard->btnNext->click();
    // With this reply Cancel must leave both the window and the current page as they were.
    answer = 7;
    wizard->btnCancel->click();
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->Page(), 2);
    EXPECT_EQ(messages, std::vector<std::string>{"Are you sure you want to quit?"});
    answer = 6;
    wizard->close();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
}

TEST(WizardCode, OneHandlerPerEventAndTheButtonsOfOkAndCancel) {
    // okbutton is recognised as the OK button whatever its case, while its label keeps the given
    // spelling. OK and Cancel end in "goto close", other events return to the loop, and a CLOSE
    // handler is added although it is not in the event list.
    const std::vector<Text> script = GenerateWizardScript(
        U"Mine",
        EditorLines({"DIALOG CREATE,Mine,-1,0,240,160,-", "BUTTON(ok),-", "LIST(L1;;;;;CLICK)"}),
        EditorLines({"okbutton", "L1CLICK", "CANCELBUTTON"}));
    EXPECT_EQ(script,
              EditorLines({
                  "title Mine",
                  "DIALOG CREATE,Mine,-1,0,240,160,-",
                  "  BUTTON(ok),-",
                  "  LIST(L1;;;;;CLICK)",
                  ":evloop",
                  "  wait event",
                  "  goto @event()",
                  ":okbutton",
                  "  info Replace this line with code to be executed when OK is pressed",
                  "  rem if you want the script to continue to execute afterwards",
                  "  rem you should replace \"goto close\" with \"goto evloop\"",
                  "  goto close",
                  ":L1CLICK",
                  "  info Replace this line with code to process the L1CLICK event",
                  "  goto evloop",
                  ":CANCELBUTTON",
                  "  rem default action for the Cancel button is the same as for Close",
                  "  goto close",
                  ":CLOSE",
                  "  info Replace this line with code to be executed before the dialog closes",
                  "  exit",
              }));
    // Only OK and Cancel: no "goto evloop" line but inside line 6's text.
    const std::vector<Text> plain =
        GenerateWizardScript(U"Two", EditorLines({"DIALOG CREATE,Two,-1,0,240,160"}),
                             EditorLines({"OKBUTTON", "CANCELBUTTON"}));
    // Whole lines are compared, because the remark in the OK handler also contains the words "goto
    // evloop" and a text search would hit it.
    for (const Text& line : plain)
        EXPECT_EQ(line == U"  goto evloop", false);
}

}  // namespace
