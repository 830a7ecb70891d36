// SPDX-License-Identifier: MIT
// Tests of ide/settings_store: the registry layout of settings, fonts and window placements.
#include "platform/gui/settings_store.h"
#include "tests/unit/child_process.h"
#include "tests/unit/registry_lock.h"
#include "tests/unit/test_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using platform::kRegNumber;
using platform::kRegString;
using platform::RegistryRoot;
using platform::RegistryStore;

namespace {

// The registry store is one shared object for the whole process, so each test gets a new folder
// and makes the store open its file there. The tests write through SettingsStore and look at the
// result through Raw or the store itself, or the other way round, so that a mistake made alike in
// writing and reading still shows.
class SettingsStoreTest : public ::testing::Test {
  protected:
    // The order matters: the variable has to point at the new folder before the store is used
    // again, and Close drops any connection left from an earlier test. The path is asserted, so a
    // test never goes on to write into the user's own registry.
    void SetUp() override {
        folder_.emplace("settings_test");
        home_ = folder_->Path();
        config_.emplace("XDG_CONFIG_HOME", home_.string());
        RegistryStore::Shared().Close();
        ASSERT_EQ(RegistryStore::Shared().Path(), (home_ / "grovane/registry.sqlite").string());
    }
    // Taken down in reverse: the store lets go of its file first, and only then do the variable's
    // override and the folder end.
    void TearDown() override {
        RegistryStore::Shared().Close();
        config_.reset();
        folder_.reset();
    }

    // The raw registry value below the settings key.
    static std::optional<platform::RegistryValue> Raw(std::string_view section,
                                                      std::string_view name) {
        // The section is appended directly, so kBaseKey has to end with its own separator. Reading
        // here goes past SettingsStore and shows type and bytes as they are stored.
        return RegistryStore::Shared().ReadValue(
            RegistryRoot::CurUser, std::string(SettingsStore::kBaseKey) + std::string(section),
            name);
    }

    SettingsStore settings_;
    std::optional<TemporaryFolder> folder_;
    std::optional<ScopedEnvironment> config_;
    fs::path home_;
};

// Puts a window into one line of text, such as "40,50 420x310", because the child process can hand
// back only a string.
std::string Describe(const QWidget& window) {
    return std::to_string(window.x()) + "," + std::to_string(window.y()) + " " +
           std::to_string(window.width()) + "x" + std::to_string(window.height()) +
           ((window.windowState() & Qt::WindowMaximized) ? " maximised" : "");
}

}  // namespace

// The fallback belongs to the caller, not to the value: "Color" gives 999 here simply because 999
// was passed. When ReadFormPos returns false it must leave the placement as it was, so Top is
// still 10.
TEST_F(SettingsStoreTest, EveryReaderGetsItsDefaultWithoutAnyKey) {
    EXPECT_EQ(settings_.ReadString("Main", "Anything", "fallback"), "fallback");
    EXPECT_EQ(settings_.ReadInt("Sourcewin", "TabSet", 1), 1);
    EXPECT_EQ(settings_.ReadInt("Sourcewin", "Color", 999), 999);
    FormPos placement{0, 10, 20, 300, 200};
    EXPECT_FALSE(settings_.ReadFormPos("Main", placement, true, QSize(1920, 1080)));
    EXPECT_EQ(placement.top, 10);
    StoredFont font = settings_.ReadFont("DebugWin");
    EXPECT_EQ(font.font.family(), "MS Sans Serif");
    EXPECT_EQ(font.font.pointSize(), 10);
    EXPECT_EQ(font.color, QColor(0, 0, 0));
    EXPECT_FALSE(font.font.bold() || font.font.italic() || font.font.underline() ||
                 font.font.strikeOut());
}

