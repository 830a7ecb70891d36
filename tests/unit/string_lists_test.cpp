// SPDX-License-Identifier: MIT
// Guards functions/string_lists.cpp and functions/file_commands.cpp where a script test
// cannot reach: the dialog lists behind the DialogRuntime seam, dropped files, the
// registry listings, links that loop, huge files, and effects that outlive an error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "platform/registry_store.h"
#include "tests/unit/recording_host.h"
#include "tests/unit/test_files.h"
#include "tests/unit/test_libraries.h"

namespace {

// A list box as a dialog runtime would show it: removing an item or clearing the box
// drops the selection, as a real control does.
class FakeListBox : public StringList {
  public:
    // Answers ListBox and not sorted, so the list commands treat this box as a dialog control that
    // keeps items in the order they were added.
    Kind ListKind() const override { return Kind::ListBox; }
    bool Sorted() const override { return false; }
    int Count() const override { return int(items.size()); }
    Text Item(int index) const override { return items.at(size_t(index)); }
    int Cursor() const override { return selection; }
    // Out-of-range indexes, negative ones included, all collapse to -1, which stands for no
    // selection.
    void SetCursor(int index) override { selection = index >= 0 && index < Count() ? index : -1; }
    // Steps to the next item, and from the last one to no selection: with two items it goes -1, 0,
    // 1, -1. From -1 it lands on item 0, so a caller must not advance when NEXT found nothing.
    void Advance() override { SetCursor(selection + 1 < Count() ? selection + 1 : -1); }
    void Add(Text text) override { items.push_back(std::move(text)); }
    // Leaves the selection's number alone. An item inserted at the selected index therefore
    // becomes the selected one, and the old one moves down by one.
    bool Insert(int index, TextView text) override {
        items.insert(items.begin() + index, Text(text));
        return true;
    }
    bool Replace(int index, TextView text) override {
        items.at(size_t(index)) = text;
        return true;
    }
    // Drops the selection even when another item was removed, so a command that wants one
    // afterwards must set it again with SetCursor.
    bool Remove(int index) override {
        items.erase(items.begin() + index);
        selection = -1;
        return true;
    }
    void Clear() override {
        items.clear();
        selection = -1;
    }

    std::vector<Text> items;
    int selection = -1;
};

// The dialog's list as the runtime hands it out: a view of the one box for one command.
class FakeListView : public StringList {
  public:
    // Holds no state of its own. Items and selection live in the box, which must outlive the view,
    // and that is how a selection survives from one command to the next.
    explicit FakeListView(FakeListBox& box) : box_(box) {}
    Kind ListKind() const override { return box_.ListKind(); }
    bool Sorted() const override { return box_.Sorted(); }
    int Count() const override { return box_.Count(); }
    Text Item(int index) const override { return box_.Item(index); }
    int Cursor() const override { return box_.Cursor(); }
    void SetCursor(int index) override { box_.SetCursor(index); }
    void Advance() override { box_.Advance(); }
    void Add(Text text) override { box_.Add(std::move(text)); }
    bool Insert(int index, TextView text) override { return box_.Insert(index, text); }
    bool Replace(int index, TextView text) override { return box_.Replace(index, text); }
    bool Remove(int index) override { return box_.Remove(index); }
    void Clear() override { box_.Clear(); }

  private:
    FakeListBox& box_;
};

// Stands in for a dialog with one list, "Files". Tests fill files and dropped directly before a
// run and read files back after it. The other calls do nothing or report success.
class FakeDialog : public DialogRuntime {
  public:
    bool Showing() override { return showing; }
    void Close() override { showing = false; }
    bool SetControlValue(TextView, TextView) override { return true; }
    void RestoreCursor() override {}
    void ClearOnTop() override {}
    // Gives a new view on each call, owned by the caller. Any name but "Files", in whatever case,
    // yields null, which the script sees as error 4.
    std::unique_ptr<StringList> FindList(TextView name) override {
        if (!EqualsIgnoringAsciiCase(name, U"Files")) return nullptr;
        return std::make_unique<FakeListView>(files);
    }
    // Hands the pending files over and leaves none behind, so a second call gives nullopt until a
    // test sets dropped again.
    std::optional<std::vector<Text>> TakeDroppedFiles() override {
        if (dropped.empty()) return std::nullopt;
        return std::exchange(dropped, {});
    }

