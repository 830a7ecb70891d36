// SPDX-License-Identifier: MIT
// Tests of platform/registry_store: keys, typed values, names, hives, two writing
// processes, and damaged, foreign and read-only database files.
#include "platform/registry_store.h"
#include "tests/unit/child_process.h"
#include "tests/unit/test_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using platform::kRegBinary;
using platform::kRegNumber;
using platform::kRegString;
using platform::RegistryRoot;
using platform::RegistryStore;
using platform::RegistryValue;

namespace {

using Names = std::vector<std::string>;

// Every test gets its own configuration home, so the shared store works on a file of
// its own and never on the user's registry.
class RegistryStoreTest : public ::testing::Test {
  protected:
    // The environment variable has to be in place before the shared store is used again, and Close
    // makes the next call open a file at the new path. The assertion on Path() stops the test
    // before its body runs if the store would still work somewhere else.
    void SetUp() override {
        folder_.emplace("registry_test");
        home_ = folder_->Path();
        config_.emplace("XDG_CONFIG_HOME", (home_ / "config").string());
        RegistryStore::Shared().Close();
        ASSERT_EQ(Store().Path(), (home_ / "config/grovane/registry.sqlite").string());
    }
    // Undoes SetUp in reverse order, so the connection is closed while the objects for the
    // environment and the folder still exist.
    void TearDown() override {
        RegistryStore::Shared().Close();
        config_.reset();
        folder_.reset();
    }

    static RegistryStore& Store() { return RegistryStore::Shared(); }
    fs::path File() const { return home_ / "config/grovane/registry.sqlite"; }

    // Optional because both are built in SetUp and must end at a chosen point in TearDown, after
    // the store is closed, not whenever the fixture is destroyed.
    std::optional<TemporaryFolder> folder_;
    std::optional<ScopedEnvironment> config_;
    fs::path home_;
};

}  // namespace

TEST_F(RegistryStoreTest, ValuesKeepTheirTypeAndBytes) {
    struct Case {
        const char* name;
        uint32_t type;
        // Data with zero bytes is built with an explicit length, because a plain literal would end
        // at the first zero: "\x01\x02\x00\xff" would arrive as two bytes instead of four. The
        // terminator in "blue\0" is part of the five bytes that must come back.
        std::string data;
    } const cases[] = {
        {"Text", kRegString, std::string("blue\0", 5)},
        {"Bytes", kRegBinary, std::string("\x01\x02\x00\xff", 4)},
        {"Number", kRegNumber, std::string("\xff\xff\xff\xff", 4)},
        {"EmptyBinary", kRegBinary, ""},
        {"MultiString", 7, std::string("a\0b\0\0", 5)},
        {"HighType", 0xFFFFFFFFu, "x"},
        {"", kRegString, std::string("default value\0", 14)},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(
            Store().WriteValue(RegistryRoot::CurUser, "Software\\Types", c.name, c.type, c.data))
            << c.name;
    Store().Close();  // what was written is on disk
    // Close dropped the connection, so these reads go through a newly opened one. Types 7 and
    // 0xFFFFFFFF must come back as written, and the empty name is an ordinary value of the key.
    for (const Case& c : cases) {
        std::optional<RegistryValue> value =
            Store().ReadValue(RegistryRoot::CurUser, "Software\\Types", c.name);
        ASSERT_TRUE(value.has_value()) << c.name;
        EXPECT_EQ(value->type, c.type) << c.name;
        EXPECT_EQ(value->data, c.data) << c.name;
    }
    // Writing again replaces type and data.
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "Software\\Types", "Text", kRegNumber,
                                   std::string("\x2a\0\0\0", 4)));
    std::optional<RegistryValue> value =
        Store().ReadValue(RegistryRoot::CurUser, "Software\\Types", "Text");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, kRegNumber);
    EXPECT_EQ(value->data, std::string("\x2a\0\0\0", 4));
}