TEST_F(SettingsStoreTest, StringsAndIntegersUseTheRegistryLayout) {
    settings_.WriteString("History", "History0", "/home/me/tool.gvc");
    settings_.WriteInt("Program", "MinOnRun", 1);
    settings_.WriteInt("Program", "Negative", -5);
    settings_.WriteString("Tools\\Tool1", "Name", "Spy");

    std::optional<platform::RegistryValue> text = Raw("History", "History0");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->type, kRegString);
    // Strings are stored with their closing zero: 17 characters and one zero byte make 18.
    EXPECT_EQ(text->data, std::string("/home/me/tool.gvc\0", 18));
    std::optional<platform::RegistryValue> number = Raw("Program", "Negative");
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(number->type, kRegNumber);
    // -5 in 32-bit two's complement is 0xFFFFFFFB, stored with its low byte first.
    EXPECT_EQ(number->data, "\xfb\xff\xff\xff");
    // A backslash in a section's name makes a nested key, so Tool1 appears as a subkey of Tools
    // and not as a value or as one key with a long name.
    EXPECT_EQ(RegistryStore::Shared().Names(RegistryRoot::CurUser,
                                            "Software\\Tarnwell\\Grovane\\2.0\\Tools",
                                            platform::RegistryNames::Subkeys),
              std::vector<std::string>{"Tool1"});

    // Sections and value names are found without regard to case.
    EXPECT_EQ(settings_.ReadString("history", "HISTORY0", ""), "/home/me/tool.gvc");
    EXPECT_EQ(settings_.ReadInt("Program", "MinOnRun", 0), 1);
    EXPECT_EQ(settings_.ReadInt("Program", "Negative", 0), -5);
    // Integers read as text; strings do not read as integers.
    EXPECT_EQ(settings_.ReadString("Program", "Negative", ""), "-5");
    // The stored value is a string, so the integer reader gives back the caller's 7.
    EXPECT_EQ(settings_.ReadInt("History", "History0", 7), 7);
    EXPECT_EQ(settings_.ReadString("Tools\\Tool1", "Name", ""), "Spy");

    // A string is read up to its first zero byte, and whole however long it is.
    std::string longText(1000, 'p');
    settings_.WriteString("History", "History1", longText);
    EXPECT_EQ(settings_.ReadString("History", "History1", ""), longText);
    // Written past SettingsStore, since the data has to hold a zero in the middle and none at the
    // end: three characters, the zero and four more make 8 bytes.
    RegistryStore::Shared().WriteValue(RegistryRoot::CurUser,
                                       std::string(SettingsStore::kBaseKey) + "History", "Odd",
                                       kRegString, std::string("cut\0here", 8));
    EXPECT_EQ(settings_.ReadString("History", "Odd", ""), "cut");
    // Other types, and numbers of the wrong size, read as the default.
    RegistryStore::Shared().WriteValue(RegistryRoot::CurUser,
                                       std::string(SettingsStore::kBaseKey) + "History", "Bin",
                                       platform::kRegBinary, "\x01\x02\x03\x04");
    // Bin has the four bytes of a number but the wrong type; Short has the right type but only two
    // bytes. An integer read has to check both.
    RegistryStore::Shared().WriteValue(RegistryRoot::CurUser,
                                       std::string(SettingsStore::kBaseKey) + "History", "Short",
                                       kRegNumber, "\x01\x02");
    EXPECT_EQ(settings_.ReadString("History", "Bin", "d"), "d");
    EXPECT_EQ(settings_.ReadInt("History", "Bin", 3), 3);
    EXPECT_EQ(settings_.ReadInt("History", "Short", 3), 3);
}

// Each font is checked first as its four separate values and then through ReadFont, so the stored
// form is pinned down as well as the round trip.
TEST_F(SettingsStoreTest, FontsRoundTripThroughFourValues) {
    StoredFont font;
    font.font.setFamily("Liberation Mono");
    font.font.setPointSize(11);
    font.font.setBold(true);
    font.font.setUnderline(true);
    font.color = QColor(1, 2, 3);
    settings_.WriteFont("Sourcewin", font);

    EXPECT_EQ(settings_.ReadString("Sourcewin", "Name", ""), "Liberation Mono");
    EXPECT_EQ(settings_.ReadInt("Sourcewin", "Size", 0), 11);
    // Red is in the lowest byte, so red 1, green 2 and blue 3 give 0x030201.
    EXPECT_EQ(settings_.ReadInt("Sourcewin", "Color", 999), 0x030201);
    // Style is a sum of bits: bold 1, italic 2, underline 4, strikeout 8. Bold and underlined
    // gives 5; the second font, italic and struck out, gives 10.
    EXPECT_EQ(settings_.ReadInt("Sourcewin", "Style", 0), 1 + 4);
    EXPECT_EQ(RegistryStore::Shared().Names(RegistryRoot::CurUser,
                                            "Software\\Tarnwell\\Grovane\\2.0\\Sourcewin",
                                            platform::RegistryNames::Values),
              (std::vector<std::string>{"Name", "Size", "Color", "Style"}));

    StoredFont read = settings_.ReadFont("Sourcewin");
    EXPECT_EQ(read.font.family(), "Liberation Mono");
    EXPECT_EQ(read.font.pointSize(), 11);
    EXPECT_TRUE(read.font.bold());
    EXPECT_FALSE(read.font.italic());
    EXPECT_TRUE(read.font.underline());
    EXPECT_FALSE(read.font.strikeOut());
    EXPECT_EQ(read.color, QColor(1, 2, 3));

    // Italic and strikeout, a pixel-sized font stored in points, a name cut to 255
    // characters (not bytes).
    StoredFont pixels;
    // The letter takes two bytes in UTF-8, so a cut at 255 bytes would leave 127 letters and half
    // of another. Expecting 255 whole letters tells the two ways of counting apart.
    pixels.font.setFamily(QString(300, QChar(0x00E9)));
    pixels.font.setPixelSize(16);
    pixels.font.setItalic(true);
    pixels.font.setStrikeOut(true);
    settings_.WriteFont("DebugWin", pixels);
    // A font sized in pixels has a pointSize() of -1 in Qt, so the size must be converted before
    // it is stored: 16 pixels at 96 to the inch are 16 * 72 / 96 = 12 points.
    EXPECT_EQ(settings_.ReadInt("DebugWin", "Size", 0), 12);
    EXPECT_EQ(settings_.ReadInt("DebugWin", "Style", 0), 2 + 8);
    StoredFont readPixels = settings_.ReadFont("DebugWin");
    EXPECT_EQ(readPixels.font.family(), QString(255, QChar(0x00E9)));
    EXPECT_TRUE(readPixels.font.italic() && readPixels.font.strikeOut());
}