    bool showing = true;
    FakeListBox files;
    std::vector<Text> dropped;
};

// Runs scripts on an engine with a recording host and, unless withDialog is false, the fake
// dialog. The members are built in the order they are declared, so host must stay before engine
// and engine before evaluator. The dialog's items carry over from one Run to the next within a
// test.
class ListScriptTest : public ::testing::Test {
  protected:
    ListScriptTest() : engine(host), evaluator(engine) { OpenTestLibraries(engine, evaluator); }

    // Runs the lines as one script; the dialog is attached after PrepareRun, which
    // would close it, and "showing" again for every run.
    void Run(const std::vector<std::string>& lines) {
        // Each run is compared on its own output, so a test that needs the lines of an earlier run
        // must copy them first.
        host.shown.clear();
        engine.SetDialogRuntime(nullptr);
        engine.PrepareRun(U"");
        dialog.showing = true;
        engine.SetDialogRuntime(withDialog ? &dialog : nullptr);
        std::vector<Text> script;
        for (const std::string& line : lines)
            script.push_back(FromUtf8(line));
        engine.RunScript(script);
        // The dialog is declared after the engine and so destroyed before it. Detaching it here
        // leaves the engine no pointer to a dialog that is gone.
        engine.SetDialogRuntime(nullptr);
    }

    RecordingHost host{U"/tmp/lists.gvc"};
    ScriptEngine engine;
    FunctionEvaluator evaluator;
    FakeDialog dialog;
    bool withDialog = true;
};

using Lines = std::vector<std::string>;

// NEXT returns the selected item and then advances, and the functions in a line are evaluated from
// left to right: "a" is followed by index 1, "b" by -1. The third line finds no item, so @OK() is
// empty and the index stays -1, where a further advance would have selected item 0.
TEST_F(ListScriptTest, AddAndNextWorkOnADialogListBox) {
    Run({"LIST Files,ADD,a", "LIST files,ADD,b", "LIST FILES,SEEK,0",
         "INFO @COUNT(Files) @NEXT(Files) @INDEX(Files)", "INFO @NEXT(Files) @INDEX(Files)",
         "INFO [@NEXT(Files)] [@OK()] @INDEX(Files)"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"2 a 1", "b -1", "[] [] -1"}));
    EXPECT_EQ(dialog.files.items, (std::vector<Text>{U"a", U"b"}));
    EXPECT_EQ(dialog.files.selection, -1);
}

