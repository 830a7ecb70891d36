// SPDX-License-Identifier: MIT
// Guards dialogs/build_context.cpp and the form's use of its context: a design copy built
// while a run is paused keeps its errors, its events and its closing to itself.
#include <QCloseEvent>
#include <QPushButton>

#include "dialog_fixture.h"
#include "dialogs/build_context.h"
#include "dialogs/dialog_description.h"
#include "dialogs/dlg_form.h"

namespace {

class DesignCopyTest : public DialogTest {
  protected:
    // A run paused by a single step after its DIALOG CREATE line, its dialog showing.
    void PauseAfterCreate() {
        lines = ScriptLines({"DIALOG CREATE,Run,10,10,200,100,BUTTON(OK)", "%A = resumed"});
        engine.PrepareRun(U"");
        engine.SetSingleStep(true);
        engine.RunScript(lines);
        ASSERT_TRUE(Runtime().Showing());
        ASSERT_FALSE(engine.Finished());
        ASSERT_EQ(engine.LastError().code, 0);
        engine.SetPendingEvent(U"OKBUTTON");  // an event the script has not taken yet
    }

    std::vector<Text> lines;
};

TEST_F(DesignCopyTest, ErrorsOfADesignCopyStayInItsOwnSink) {
    PauseAfterCreate();
    const DialogModel description = ParseDialog(ScriptLines({
        "DIALOG CREATE,Design,-1,0,240,160,-",
        "ICON(X),-",                      // 14: no such type
        "BUTTON(1x),-",                   // 23: not a name
        "EDIT(E1;40;10;;;;CLICK),-",      // 16: not an EDIT style
        "BUTTON(B1),-",                   //
        "TEXT(b1),-",                     // 21: the name is taken
        "TASKICON(T1;no_such_icon.ico)",  // 20: the icon does not load
    }));
    RecordedErrors errors;
    std::vector<Text> events;
    std::vector<int32_t> perElement;
    {
        TDlgForm copy(DesignDialogContext(errors, Text(), &events));
        copy.Place(description.Top(), description.Left(), description.Width(),
                   description.Height());
        for (const ElementModel& element : description.elements) {
            errors.Clear();
            copy.BuildElement(element);
            perElement.push_back(errors.LastCode());
        }
        copy.show();
        // The copy's close box is refused and raises nothing.
        QCloseEvent close;
        QCoreApplication::sendEvent(&copy, &close);
        EXPECT_FALSE(close.isAccepted());
        EXPECT_TRUE(copy.isVisible());
        EXPECT_EQ(copy.DesignEventList(), (std::vector<Text>{U"BUTTON", U"B1BUTTON", U"T1ICON"}));
    }
    EXPECT_EQ(perElement, (std::vector<int32_t>{14, 23, 16, 0, 21, 20}));
    // The event list outlives the copy, for the code generator.
    EXPECT_EQ(events, (std::vector<Text>{U"BUTTON", U"B1BUTTON", U"T1ICON"}));

    // The paused run saw none of it and goes on as if nothing happened.
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(engine.PendingEvent(), U"OKBUTTON");
    EXPECT_TRUE(Runtime().Showing());
    engine.SetSingleStep(false);
    engine.RunScript(lines);
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(engine.Slot(10), U"resumed");
}

TEST_F(DesignCopyTest, TheScriptsDialogStillReportsThroughTheEngine) {
    // The same bad element in the script's own dialog is the run's error, as it always was.
    EXPECT_EQ(Run({"DIALOG CREATE,Run,10,10,200,100,BUTTON(B1),TEXT(b1)", "%A = not reached"}), 21);
    EXPECT_FALSE(Runtime().Showing());
    EXPECT_EQ(engine.Slot(10), U"");
}

}  // namespace