TEST_F(RegistryStoreTest, NamesIgnoreAsciiCaseAndKeepTheirFirstSpelling) {
    ASSERT_TRUE(
        Store().WriteValue(RegistryRoot::CurUser, "Software\\MyApp", "Colour", kRegString, "blue"));
    ASSERT_TRUE(
        Store().WriteValue(RegistryRoot::CurUser, "SOFTWARE\\myapp", "COLOUR", kRegString, "red"));
    ASSERT_TRUE(Store().CreateKey(RegistryRoot::CurUser, "software\\MYAPP\\Sub"));
    // The first write created the key as Software\MyApp, and the later calls with other spellings
    // must find it again. A single name in each list shows both that no second entry was made and
    // that the first spelling stayed.
    EXPECT_EQ(Store().Names(RegistryRoot::CurUser, "", platform::RegistryNames::Subkeys),
              Names{"Software"});
    EXPECT_EQ(Store().Names(RegistryRoot::CurUser, "software", platform::RegistryNames::Subkeys),
              Names{"MyApp"});
    EXPECT_EQ(
        Store().Names(RegistryRoot::CurUser, "Software\\MyApp", platform::RegistryNames::Subkeys),
        Names{"Sub"});
    EXPECT_EQ(
        Store().Names(RegistryRoot::CurUser, "Software\\MyApp", platform::RegistryNames::Values),
        Names{"Colour"});
    // The write to COLOUR replaced the data of Colour, so "red" is found under a third spelling
    // while the listed name is still the first one.
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "sOFTWARE\\mYaPP", "colour")->data, "red");

    // Only A to Z fold: other letters are different names.
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "Software\\MyApp", "\xC3\xA4", kRegString,
                                   "small"));
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "Software\\MyApp", "\xC3\x84", kRegString,
                                   "capital"));
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "Software\\MyApp", "\xC3\xA4")->data,
              "small");
    // Colour plus the two UTF-8 names, small and capital a with umlaut, make three. Folding beyond
    // ASCII would merge the last two and give two.
    EXPECT_EQ(Store()
                  .Names(RegistryRoot::CurUser, "Software\\MyApp", platform::RegistryNames::Values)
                  ->size(),
              3u);
}

TEST_F(RegistryStoreTest, ListsSubkeysAlphabeticallyAndValuesInCreationOrder) {
    for (const char* key : {"b", "A", "c", "B2"})
        ASSERT_TRUE(Store().CreateKey(RegistryRoot::Local, std::string("Order\\") + key));
    for (const char* name : {"z", "a", "M", ""})
        ASSERT_TRUE(Store().WriteValue(RegistryRoot::Local, "Order", name, kRegString, "x"));
    // Z and z are the same value, so this rewrites the first one created. It must keep both its
    // place at the head of the list and its spelling z.
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::Local, "Order", "Z", kRegString, "rewritten"));
    // The order ignores case: b sorts before B2 because it is a prefix of it. A plain byte
    // comparison would give A, B2, b, c.
    EXPECT_EQ(Store().Names(RegistryRoot::Local, "Order", platform::RegistryNames::Subkeys),
              (Names{"A", "b", "B2", "c"}));
    EXPECT_EQ(Store().Names(RegistryRoot::Local, "Order", platform::RegistryNames::Values),
              (Names{"z", "a", "M", ""}));
    // An existing key with nothing in it gives an empty list, whereas a missing key gives nullopt;
    // callers can tell the two apart only by this difference.
    EXPECT_EQ(Store().Names(RegistryRoot::Local, "Order\\A", platform::RegistryNames::Subkeys),
              Names{});
    EXPECT_EQ(Store().Names(RegistryRoot::Local, "Order\\A", platform::RegistryNames::Values),
              Names{});
    EXPECT_EQ(
        Store().Names(RegistryRoot::Local, "Order\\Missing", platform::RegistryNames::Subkeys),
        std::nullopt);
    EXPECT_EQ(Store().Names(RegistryRoot::Local, "Order\\Missing", platform::RegistryNames::Values),
              std::nullopt);
}

TEST_F(RegistryStoreTest, TheFiveRootsAreSeparateHives) {
    const RegistryRoot roots[] = {RegistryRoot::Root, RegistryRoot::CurUser, RegistryRoot::Users,
                                  RegistryRoot::Local, RegistryRoot::Stats};
    // The data is one digit made from the root's enum value, so each hive holds something
    // different under the same path and name. All are written before any is read; if two roots
    // shared storage, the later write would show up under the earlier root.
    for (RegistryRoot root : roots)
        ASSERT_TRUE(Store().WriteValue(root, "Software\\Same", "Hive", kRegNumber,
                                       std::string(1, char('0' + int(root)))));
    for (RegistryRoot root : roots) {
        EXPECT_EQ(Store().ReadValue(root, "Software\\Same", "Hive")->data,
                  std::string(1, char('0' + int(root))));
        EXPECT_EQ(Store().Names(root, "", platform::RegistryNames::Subkeys), Names{"Software"});
    }
    // The same path was written in all five hives, so deleting it under Users must leave the one
    // under Stats.
    ASSERT_TRUE(Store().DeleteKey(RegistryRoot::Users, "Software\\Same"));
    EXPECT_FALSE(Store().KeyExists(RegistryRoot::Users, "Software\\Same"));
    EXPECT_TRUE(Store().KeyExists(RegistryRoot::Stats, "Software\\Same"));
}