// "RE" matches "red" regardless of case and stops there, though "green" contains it too. PUT
// replaces "red", and INSERT puts "white" at index 1 in front of "pink". Deleting index 3 leaves
// three items, and since the box drops its selection on removal, index 2 shows that DELETE selects
// again.
TEST_F(ListScriptTest, DialogListEditsMoveTheSelection) {
    dialog.files.items = {U"blue", U"red", U"green"};
    Run({"INFO [@MATCH(Files,RE)] @INDEX(Files)",   // from no selection: starts at 0
         "INFO [@MATCH(Files,xyz)] @INDEX(Files)",  // no match: stays
         "LIST Files,PUT,pink", "LIST Files,INSERT,white", "INFO @INDEX(Files) @ITEM(Files)",
         "LIST Files,SEEK,3", "LIST Files,DELETE",  // the last: the new last is selected
         "INFO @COUNT(Files) @INDEX(Files) @ITEM(Files)",
         "LIST Files,CLOSE",  // does nothing to a dialog list
         "INFO @COUNT(Files)", "LIST Files,CLEAR", "INFO @COUNT(Files) @INDEX(Files)"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(host.shown,
              (std::vector<std::string>{"[1] 1", "[] 1", "1 white", "3 2 pink", "3", "0 -1"}));
}

// The search begins at item 0 when nothing is selected, so a miss has to put back -1 and not the 0
// it started from.
TEST_F(ListScriptTest, MatchWithoutAHitRestoresNoSelection) {
    dialog.files.items = {U"a", U"b"};
    Run({"INFO [@MATCH(Files,z)] @INDEX(Files)"});
    EXPECT_EQ(host.shown, (std::vector<std::string>{"[] -1"}));
}

// List 1 receives a copy with its own cursor at the start, so three NEXT calls read x, y and z
// while the dialog stays at 2. In the other direction the box would be left at -1 or 2 by clearing
// and adding alone, so the final 0 shows that ASSIGN sets the cursor itself.
TEST_F(ListScriptTest, AssignFromADialogListLeavesItsSelectionAlone) {
    dialog.files.items = {U"x", U"y", U"z"};
    dialog.files.selection = 2;
    Run({"LIST 1,CREATE", "LIST 1,ASSIGN,Files",
         "INFO @COUNT(1) @NEXT(1)@NEXT(1)@NEXT(1) @INDEX(Files)", "LIST Files,ASSIGN,1",
         "INFO @COUNT(Files) @INDEX(Files)"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"3 xyz 2", "3 0"}));
    EXPECT_EQ(dialog.files.items, (std::vector<Text>{U"x", U"y", U"z"}));
}

TEST_F(ListScriptTest, DialogListsCannotBeCreatedAndUnknownNamesAreError4) {
    // "1x" must not pass for list 1 because of its leading digit, and the last case checks that a
    // function reports an unknown list just as a command does.
    const Lines cases[] = {
        {"LIST Files,CREATE"}, {"LIST Other,ADD,x"}, {"LIST 1x,ADD,x"}, {"%A = @COUNT(Other)"}};
    // One run for each case, so that the error read afterwards belongs to that line alone.
    for (const Lines& lines : cases) {
        Run(lines);
        EXPECT_EQ(engine.LastError().code, int(ScriptError::InvalidListOperation)) << lines[0];
    }
}

// NEXT has moved past the only item when the files arrive, so index 0 shows that DROPFILE goes
// back to the start. The second DROPFILE finds nothing pending and the count stays 3. SEEK,1 then
// skips "before" to read the two paths.
TEST_F(ListScriptTest, DropFileTakesTheDropOnce) {
    dialog.dropped = {U"/tmp/one file.txt", U"/tmp/two.txt"};
    Run({"LIST 1,CREATE", "LIST 1,ADD,before", "%A = @NEXT(1)", "LIST 1,DROPFILE",
         "INFO @COUNT(1) @INDEX(1)", "LIST 1,DROPFILE", "INFO @COUNT(1)", "LIST 1,SEEK,1",
         "INFO @NEXT(1)|@NEXT(1)"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"3 0", "3", "/tmp/one file.txt|/tmp/two.txt"}));
}

// With no runtime attached DROPFILE still succeeds: @OK() is 1 and the list stays empty.
TEST_F(ListScriptTest, DropFileWithoutADialogAddsNothing) {
    withDialog = false;
    Run({"LIST 1,CREATE", "LIST 1,DROPFILE", "INFO @COUNT(1) [@OK()]"});
    EXPECT_EQ(host.shown, (std::vector<std::string>{"0 [1]"}));
}

// A fresh folder for files, and XDG_CONFIG_HOME pointing into it for the registry.
class ListFilesTest : public ListScriptTest {
  protected:
    // The order matters: the variable needs the folder's path, and the shared store is closed last
    // so that its next use opens under the new location and not one left from another test.
    void SetUp() override {
        folder_.emplace("gvlists");
        dir = folder_->Path().string();
        config_.emplace("XDG_CONFIG_HOME", dir + "/config");
        platform::RegistryStore::Shared().Close();
        withDialog = false;
    }
    // Closes the store while its folder and variable still exist, then undoes the setup in
    // reverse.
    void TearDown() override {
        platform::RegistryStore::Shared().Close();
        config_.reset();
        folder_.reset();
    }
    // Optional, because both are made in SetUp and must end at a chosen point in TearDown, not
    // when the members are destroyed.
    std::optional<TemporaryFolder> folder_;
    std::optional<ScopedEnvironment> config_;
    std::string dir;
};