// Both directions are checked with unequal parts, so that swapped red and blue show: 0x00805020 is
// blue 0x80, green 0x50, red 0x20. The last value has its top bit set and is negative as an
// int32_t; the top byte is ignored, and red 8 remains.
TEST_F(SettingsStoreTest, ColoursAreWindowsRgbValues) {
    EXPECT_EQ(WindowsRgbFromColor(QColor(255, 0, 0)), 0x0000FF);
    EXPECT_EQ(WindowsRgbFromColor(QColor(0, 0, 255)), 0xFF0000);
    EXPECT_EQ(ColorFromWindowsRgb(0x00805020), QColor(0x20, 0x50, 0x80));
    EXPECT_EQ(ColorFromWindowsRgb(int32_t(0x80000008u)), QColor(8, 0, 0));
}

TEST_F(SettingsStoreTest, ReadingPlacementsFollowsTheStoredState) {
    const QSize screen(1920, 1080);
    // The window's own placement before anything is read, in the order state, top, left, width,
    // height. Its numbers differ from the stored ones, so each expected field shows where it came
    // from.
    const FormPos designed{0, 50, 60, 400, 300};
    // An empty field means that the value is not written at all, which is not the same as a stored
    // 0.
    struct Stored {
        std::optional<int> state, top, left, width, height;
    };
    // Top decides whether a placement applies: it must be there and be less than the screen's
    // height, so 1079 passes and 1080 does not. A Left beyond the screen only falls back to the
    // designed 60, and a missing one counts as 0. Width and height must be more than 100 each,
    // judged separately. The state is cut to one byte, 258 & 0xFF = 2, and anything but 2 opens
    // normal. A maximised window keeps all of its designed position and size.
    struct Case {
        const char* name;
        Stored stored;
        bool withSize;
        bool applied;
        FormPos expected;
    } const cases[] = {
        {"normal with size", {0, 100, 200, 640, 480}, true, true, {0, 100, 200, 640, 480}},
        {"without size", {0, 100, 200, 640, 480}, false, true, {0, 100, 200, 400, 300}},
        {"minimised opens normal", {1, 100, 200, 640, 480}, true, true, {0, 100, 200, 640, 480}},
        {"maximised keeps position", {2, 100, 200, 640, 480}, true, true, {2, 50, 60, 400, 300}},
        {"state taken as one byte", {258, 100, 200, {}, {}}, true, true, {2, 50, 60, 400, 300}},
        {"unknown state opens normal", {7, 100, 200, {}, {}}, true, true, {0, 100, 200, 400, 300}},
        {"no Top", {0, {}, 200, 640, 480}, true, false, designed},
        {"Top below the screen", {0, 1080, 200, 640, 480}, true, false, designed},
        {"Top just on the screen", {0, 1079, 200, {}, {}}, true, true, {0, 1079, 200, 400, 300}},
        {"Left beyond the screen", {0, 100, 1920, {}, {}}, true, true, {0, 100, 60, 400, 300}},
        {"negative Left and Top", {0, -20, -30, {}, {}}, true, true, {0, -20, -30, 400, 300}},
        {"no Left is 0", {0, 100, {}, {}, {}}, true, true, {0, 100, 0, 400, 300}},
        {"sizes of 100 ignored", {0, 100, 200, 100, 101}, true, true, {0, 100, 200, 400, 101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a value left by the case before would stand in for one that this case
        // leaves out, and "no Top" would find a Top.
        RegistryStore::Shared().DeleteKey(RegistryRoot::CurUser,
                                          std::string(SettingsStore::kBaseKey) + "Placed");
        const std::pair<const char*, std::optional<int>> values[] = {{"State", c.stored.state},
                                                                     {"Top", c.stored.top},
                                                                     {"Left", c.stored.left},
                                                                     {"Width", c.stored.width},
                                                                     {"Height", c.stored.height}};
        for (const auto& [name, value] : values)
            if (value) settings_.WriteInt("Placed", name, *value);
        // Set anew for each case, since ReadFormPos changes only the fields it takes from the
        // registry.
        FormPos placement = designed;
        EXPECT_EQ(settings_.ReadFormPos("Placed", placement, c.withSize, screen), c.applied);
        EXPECT_EQ(placement.state, c.expected.state);
        EXPECT_EQ(placement.top, c.expected.top);
        EXPECT_EQ(placement.left, c.expected.left);
        EXPECT_EQ(placement.width, c.expected.width);
        EXPECT_EQ(placement.height, c.expected.height);
    }
}

TEST_F(SettingsStoreTest, WritingPlacementsKeepsTheLastNormalOne) {
    settings_.WriteFormPos("Sourcewin", FormPos{0, 10, 20, 500, 400}, true);
    // Written without size, so Width and Height must not appear among the names.
    settings_.WriteFormPos("Main", FormPos{0, 11, 21, 501, 401}, false);
    EXPECT_EQ(RegistryStore::Shared().Names(RegistryRoot::CurUser,
                                            "Software\\Tarnwell\\Grovane\\2.0\\Main",
                                            platform::RegistryNames::Values),
              (std::vector<std::string>{"State", "Top", "Left"}));

    // Closed while maximised: only State changes, and the next start opens maximised.
    settings_.WriteFormPos("Sourcewin", FormPos{2, 0, 0, 1920, 1080}, true);
    EXPECT_EQ(settings_.ReadInt("Sourcewin", "State", -1), 2);
    EXPECT_EQ(settings_.ReadInt("Sourcewin", "Top", -1), 10);
    EXPECT_EQ(settings_.ReadInt("Sourcewin", "Width", -1), 500);
    // Closed while minimised: it opens normal at the last normal position.
    settings_.WriteFormPos("Sourcewin", FormPos{1, 0, 0, 0, 0}, true);
    FormPos placement;
    ASSERT_TRUE(settings_.ReadFormPos("Sourcewin", placement, true, QSize(1920, 1080)));
    EXPECT_EQ(placement.state, 0);
    EXPECT_EQ(placement.top, 10);
    EXPECT_EQ(placement.left, 20);
    EXPECT_EQ(placement.width, 500);
    EXPECT_EQ(placement.height, 400);
}

// Runs with real widgets, which need a QApplication. That is made in a child process, so this one
// stays without an application, and the child's findings come back as a single string.
TEST_F(SettingsStoreTest, WindowsGetTheirStoredPlacement) {
    RegistryStore::Shared().Close();  // the child opens a connection of its own
    std::string result = RunInChild([] {
        // A second application object in one process is not allowed, so the child reports this
        // case with a text that cannot match the expected result.
        if (QCoreApplication::instance() != nullptr) return std::string("application exists");
        // The last argument 0 keeps a platform that is already set; offscreen is used only where
        // there is none, so the test needs no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps referring to argc and argv for as long as it lives, so both are
        // locals declared before it.
        int argc = 1;
        char name[] = "settings_store_test";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        SettingsStore settings;
        std::string r;
        {
            QWidget window;
            window.setGeometry(40, 50, 420, 310);
            settings.WriteFormPos("DebugWin", window, true);
            // Closed normal once, then closed maximised.
            QWidget maximised;
            // The x and y differ, so Top = 2 at the end of the test proves that the row was stored
            // there and not the column.
            maximised.setGeometry(1, 2, 300, 200);
            settings.WriteFormPos("Maxed", maximised, true);
            maximised.setWindowState(Qt::WindowMaximized);
            settings.WriteFormPos("Maxed", maximised, true);
        }
        QWidget reopened;
        reopened.setGeometry(0, 0, 200, 150);
        r += settings.ReadFormPos("DebugWin", reopened, true) ? "applied " : "not applied ";
        r += Describe(reopened) + " | ";
        QWidget withoutSize;
        withoutSize.setGeometry(0, 0, 200, 150);
        // Position only: the window moves to 40,50 but stays 200x150, although a size is stored.
        settings.ReadFormPos("DebugWin", withoutSize, false);
        r += Describe(withoutSize) + " | ";
        QWidget next;
        next.setGeometry(5, 6, 200, 150);
        r += settings.ReadFormPos("Maxed", next, true) ? "applied" : "not applied";
        r += (next.windowState() & Qt::WindowMaximized) ? " maximised | " : " normal | ";
        // Top alone is enough to make ReadFormPos look at the placement, and its value then makes
        // it refuse; the dialog stays at 7,8.
        settings.WriteInt("ExeDialog", "Top", 100000);  // below any screen
        QWidget dialog;
        dialog.setGeometry(7, 8, 200, 150);
        r += settings.ReadFormPos("ExeDialog", dialog, false) ? "applied " : "not applied ";
        r += Describe(dialog);
        // Closed before the child ends, so that the parent, which opens the file anew below, finds
        // everything that was written.
        RegistryStore::Shared().Close();
        return r;
    });
    EXPECT_EQ(
        result,
        "applied 40,50 420x310 | 40,50 200x150 | applied maximised | not applied 7,8 200x150");
    // Read in the parent, so these values have come through the file and not from anything the
    // child held in memory.
    EXPECT_EQ(settings_.ReadInt("DebugWin", "Width", 0), 420);
    EXPECT_EQ(settings_.ReadInt("Maxed", "State", -1), 2);
    EXPECT_EQ(settings_.ReadInt("Maxed", "Top", -1), 2) << "the last normal position stays";
}

// The declared settings: the defaults of the layout, a font that is there only when its
// section holds a "Color" (any colour, including 999, which is RGB(231, 3, 0)), a placement
// that is there when its section holds a "Top", and the change signals every write emits.
TEST_F(SettingsStoreTest, DeclaredSettingsKeepTheLayoutAndSignalTheirChanges) {
    struct Default {
        const IntSetting& setting;
        int32_t value;
    };
    // Each entry pairs a declared setting with the default expected of it, written out here so
    // that a changed declaration fails the test.
    for (const Default& d : {Default{settings::kTabInterval, 1}, Default{settings::kSmartEnter, 0},
                             Default{settings::kMinimiseOnRun, 0},
                             Default{settings::kDebugLists, 0}, Default{settings::kDebugOnTop, 0}})
        EXPECT_EQ(settings_.Read(d.setting), d.value)
            << d.setting.section << "\\" << d.setting.name;
    EXPECT_EQ(settings_.Read(settings::kShowTip), "");
    // The section is made from the project's own key at run time, and its default of 1 must still
    // hold for a project that has stored nothing.
    EXPECT_EQ(settings_.Read(settings::ProjectExeType("Project\\tool")), 1);
    EXPECT_FALSE(settings_.Read(settings::kEditorFont).has_value());
    EXPECT_FALSE(settings_.HasPlacement(settings::kScriptWindow));

    std::vector<std::string> seen;
    // The callbacks below refer to the local list while settings_ outlives the test's body. The
    // receiver is declared after the list and so is destroyed before it.
    QObject receiver;
    settings_.Follow(settings::kTabInterval, &receiver,
                     [&](int32_t v) { seen.push_back("tab " + std::to_string(v)); });
    settings_.Follow(settings::kDebugFont, &receiver, [&](const StoredFont& f) {
        seen.push_back("font " + f.font.family().toStdString());
    });
    settings_.Write(settings::kTabInterval, 4);
    // Written by plain names and not through the declared setting, yet the follower must hear of
    // it: the signal belongs to the stored value, whichever way it is written.
    settings_.WriteInt("sourcewin", "tabset", 3);  // names compare without regard to case
    settings_.Write(settings::kSmartEnter, 1);     // another value: not followed
    StoredFont font;
    font.font.setFamily("Liberation Sans");
    // 999 is 0x3E7: red 0xE7 = 231, green 3, blue 0. As a reader might use 999 as its mark for "no
    // colour", this is the colour that shows whether presence is judged by the value's existence.
    font.color = ColorFromWindowsRgb(999);
    settings_.Write(settings::kDebugFont, font);
    // The order is checked along with the contents: one entry for each followed write, and none
    // for kSmartEnter.
    EXPECT_EQ(seen, (std::vector<std::string>{"tab 4", "tab 3", "font Liberation Sans"}));
    EXPECT_EQ(Raw("Sourcewin", "TabSet")->data, std::string("\x03\0\0\0", 4));
    ASSERT_TRUE(settings_.Read(settings::kDebugFont).has_value());
    EXPECT_EQ(settings_.Read(settings::kDebugFont)->color, QColor(231, 3, 0));
    EXPECT_FALSE(settings_.Read(settings::kEditorFont).has_value());

    // A Top that exists as text must not count, as ReadFormPos needs a number; writing the same
    // value as an integer then makes the placement appear.
    settings_.WriteString("Sourcewin", "Top", "12");  // not a number: no placement
    EXPECT_FALSE(settings_.HasPlacement(settings::kScriptWindow));
    settings_.WriteInt("Sourcewin", "Top", 12);
    EXPECT_TRUE(settings_.HasPlacement(settings::kScriptWindow));
}

namespace {

// The steady clock is not moved by changes of the system's time, which could otherwise push a
// measurement over or under the bounds.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

// A second process holding the registry locked costs one bound (about 2 s) for all of a
// start-up's reads and writes together, and one for those at exit; each single value
// used to wait 5 s. While locked, readers get their defaults (with an open write
// transaction they still read what is stored), writes are dropped, and the store says so
// once. Once the lock is gone the store works again.
TEST_F(SettingsStoreTest, ALockedRegistryBoundsTheWaitingAndSaysSoOnce) {
    // The two kinds of lock differ for readers: an exclusive one shuts them out, while an open
    // write transaction still lets them see the 3 stored below.
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive lock" : "open write transaction");
        settings_.Write(settings::kTabInterval, 3);
        // The store's connection is given up first, so that the holder can take its lock and the
        // new store has to meet it when it opens the file again.
        RegistryStore::Shared().Close();
        LockHolder holder(RegistryStore::Shared().Path(), exclusive);
        ASSERT_TRUE(holder.Locked());

        // A new store for each pass, as at a program's start, so that the count of signals and the
        // message begin from nothing.
        SettingsStore store;
        int lockSignals = 0;
        QObject::connect(&store, &SettingsStore::Locked, [&](const QString&) { ++lockSignals; });
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        // Sixty reads and writes in all. If each waited for itself the time would grow with their
        // number; with one shared bound it stays near 2 s.
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(store.Read(settings::kTabInterval), exclusive ? 1 : 3);
            EXPECT_FALSE(store.Read(settings::kEditorFont).has_value());
            store.Write(settings::HistoryEntry(i), "/tmp/script.gvc");
        }
        const double startUp = SecondsSince(start);
        // From here the exit has a waiting bound of its own, even though the one for the start-up
        // is already used up.
        store.BeginExit();
        const auto exitStart = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            store.Write(settings::kTabInterval, 5);
        const double exit = SecondsSince(exitStart);
        const std::string err = testing::internal::GetCapturedStderr();
        // The bound is 2 s; 20 values at 5 s each would be 100 s.
        EXPECT_GE(startUp, 1.9);
        // The lower limit shows that the store did wait for the lock. The upper one leaves slack
        // for a slow machine but is still less than a single wait of 5 s.
        EXPECT_LT(startUp, 4.5);
        EXPECT_GE(exit, 1.9);
        EXPECT_LT(exit, 4.5);
        // One signal and one line on stderr for start-up and exit together: the second bound must
        // not bring a second report.
        EXPECT_EQ(lockSignals, 1);
        EXPECT_EQ(Count(err, "settings are locked by another program"), 1) << err;
        EXPECT_FALSE(store.LockedMessage().isEmpty());

        holder.Release();
        // 4 is neither the 3 stored before the lock nor the 5 written during it, so reading it
        // back shows that this write went through. The message must be gone as well.
        store.Write(settings::kTabInterval, 4);
        EXPECT_EQ(store.Read(settings::kTabInterval), 4);
        EXPECT_TRUE(store.LockedMessage().isEmpty());
        EXPECT_EQ(Raw("Sourcewin", "History0"), std::nullopt);  // dropped while locked
    }
}
