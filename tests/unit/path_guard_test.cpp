// SPDX-License-Identifier: MIT
// Guards platform/path_guard.cpp and the fuzz sandbox built on it (tests/fuzz/): with the
// paths confined, no path, relative, climbing or through a link, reaches outside the
// folder, and a script run by the fuzz host touches nothing outside it, starts nothing
// and shuts nothing down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/extension_library.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path_guard.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/script_runner.h"
#include "tests/unit/test_files.h"

namespace {

namespace fs = std::filesystem;

struct GuardCase {
    std::string path;
    bool permitted;
};

TEST(PathGuardTest, ConfinedPathsStayInsideTheFolder) {
    TemporaryFolder outside("guard_outside");
    fuzzing::Sandbox sandbox;
    const std::string root = sandbox.Root().string();
    fs::create_directory(sandbox.Root() / "sub");
    fs::create_symlink(outside.Path(), sandbox.Root() / "out");
    fs::create_symlink(sandbox.Root() / "sub", sandbox.Root() / "in");
    const GuardCase cases[] = {
        {"file.txt", true},
        {"sub/new/deeper.txt", true},
        {root, true},
        {root + "/sub/../file.txt", true},
        {".", true},
        {"", true},  // the current folder
        {"..", false},
        {"sub/../../x", false},
        {root + "/../x", false},
        {"/etc/passwd", false},
        {outside.Path().string() + "/x", false},
        {"out/x", false},       // a link that leads out
        {"in/x", true},         // a link that stays in
        {"out/../x", false},    // ".." after a link climbs from where it leads
        {root + "x/y", false},  // a name that merely starts like the folder
        {std::string("sub\0/../../x", 12), false},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::PathPermitted(c.path), c.permitted);
    }
}

TEST(PathGuardTest, NothingIsConfinedUntilAFolderIsGiven) {
    EXPECT_TRUE(platform::PathPermitted("/etc/passwd"));
    EXPECT_TRUE(platform::PathPermitted("../x"));
    EXPECT_FALSE(platform::PathPermitted(std::string("a\0b", 3)));
    {
        fuzzing::Sandbox sandbox;
        EXPECT_FALSE(platform::PathPermitted("/etc/passwd"));
    }
    EXPECT_TRUE(platform::PathPermitted("/etc/passwd"));
}

// What a fuzzed script could do to the machine: write, copy, move, delete, make folders
// and INI files outside, change to another folder, start programs, shut down. Inside the
// sandbox none of it reaches anything; inside the folder, files work as always.
TEST(PathGuardTest, TheFuzzHostTouchesNothingOutsideItsFolder) {
    TemporaryFolder outside("guard_victim");
    const std::string o = outside.Path().string();
    WriteBytes(outside.Path() / "keep.txt", "keep\n");
    const std::string marker = o + "/started";
    std::string script =
        "LIST 1,CREATE\nLIST 1,ADD,inside\nLIST 1,SAVEFILE,mine.txt\n"
        "LIST 1,SAVEFILE," +
        o +
        "/saved.txt\n"
        "FILE COPY,mine.txt," +
        o +
        "/copied.txt\n"
        "FILE COPY," +
        o +
        "/keep.txt,stolen.txt\n"
        "FILE RENAME," +
        o +
        "/keep.txt,moved.txt\n"
        "FILE DELETE," +
        o +
        "/keep.txt\n"
        "DIRECTORY CREATE," +
        o +
        "/made\n"
        "INIFILE OPEN," +
        o +
        "/x.ini\nINIFILE WRITE,S,k,v\n"
        "DIRECTORY CHANGE," +
        o +
        "\nLIST 1,SAVEFILE,after_change.txt\n"
        "RUN /usr/bin/touch " +
        marker +
        ",WAIT\n"
        "SHELL open,/usr/bin/touch," +
        marker +
        ",,WAIT\n"
        "EXITWIN REBOOT\n"
        "INFO done\n";
    fuzzing::Sandbox sandbox;
    ASSERT_TRUE(fuzzing::RunScriptBytes(script, std::chrono::milliseconds(5000)));
    EXPECT_EQ(ReadBytes(sandbox.Root() / "mine.txt"), "inside\n");
    EXPECT_FALSE(fs::exists(sandbox.Root() / "stolen.txt"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(outside.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(ReadBytes(outside.Path() / "keep.txt"), "keep\n");
}

// Extension libraries load only from inside the folder: not a system library by its bare
// name, which the dynamic loader would look up in its own folders, nor by its path.
TEST(PathGuardTest, ConfinedProgramsLoadNoLibraryFromOutside) {
    using platform::ExtensionModule;
    std::unique_ptr<ExtensionModule> library;
    std::string reason;
    // libm has none of the four entries: found, but no extension.
    EXPECT_EQ(ExtensionModule::Open("libm.so.6", library, reason),
              ExtensionModule::OpenResult::MissingEntry);
    fuzzing::Sandbox sandbox;
    for (const char* name : {"libm.so.6", "/lib/x86_64-linux-gnu/libm.so.6"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ExtensionModule::Open(name, library, reason),
                  ExtensionModule::OpenResult::NotLoadable);
    }
}

}  // namespace
