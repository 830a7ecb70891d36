// SPDX-License-Identifier: MIT
// Guards the string-list interface of engine/string_list.h as dialogs/dialog_runtime.cpp
// implements it for list and combo boxes: finding a box, items, sorted adding, the cursor
// as the visible selection, and the dropped files.
#include "dialog_fixture.h"
#include "engine/string_list.h"

namespace {

// These tests work on the list and combo boxes of one dialog through the interface the engine
// uses. FindList turns an element name into a string list object, changes made through that object
// act on the real control, and the result is read back both from the object and through @DLGTEXT
// in the paused script. The boxes differ in kind, sorting and editable text, so the same
// operations can be compared between them.
class DialogListsTest : public DialogTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(Create("DIALOG CREATE,Lists,10,10,400,300,LIST(Files;10;10;150;100),"
                         "LIST(Sorted;10;200;150;100;SORTED),COMBO(Pick;150;10;;;typed),"
                         "COMBO(Fixed;180;10;;;;LIST;SORTED),EDIT(E1;210;10)"),
                  30);
        // Held as the interface type, so the tests reach the boxes only through what the engine
        // itself can call. The pointer is not owned and is still used after the dialog is gone.
        lists = &Runtime();
    }
    DialogRuntime* lists = nullptr;
};

TEST_F(DialogListsTest, OnlyListAndComboBoxesOfTheShowingDialogAreFound) {
    // Names match without regard to case: the boxes were created as Files and Pick.
    EXPECT_NE(lists->FindList(U"files"), nullptr);
    EXPECT_NE(lists->FindList(U"PICK"), nullptr);
    EXPECT_EQ(lists->FindList(U"Pick")->ListKind(), StringList::Kind::ComboBox);
    EXPECT_EQ(lists->FindList(U"Files")->ListKind(), StringList::Kind::ListBox);
    // E1 exists but is an edit box, so it is treated like an unknown name.
    EXPECT_EQ(lists->FindList(U"E1"), nullptr);
    EXPECT_EQ(lists->FindList(U"Nothing"), nullptr);
    // A number is not taken as a position among the elements.
    EXPECT_EQ(lists->FindList(U"1"), nullptr);
    engine.PrepareRun(U"");
    // Ending the run removes the dialog, and the lookup must then give null instead of a box that
    // no longer exists.
    EXPECT_EQ(lists->FindList(U"Files"), nullptr);
}

TEST_F(DialogListsTest, ItemsCursorAndTheVisibleSelection) {
    auto files = lists->FindList(U"Files");
    files->Add(U"b");
    files->Add(U"a");
    EXPECT_EQ(files->Items(), (std::vector<Text>{U"b", U"a"}));
    EXPECT_EQ(files->Cursor(), -1);
    files->SetCursor(1);
    EXPECT_EQ(files->Cursor(), 1);
    EXPECT_EQ(Eval("@DLGTEXT(Files)"), "a");  // the cursor is the visible selection
    EXPECT_TRUE(files->Insert(0, U"first"));
    // Inserting at the item count appends: there are three items by now, so 3 is the last valid
    // position and 9 is refused.
    EXPECT_TRUE(files->Insert(3, U"last"));
    EXPECT_FALSE(files->Insert(9, U"x"));
    EXPECT_TRUE(files->Replace(1, U"B"));
    // Replace needs an existing item. With four items the highest index is 3, although Insert
    // would accept 4.
    EXPECT_FALSE(files->Replace(4, U"x"));
    EXPECT_EQ(files->Items(), (std::vector<Text>{U"first", U"B", U"a", U"last"}));
    EXPECT_EQ(files->Item(3), U"last");
    // Reading past the end gives an empty text, so Item alone cannot tell a missing item from an
    // empty one.
    EXPECT_EQ(files->Item(4), U"");
    EXPECT_TRUE(files->Remove(0));
    EXPECT_FALSE(files->Remove(-1));
    EXPECT_EQ(files->Count(), 3);
    // The selection set on "a" earlier is gone after these changes; callers must set the cursor
    // again.
    EXPECT_EQ(files->Cursor(), -1);
    files->SetCursor(7);
    // An index past the end is not clamped to the last item.
    EXPECT_EQ(files->Cursor(), -1);
    files->ReplaceAll({U"x", U"y"});
    EXPECT_EQ(files->Items(), (std::vector<Text>{U"x", U"y"}));
    files->Clear();
    EXPECT_EQ(files->Count(), 0);
}