// Emptying the store leaves the five roots and nothing below them, and the store goes on
// working on the same file.
TEST_F(RegistryStoreTest, DeleteEverythingLeavesEmptyRoots) {
    const RegistryRoot roots[] = {RegistryRoot::Root, RegistryRoot::CurUser, RegistryRoot::Users,
                                  RegistryRoot::Local, RegistryRoot::Stats};
    // Each root gets a chain of three keys, whose parents WriteValue creates on the way, and a
    // value on the root key itself. Both kinds of content have to go.
    for (RegistryRoot root : roots) {
        ASSERT_TRUE(Store().WriteValue(root, "Software\\Deep\\Key", "Value", kRegString, "x"));
        ASSERT_TRUE(Store().WriteValue(root, "", "AtTheRoot", kRegNumber, "1234"));
    }
    ASSERT_TRUE(Store().DeleteEverything());
    for (RegistryRoot root : roots) {
        // The empty path names the root key, which must still exist although its values and
        // subkeys are gone.
        EXPECT_TRUE(Store().KeyExists(root, ""));
        EXPECT_EQ(Store().Names(root, "", platform::RegistryNames::Subkeys), Names{});
        EXPECT_EQ(Store().Names(root, "", platform::RegistryNames::Values), Names{});
        EXPECT_FALSE(Store().KeyExists(root, "Software"));
    }
    ASSERT_TRUE(
        Store().WriteValue(RegistryRoot::CurUser, "Software\\Deep", "Again", kRegString, "y"));
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "Software\\Deep", "Again")->data, "y");
    EXPECT_TRUE(fs::exists(File()));
    // Emptied again on the same connection, and on a new one after Close.
    ASSERT_TRUE(Store().DeleteEverything());
    EXPECT_FALSE(Store().KeyExists(RegistryRoot::CurUser, "Software"));
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::Local, "K", "V", kRegString, "z"));
    Store().Close();
    // After Close there is no open connection, so DeleteEverything has to open the existing file
    // itself before emptying it.
    ASSERT_TRUE(Store().DeleteEverything());
    EXPECT_FALSE(Store().KeyExists(RegistryRoot::Local, "K"));
    EXPECT_TRUE(Store().KeyExists(RegistryRoot::Local, ""));
}

TEST_F(RegistryStoreTest, KeyPaths) {
    ASSERT_TRUE(Store().CreateKey(RegistryRoot::CurUser, "A\\B\\C"));
    struct Case {
        const char* path;
        bool exists;
    } const cases[] = {
        {"", true},          {"A", true},       {"A\\B", true},        {"a\\b\\c", true},
        {"A\\B\\C\\", true}, {"A\\", true},     {"A\\B\\C\\D", false}, {"B", false},
        {"\\A", false},      {"A\\\\B", false}, {"A\\B\\\\", false},   {"\\", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Store().KeyExists(RegistryRoot::CurUser, c.path), c.exists) << c.path;
    // A malformed path is refused, not created.
    EXPECT_FALSE(Store().CreateKey(RegistryRoot::CurUser, "A\\\\B"));
    EXPECT_FALSE(Store().WriteValue(RegistryRoot::CurUser, "\\A", "v", kRegString, "x"));
    // B is still the only subkey of A, so the refused paths left no partly created keys behind.
    EXPECT_EQ(Store().Names(RegistryRoot::CurUser, "A", platform::RegistryNames::Subkeys),
              Names{"B"});
    // Values can sit on the root key itself.
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "", "AtRoot", kRegString, "r"));
    EXPECT_EQ(Store().Names(RegistryRoot::CurUser, "", platform::RegistryNames::Values),
              Names{"AtRoot"});
}