// "alpha" comes before "Beta", although plain byte order would put the capital first. "c" is
// accepted as a short form of CURUSER. With the small buffer the count is 1, so the listing ends
// at "abc" and does not go on to "x", which would fit. A missing key, or the same path under
// another root, gives an empty list and still counts as success.
TEST_F(ListFilesTest, RegKeysAndRegValsListTheStore) {
    using platform::RegistryRoot;
    platform::RegistryStore& store = platform::RegistryStore::Shared();
    ASSERT_TRUE(store.CreateKey(RegistryRoot::CurUser, "Software\\Test\\Beta"));
    ASSERT_TRUE(store.CreateKey(RegistryRoot::CurUser, "Software\\Test\\alpha"));
    // The explicit length 2 keeps the terminating zero in the stored data; a string built from the
    // literal alone would end before it.
    ASSERT_TRUE(
        store.WriteValue(RegistryRoot::CurUser, "Software\\Test", "ab", 1, std::string("1\0", 2)));
    ASSERT_TRUE(
        store.WriteValue(RegistryRoot::CurUser, "Software\\Test", "abc", 1, std::string("2\0", 2)));
    ASSERT_TRUE(
        store.WriteValue(RegistryRoot::CurUser, "Software\\Test", "x", 1, std::string("3\0", 2)));
    Run({"LIST 1,CREATE", "LIST 1,REGKEYS,CURUSER,Software\\Test",
         "INFO @COUNT(1) @NEXT(1) @NEXT(1)", "LIST 2,CREATE", "LIST 2,REGVALS,c,Software\\Test",
         "INFO @COUNT(2) @NEXT(2)@NEXT(2)@NEXT(2)",
         // A buffer of 3 characters holds "ab" and its terminating zero, not "abc".
         "OPTION REGBUF,3", "LIST 2,CLEAR", "LIST 2,REGVALS,CURUSER,Software\\Test",
         "INFO @COUNT(2) @NEXT(2)", "LIST 3,CREATE", "LIST 3,REGKEYS,CURUSER,Software\\Missing",
         "INFO @COUNT(3) [@OK()]", "LIST 3,REGKEYS,DEFAULT,Software\\Test",
         "INFO @COUNT(3) [@OK()]"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(host.shown,
              (std::vector<std::string>{"2 alpha Beta", "3 ababcx", "1 ab", "0 [1]", "0 [1]"}));
}

// Listings add their items to a sorted list in one merge; the result must be that of
// adding them one by one.
TEST_F(ListFilesTest, BulkAddsToASortedListEqualAddsOneByOne) {
    using platform::RegistryRoot;
    platform::RegistryStore& store = platform::RegistryStore::Shared();
    // Letters in both cases, a hyphen, a non-ASCII letter, a digit and a space give many words
    // that are equal or nearly so when compared. The 8 below is the number of these pieces.
    const char* pieces[] = {"a", "A", "b", "B", "-", "\xC3\xA9", "1", " "};
    // A fixed seed gives the same words on each run, so a failure can be repeated.
    std::mt19937 random(7);
    auto word = [&]() {
        std::string w;
        for (int n = 1 + int(random() % 4); n > 0; --n)
            w += pieces[random() % 8];
        return w;
    };
    // The list already holds 60 items, so the listing is merged into existing ones and not just
    // sorted by itself. The quotes keep leading and trailing spaces.
    Lines common = {"LIST 1,CREATE,SORTED"};
    for (int i = 0; i < 60; ++i)
        common.push_back("LIST 1,ADD,\"" + word() + "\"");
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(store.CreateKey(RegistryRoot::CurUser, "Software\\W\\" + word()));
    // Read back from the store because repeated words make one key, so there can be fewer than 150
    // names.
    const auto names =
        store.Names(RegistryRoot::CurUser, "Software\\W", platform::RegistryNames::Subkeys);
    ASSERT_TRUE(names.has_value());
    // Prints one line for each item until NEXT finds none. The brackets make spaces at the ends of
    // an item visible.
    const Lines print = {"REPEAT",    "%A = @NEXT(1)", "IF @OK()",
                         "INFO [%A]", "END",           "UNTIL @NOT(@OK())"};

    Lines bulk = common;
    bulk.push_back("LIST 1,REGKEYS,CURUSER,Software\\W");
    bulk.insert(bulk.end(), print.begin(), print.end());
    Run(bulk);
    ASSERT_EQ(engine.LastError().code, 0);
    // A copy, since the next Run clears host.shown.
    const std::vector<std::string> merged = host.shown;

    Lines oneByOne = common;
    for (const std::string& name : *names)
        oneByOne.push_back("LIST 1,ADD,\"" + name + "\"");
    oneByOne.insert(oneByOne.end(), print.begin(), print.end());
    Run(oneByOne);
    ASSERT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(merged, host.shown);
    // Two empty outputs would also be equal; this makes sure that there was something to compare.
    EXPECT_GT(merged.size(), 20u);
}

TEST_F(ListFilesTest, RegKeysNeedsRootAndKey) {
    Run({"LIST 1,CREATE", "LIST 1,REGKEYS,CURUSER"});
    EXPECT_EQ(engine.LastError().code, int(ScriptError::MissingParameter));
}

// The link's target is relative to its own folder, so it leads from t/sub back to t. Followed, it
// would give t/sub/up/sub/up and so on; instead the link is listed as an item and not entered.
// SORTED makes the result independent of the order in which the folder is read.
TEST_F(ListFilesTest, FileListDoesNotFollowALinkBackUp) {
    ASSERT_EQ(mkdir((dir + "/t").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/t/sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("..", (dir + "/t/sub/up").c_str()), 0);
    Run({"LIST 1,CREATE,SORTED", "LIST 1,FILELIST," + dir + "/t,*",
         "INFO @COUNT(1) @NEXT(1) @NEXT(1)"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"2 " + dir + "/t/sub " + dir + "/t/sub/up"}));
}

// On Linux this is in kilobytes and is the highest value so far, which never falls. The difference
// between two readings is how far the peak rose in between.
long PeakKilobytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ListFilesTest, AGigabyteOfNulBytesIsRefusedWithoutLoadingIt) {
    const std::string big = dir + "/big.bin";
    int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);  // sparse: no disk space used
    close(fd);
    const long before = PeakKilobytes();
    // A refused load does not end the script: @OK() is empty, INFO still runs, and the item added
    // before is kept.
    Run({"LIST 1,CREATE", "LIST 1,ADD,kept", "LIST 1,LOADFILE," + big, "INFO [@OK()] @COUNT(1)"});
    EXPECT_EQ(host.shown, (std::vector<std::string>{"[] 1"}));
    // 64 * 1024 kB is 64 MiB, a sixteenth of the file.
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
}