TEST_F(DialogListsTest, SortedBoxesKeepOrderWithoutRegardToCase) {
    for (const char* name : {"Sorted", "Fixed"}) {
        auto box = lists->FindList(FromUtf8(name));
        EXPECT_TRUE(box->Sorted());
        for (const char32_t* item : {U"pear", U"Apple", U"banana", U"apple"})
            box->Add(item);
        const std::vector<Text> items = box->Items();
        ASSERT_EQ(items.size(), 4u) << name;
        // Apple and apple are equal to the sort, so the test leaves open which of them comes
        // first.
        EXPECT_EQ(EqualsIgnoringAsciiCase(items[0], U"apple"), true) << name;
        EXPECT_EQ(EqualsIgnoringAsciiCase(items[1], U"apple"), true) << name;
        EXPECT_EQ(items[2], U"banana") << name;
        EXPECT_EQ(items[3], U"pear") << name;
        EXPECT_EQ(box->Cursor(), -1) << name;
        // Replacing the whole content sorts as well: z, m, a comes back as a, m, z.
        box->ReplaceAll({U"z", U"m", U"a"});
        EXPECT_EQ(box->Items(), (std::vector<Text>{U"a", U"m", U"z"})) << name;
    }
}

// AddAll fills a box in one insertion; the result is that of one Add after another, for
// sorted and unsorted boxes, empty or not, and a combo box keeps its edit text.
TEST_F(DialogListsTest, AddingAllAtOnceEqualsAddingOneByOne) {
    // Holds pairs that differ only in case, Apple and apple, pear and Pear, so the order among
    // equal items must also agree between the two ways of adding.
    const std::vector<Text> batch = {U"pear", U"Apple", U"banana", U"apple", U"Pear", U"fig"};
    for (const char* name : {"Files", "Sorted", "Pick", "Fixed"}) {
        auto box = lists->FindList(FromUtf8(name));
        // The filled round makes the batch merge with existing items, among them APPLE, equal to
        // two batch items when case is ignored.
        for (const bool startFilled : {false, true}) {
            box->Clear();
            if (startFilled)
                for (const char32_t* item : {U"cherry", U"APPLE"})
                    box->Add(item);
            // Passes a copy, since the same batch is added again one by one below.
            box->AddAll(std::vector<Text>(batch));
            const std::vector<Text> atOnce = box->Items();
            box->Clear();
            if (startFilled)
                for (const char32_t* item : {U"cherry", U"APPLE"})
                    box->Add(item);
            for (const Text& item : batch)
                box->Add(item);
            EXPECT_EQ(atOnce, box->Items()) << name << (startFilled ? " filled" : " empty");
            EXPECT_EQ(box->Cursor(), -1) << name;
        }
    }
    // The text has survived every Clear and AddAll of the loop.
    EXPECT_EQ(Eval("@DLGTEXT(Pick)"), "typed");
}

TEST_F(DialogListsTest, AComboBoxKeepsItsEditTextThroughItemChanges) {
    auto pick = lists->FindList(U"Pick");
    pick->Add(U"one");
    pick->Add(U"two");
    EXPECT_EQ(Eval("@DLGTEXT(Pick)"), "typed");
    EXPECT_EQ(pick->Cursor(), -1);
    // Selecting an item does overwrite the edit text, unlike adding one.
    pick->SetCursor(1);
    EXPECT_EQ(Eval("@DLGTEXT(Pick)"), "two");
    pick->Clear();
    EXPECT_EQ(pick->Count(), 0);
    // Clear removes the items only, so the text may name an item that no longer exists.
    EXPECT_EQ(Eval("@DLGTEXT(Pick)"), "two");
    // DIALOG CLEAR empties the text and keeps the items.
    pick->Add(U"three");
    ASSERT_EQ(Then("DIALOG CLEAR,Pick"), 30);
    EXPECT_EQ(Eval("[@DLGTEXT(Pick)]"), "[]");
    EXPECT_EQ(pick->Count(), 1);
}

TEST_F(DialogListsTest, DroppedFilesAreTakenOnce) {
    EXPECT_FALSE(lists->TakeDroppedFiles().has_value());
    // Puts the files straight into the session, so taking them is tested without any drag event.
    Runtime().Session().droppedFiles = std::vector<Text>{U"/tmp/a", U"/tmp/b"};
    EXPECT_EQ(lists->TakeDroppedFiles(), (std::vector<Text>{U"/tmp/a", U"/tmp/b"}));
    EXPECT_FALSE(lists->TakeDroppedFiles().has_value());
}

}  // namespace