TEST_F(RegistryStoreTest, DeletingKeysAndValues) {
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "P\\Child", "v", kRegString, "1"));
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "P", "w", kRegString, "2"));
    // DeleteKey does not delete recursively: a key with subkeys is refused, and the next check
    // shows that the refusal has not cost P its value either.
    EXPECT_FALSE(Store().DeleteKey(RegistryRoot::CurUser, "P")) << "P still has a subkey";
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "P", "w")->data, "2");
    EXPECT_TRUE(Store().DeleteKey(RegistryRoot::CurUser, "p\\CHILD"));
    EXPECT_FALSE(Store().DeleteKey(RegistryRoot::CurUser, "P\\Child")) << "already gone";
    // With Child gone, P holds only the value w. Values do not block the deletion, unlike subkeys;
    // they go with the key.
    EXPECT_TRUE(Store().DeleteKey(RegistryRoot::CurUser, "P"));
    // The root key can't be deleted under either of its two spellings, the empty path or a single
    // backslash.
    EXPECT_FALSE(Store().DeleteKey(RegistryRoot::CurUser, ""));
    EXPECT_FALSE(Store().DeleteKey(RegistryRoot::CurUser, "\\"));
    // A key made again under the old name has none of the old values.
    ASSERT_TRUE(Store().CreateKey(RegistryRoot::CurUser, "P"));
    // If the value w had outlived the deletion of its key, it could reappear here under the new P.
    EXPECT_EQ(Store().Names(RegistryRoot::CurUser, "P", platform::RegistryNames::Values), Names{});
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "P", "w"), std::nullopt);

    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "P", "Gone", kRegString, "x"));
    // Value names ignore case when deleting too. The second attempt returns false because nothing
    // is left to delete, and a missing key is likewise reported as false, not as success.
    EXPECT_TRUE(Store().DeleteValue(RegistryRoot::CurUser, "P", "GONE"));
    EXPECT_FALSE(Store().DeleteValue(RegistryRoot::CurUser, "P", "Gone"));
    EXPECT_FALSE(Store().DeleteValue(RegistryRoot::CurUser, "Nowhere", "Gone"));
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "P", "Gone"), std::nullopt);
}

TEST_F(RegistryStoreTest, NamesFromScriptsAreDataNotSql) {
    // The quote and parenthesis would close a string literal and end the statement if the name
    // were pasted into SQL. It contains no backslash, so it is a single key name below Software.
    const std::string evil = "x'); DROP TABLE reg_keys; --";
    // Holds a printf placeholder and SQLite's parameter markers ?, ?1 and :name, which must be
    // stored as plain characters.
    const std::string quoted = "\"%s\" ? ?1 :name";
    ASSERT_TRUE(
        Store().WriteValue(RegistryRoot::CurUser, "Software\\" + evil, quoted, kRegString, evil));
    ASSERT_TRUE(
        Store().WriteValue(RegistryRoot::CurUser, "Software\\Other", "v", kRegString, "ok"));
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "Software\\" + evil, quoted)->data, evil);
    EXPECT_EQ(Store().Names(RegistryRoot::CurUser, "Software", platform::RegistryNames::Subkeys),
              (Names{"Other", evil}));
    // Another key written and read after the hostile name shows that the tables are still there
    // and working.
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "Software\\Other", "v")->data, "ok");
}

