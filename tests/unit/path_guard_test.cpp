// SPDX-License-Identifier: MIT
// Guards platform/path_guard.cpp and the fuzz sandbox built on it (tests/fuzz/): with the
// paths confined, no path, relative, climbing or through a link, reaches outside the
// folder, and a script run by the fuzz host touches nothing outside it, starts nothing
// and shuts nothing down.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/extension_library.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path_guard.h"
#include "platform/registry_store.h"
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

namespace resetcheck {

// The names in folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace resetcheck

// Between two inputs the folder is emptied, whatever the first left: nested folders,
// read-only and unreadable ones, links (removed, not followed), files beside the registry;
// the registry stays the same file and is empty. An input that removed the registry file
// gets a new one.
TEST(PathGuardTest, ResetLeavesTheFolderAsNewWithTheRegistryEmptied) {
    using platform::RegistryRoot;
    using platform::RegistryStore;
    TemporaryFolder outside("reset_outside");
    WriteBytes(outside.Path() / "keep.txt", "keep\n");
    fuzzing::Sandbox sandbox;
    const fs::path root = sandbox.Root();
    const fs::path registry = RegistryStore::Shared().Path();
    ASSERT_EQ(registry.parent_path().parent_path().parent_path(), root);
    ASSERT_TRUE(RegistryStore::Shared().WriteValue(RegistryRoot::CurUser, "Soft\\Deep", "v",
                                                   platform::kRegString, "x"));
    struct stat before {};
    ASSERT_EQ(stat(registry.c_str(), &before), 0);

    fs::create_directories(root / "a/b/c");
    WriteBytes(root / "a/b/c/file.txt", "x");
    WriteBytes(root / "top.txt", "x");
    WriteBytes(root / "home/.profile", "x");
    WriteBytes(registry.parent_path() / "other.ini", "x");
    WriteBytes(registry.parent_path().parent_path() / "stray.txt", "x");
    fs::create_directories(root / "locked/inner");
    WriteBytes(root / "locked/inner/f", "x");
    fs::create_directories(root / "hidden");
    WriteBytes(root / "hidden/f", "x");
    fs::create_directory_symlink(outside.Path(), root / "out");
    fs::create_symlink(outside.Path() / "keep.txt", root / "a/link.txt");
    fs::permissions(root / "locked/inner", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(root / "hidden", fs::perms::none);
    fs::permissions(root / "home", fs::perms::owner_read | fs::perms::owner_exec);

    sandbox.Reset();
    EXPECT_EQ(fs::current_path(), root);
    EXPECT_EQ(resetcheck::Names(root), (std::vector<std::string>{"config", "home"}));
    EXPECT_TRUE(resetcheck::Names(root / "home").empty());
    EXPECT_EQ(resetcheck::Names(registry.parent_path().parent_path()),
              std::vector<std::string>{registry.parent_path().filename().string()});
    for (const std::string& name : resetcheck::Names(registry.parent_path()))
        EXPECT_EQ(name.rfind(registry.filename().string(), 0), 0u) << name;
    EXPECT_EQ(ReadBytes(outside.Path() / "keep.txt"), "keep\n");
    struct stat after {};
    ASSERT_EQ(stat(registry.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(RegistryStore::Shared().KeyExists(RegistryRoot::CurUser, "Soft"));
    EXPECT_FALSE(
        RegistryStore::Shared().ReadValue(RegistryRoot::CurUser, "Soft\\Deep", "v").has_value());

    // The registry file went: the next input has a working registry of its own.
    fs::remove(registry);
    sandbox.Reset();
    EXPECT_TRUE(fs::exists(registry));
    EXPECT_TRUE(RegistryStore::Shared().WriteValue(RegistryRoot::CurUser, "K", "v",
                                                   platform::kRegString, "y"));
    const auto value = RegistryStore::Shared().ReadValue(RegistryRoot::CurUser, "K", "v");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->data, "y");
}

}  // namespace