TEST_F(ListFilesTest, AFileBeyondTheLoadLimitIsRefusedAtOnce) {
    const std::string big = dir + "/huge.txt";
    int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The shift is done in off_t because 3 << 30 is 3221225472, more than a 32-bit int can hold.
    ASSERT_EQ(ftruncate(fd, off_t(3) << 30), 0);
    close(fd);
    const long before = PeakKilobytes();
    Run({"LIST 1,CREATE", "LIST 1,LOADFILE," + big, "INFO [@OK()]"});
    EXPECT_EQ(host.shown, (std::vector<std::string>{"[]"}));
    EXPECT_LT(PeakKilobytes() - before, 16 * 1024);
}

TEST_F(ListFilesTest, SetAttrAppliesTheGoodLettersBeforeError13EndsTheRun) {
    const std::string file = dir + "/a.txt";
    std::ofstream(file) << "x";
    // Makes sure the owner can write at first, whatever the umask, so that the later check shows a
    // change: 0644 & 0222 is 0200 before the command and must be 0 after it.
    chmod(file.c_str(), 0644);
    // R is a valid letter and X is not. R has taken effect by the time X raises the error, and it
    // is not undone.
    Run({"FILE SETATTR," + file + ",RX"});
    EXPECT_EQ(engine.LastError().code, int(ScriptError::InvalidArgument));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

// A thousand times "/d" adds 2000 characters, which keeps the path within Linux's limit of 4096
// while needing a thousand nested folders.
TEST_F(ListFilesTest, DirectoryCreateMakesAThousandParents) {
    std::string path = dir + "/deep";
    for (int i = 0; i < 1000; ++i)
        path += "/d";
    Run({"DIRECTORY CREATE," + path, "INFO [@OK()] [@FILE(" + path + ",D)]"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"[1] [" + path + "]"}));
}

// The repeated slashes name no further folders, but they count towards the path's length and
// exceed the system's limit. The failure shows in @OK() alone and is no script error, so INFO
// still runs.
TEST_F(ListFilesTest, DirectoryCreateOfAnOverlongPathFailsCleanly) {
    Run({"DIRECTORY CREATE," + dir + "/long" + std::string(100000, '/') + "x", "INFO [@OK()]"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"[]"}));
}

}  // namespace