TEST_F(RegistryStoreTest, CreatesPrivateFilesInWalMode) {
    // SetUp has already asked the store for its path, yet that alone must not create the file; the
    // first write does.
    EXPECT_FALSE(fs::exists(File())) << "opened lazily";
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "K", "v", kRegString, "x"));
    struct stat st;
    ASSERT_EQ(stat(File().parent_path().c_str(), &st), 0);
    // The mask 07777 drops the file type bits from st_mode and keeps the permission bits with
    // setuid, setgid and sticky, so the comparison is exact.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // SQLite normally removes the -wal file when the last connection closes, so it has to be
    // checked before Close below.
    fs::path wal = File().string() + "-wal";
    ASSERT_EQ(stat(wal.c_str(), &st), 0) << "WAL journal while the database is open";
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    Store().Close();

    // The journal mode WAL is recorded in the database file itself, so an independent connection,
    // here opened read-only, must report it as well.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement and is valid only until it is finalized, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWriters = 2;
    constexpr int kValuesEach = 3000;
    // No database yet: both children also race to create it.
    Store().Close();
    // The pipe is a starting gate: each child blocks until it has read one byte, so that both
    // begin writing at about the same time.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            // Each child drops its copy of the write end. Otherwise a read could wait forever if
            // the parent ended without sending the bytes; with the copies closed it returns 0 and
            // the child exits with 3.
            close(start[1]);
            char go;
            if (read(start[0], &go, 1) != 1) _exit(3);
            int failures = 0;
            for (int n = 0; n < kValuesEach; ++n) {
                // Names are unique per writer while the key depends only on the last digit: n = 17
                // in writer 0 becomes value w0-17 in K7, and writer 1 puts w1-17 in the same key.
                std::string name = "w" + std::to_string(w) + "-" + std::to_string(n);
                // Every process writes into the same keys, creating some of them as it goes.
                std::string key = "Software\\Race\\K" + std::to_string(n % 10);
                if (!Store().WriteValue(RegistryRoot::CurUser, key, name, kRegString, name + "!"))
                    ++failures;
            }
            // _exit skips destructors and exit handlers, which in a child would act on copies of
            // the test program's state. The store is therefore closed by hand, and the result
            // travels as the exit status.
            Store().Close();
            _exit(failures == 0 ? 0 : 1);
        }
    }
    close(start[0]);
    // One byte for each child. The literal must be at least kWriters characters long, so raising
    // kWriters means lengthening it too.
    ASSERT_EQ(write(start[1], "gg", kWriters), kWriters);
    close(start[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a write of a child failed";
    }
    // Both children created the same keys K0 to K9; a race that made a key twice would give more
    // than ten names.
    EXPECT_EQ(Store()
                  .Names(RegistryRoot::CurUser, "Software\\Race", platform::RegistryNames::Subkeys)
                  ->size(),
              10u);
    // Each key should hold 300 values from each writer, 600 together, so the ten keys add up to
    // 6000.
    size_t total = 0;
    for (int k = 0; k < 10; ++k)
        total += Store()
                     .Names(RegistryRoot::CurUser, "Software\\Race\\K" + std::to_string(k),
                            platform::RegistryNames::Values)
                     ->size();
    EXPECT_EQ(total, size_t(kWriters * kValuesEach));
    // Mismatches are counted and checked once, so a failure reports one number instead of up to
    // 6000 messages.
    int wrong = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kValuesEach; ++n) {
            std::string name = "w" + std::to_string(w) + "-" + std::to_string(n);
            std::optional<RegistryValue> value = Store().ReadValue(
                RegistryRoot::CurUser, "Software\\Race\\K" + std::to_string(n % 10), name);
            if (!value || value->data != name + "!" || value->type != kRegString) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// A SQLite connection must not be used across a fork. The parent's write opens the connection
// first, so the child inherits it; the store must refuse both calls there, and the child exits
// with 0 only if neither succeeded.
TEST_F(RegistryStoreTest, AForkedChildNeverUsesItsParentsConnection) {
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "K", "v", kRegString, "parent"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool wrote = Store().WriteValue(RegistryRoot::CurUser, "K", "v", kRegString, "child");
        bool read = Store().ReadValue(RegistryRoot::CurUser, "K", "v").has_value();
        Store().Close();
        _exit(!wrote && !read ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child's calls, including its Close, must leave the parent's connection usable and the
    // stored value unchanged.
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "K", "v")->data, "parent");
    EXPECT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "K", "v", kRegString, "still works"));
}

TEST_F(RegistryStoreTest, DamagedOrForeignFilesAreRefusedAndLeftAlone) {
    // A registry of ours whose second page (the table of keys) is overwritten.
    std::string damaged;
    {
        // A store object of its own, on another path, builds the sample, so the shared store's
        // file is not touched until the loop below.
        RegistryStore store((home_ / "good.sqlite").string());
        for (int n = 0; n < 200; ++n)
            ASSERT_TRUE(store.WriteValue(RegistryRoot::CurUser, "K" + std::to_string(n % 7),
                                         std::to_string(n), kRegString, std::string(50, 'x')));
        store.Close();
        damaged = ReadBytes(home_ / "good.sqlite");
        // The overwritten range ends at byte 8192, so the file has to be larger than that. The 200
        // values of 50 bytes already carry 10000 bytes of data.
        ASSERT_GT(damaged.size(), 8192u);
        // The first 4096 bytes stay intact, so the file still begins like a valid SQLite database
        // and the damage lies further in. The filler changes from byte to byte: 0xA5 at 4096, 0xA4
        // at 4097.
        for (size_t i = 4096; i < 8192; ++i)
            damaged[i] = char(0xA5 ^ i);
    }
    // Somebody else's SQLite database.
    std::string foreign;
    {
        // This file is perfectly valid SQLite but has only a table of notes, so it can be told
        // from a registry only by its content.
        fs::path path = home_ / "foreign.sqlite";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('mine');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        foreign = ReadBytes(path);
    }
    struct Case {
        const char* name;
        std::string bytes;
    } const cases[] = {
        {"not a database", std::string("This is not a registry.\n") + std::string(5000, '\x7f')},
        {"damaged database", damaged},
        {"foreign database", foreign},
    };
    fs::create_directories(File().parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing before the file is replaced makes the next call open the new bytes instead of
        // going on with an old connection.
        Store().Close();
        WriteBytes(File(), c.bytes);
        EXPECT_FALSE(Store().WriteValue(RegistryRoot::CurUser, "K0", "new", kRegString, "x"));
        EXPECT_FALSE(Store().CreateKey(RegistryRoot::CurUser, "K9"));
        // Even the root key, which exists in an empty registry, is reported as missing, and the
        // lists below are nullopt instead of empty: an unusable file must not look like an empty
        // one. K0 with value 0 did exist in the sample before it was damaged.
        EXPECT_FALSE(Store().KeyExists(RegistryRoot::CurUser, ""));
        EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "K0", "0"), std::nullopt);
        EXPECT_EQ(Store().Names(RegistryRoot::CurUser, "", platform::RegistryNames::Subkeys),
                  std::nullopt);
        EXPECT_EQ(Store().Names(RegistryRoot::CurUser, "K0", platform::RegistryNames::Values),
                  std::nullopt);
        EXPECT_FALSE(Store().DeleteKey(RegistryRoot::CurUser, "K0"));
        EXPECT_FALSE(Store().DeleteValue(RegistryRoot::CurUser, "K0", "0"));
        Store().Close();
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
        EXPECT_TRUE(ReadBytes(File()) == c.bytes) << "the file must not change";
        EXPECT_FALSE(fs::exists(File().string() + "-wal"));
    }
}

TEST_F(RegistryStoreTest, AReadOnlyFileIsNeverWritten) {
    ASSERT_TRUE(Store().WriteValue(RegistryRoot::CurUser, "Software\\RO", "v", kRegString, "kept"));
    Store().Close();
    const std::string before = ReadBytes(File());
    // The unprivileged reader must be able to pass through these parent folders; without search
    // permission the open would fail for a reason this test is not about.
    chmod(home_.c_str(), 0755);
    chmod((home_ / "config").c_str(), 0755);
    chmod(File().c_str(), 0444);
    // In a folder we may write, SQLite makes the shared-memory file a reader of a WAL
    // database needs; in a read-only folder it cannot, and the file (closed cleanly, so
    // without one) is read as immutable: stored values are still read.
    struct Case {
        const char* name;
        mode_t folderMode;
        const char* expected;
    } const cases[] = {
        {"writable folder", 0777, "kept refused refused refused refused"},
        {"read-only folder", 0555, "kept refused refused refused refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chmod(File().parent_path().c_str(), c.folderMode);
        // The result is one word per call: the value read, then the outcomes of WriteValue,
        // CreateKey, DeleteValue and DeleteKey, in the order of the expected string.
        std::string result = RunUnprivileged([] {
            RegistryStore& store = RegistryStore::Shared();
            std::string r;
            std::optional<RegistryValue> value =
                store.ReadValue(RegistryRoot::CurUser, "Software\\RO", "v");
            r += value ? value->data : "unread";
            r += store.WriteValue(RegistryRoot::CurUser, "Software\\RO", "v", kRegString, "new")
                     ? " written"
                     : " refused";
            r += store.CreateKey(RegistryRoot::CurUser, "Software\\New") ? " created" : " refused";
            r += store.DeleteValue(RegistryRoot::CurUser, "Software\\RO", "v") ? " deleted"
                                                                               : " refused";
            r += store.DeleteKey(RegistryRoot::CurUser, "Software\\RO") ? " deleted" : " refused";
            store.Close();
            return r;
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_TRUE(ReadBytes(File()) == before) << "the file must not change";
        // Write permission has to come back before the removals, since deleting a file needs it on
        // the folder. Side files left by the first case would change the second, which depends on
        // there being none; removing a missing file is no error.
        chmod(File().parent_path().c_str(), 0700);
        fs::remove(File().string() + "-wal");
        fs::remove(File().string() + "-shm");
    }
    // The owner, once the file is writable again, finds everything as it was.
    chmod(File().c_str(), 0600);
    EXPECT_EQ(Store().ReadValue(RegistryRoot::CurUser, "Software\\RO", "v")->data, "kept");
    EXPECT_FALSE(Store().KeyExists(RegistryRoot::CurUser, "Software\\New"));
}
