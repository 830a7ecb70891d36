// SPDX-License-Identifier: MIT
// The registry: keys and typed values of five hives, kept in one SQLite database file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The five predefined root keys, one hive each. The names are the script keywords.
enum class RegistryRoot { Root, CurUser, Users, Local, Stats };

// Value types as scripts and the environment know them. Any other number is a valid type
// too: it is stored and read back as given.
inline constexpr uint32_t kRegString = 1;  // text; writers add the terminating zero byte
inline constexpr uint32_t kRegBinary = 3;  // bytes
inline constexpr uint32_t kRegNumber = 4;  // a 32-bit number, four bytes, low byte first

// What a listing of a key names: its subkeys or its values.
enum class RegistryNames { Subkeys, Values };

// The moment an operation gives up waiting for a lock that another process holds (by
// default it waits up to five seconds); a moment already past means one try, no wait.
using RegistryWait = std::chrono::steady_clock::time_point;

struct RegistryValue {
    uint32_t type = 0;
    std::string data;  // the value's bytes exactly as written
};

// A registry database. The program uses one store, Shared(), on the user's file
// $XDG_CONFIG_HOME/grovane/registry.sqlite (default ~/.config/grovane), so the environment
// and every running script program see the same tree; other stores on other files exist
// for tools and tests.
//
// Key paths are key names joined by "\" below the root; the empty path is the root key
// itself, and one trailing "\" is ignored. A path with an empty key name inside it (a
// leading "\" or "\\") names no key. The value name "" is the key's default value. Key
// and value names are compared without regard to ASCII case and keep the case they were
// created with.
//
// The database is opened on first use (the folder with mode 0700 and the file with mode
// 0600 are created when missing) and stays open; WAL journalling and a busy timeout let
// several processes read and write at the same time. Every change is one transaction.
// Failures of any kind (a damaged or foreign file, a file or folder we may not write, a
// disk error, a lock held too long by another process) come back as false or no value,
// and the file is never replaced, truncated or deleted. A file we may not write, or one in
// a folder we may not write, is opened read-only, so stored values are still read and
// every change fails; when not even a reader's shared-memory file can be made beside it
// (a read-only home after a clean exit), it is read as immutable. Safe to call from several
// threads; calls are serialised.
class RegistryStore {
  public:
    // The process's store on the user's registry file. Its path is looked up when the
    // database is opened, so a test that changes XDG_CONFIG_HOME calls Close() first.
    static RegistryStore& Shared();

    // A store on the database file at path (an empty path: the user's file).
    explicit RegistryStore(std::string path);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Creates the key and any missing parent keys. True when the key exists afterwards.
    bool CreateKey(RegistryRoot root, std::string_view key);

    // True when the key exists (the root key always does, while the database can be read).
    bool KeyExists(RegistryRoot root, std::string_view key);

    // Deletes the key with its values. Fails while the key has subkeys, as on Windows NT,
    // and for a missing key and the root key.
    bool DeleteKey(RegistryRoot root, std::string_view key);

    // The names of the key's subkeys, ordered without regard to ASCII case, or of its
    // values, in the order they were created; no value when the key does not exist.
    std::optional<std::vector<std::string>> Names(RegistryRoot root, std::string_view key,
                                                  RegistryNames which);

    // The value's type and bytes, or no value when the key or the value does not exist.
    std::optional<RegistryValue> ReadValue(RegistryRoot root, std::string_view key,
                                           std::string_view name,
                                           std::optional<RegistryWait> until = std::nullopt);

    // Sets the value's type and bytes, creating the key and its parents when needed. A
    // value that exists keeps the case of its name.
    bool WriteValue(RegistryRoot root, std::string_view key, std::string_view name, uint32_t type,
                    std::string_view data, std::optional<RegistryWait> until = std::nullopt);

    // Reads and rewrites the value in one transaction: creates the key and any missing
    // parents, passes the value as it is now (no value when there is none) to choose,
    // and writes the type and bytes choose returns; when choose returns no value the
    // value is left as it is (the key is created all the same). False when the store
    // fails. choose runs while the store is locked, perhaps more than once when a
    // transaction is retried, and must not call the store.
    bool UpdateValue(
        RegistryRoot root, std::string_view key, std::string_view name,
        const std::function<std::optional<RegistryValue>(const std::optional<RegistryValue>&)>&
            choose);

    // Deletes the value. False when the key or the value does not exist.
    bool DeleteValue(RegistryRoot root, std::string_view key, std::string_view name);

    // Deletes every key and value below the five roots in one transaction, so the store
    // is as a new file would be: for the fuzz targets, which run many inputs on one
    // database. False when the store fails.
    bool DeleteEverything();

    // Closes the database; the next call opens it again. A process that forks while the
    // database is open must call this first when the child is to use the registry: an
    // SQLite connection cannot cross fork, so in a child that inherits one every
    // operation fails. (Programs started with exec are not affected.)
    void Close();

    // The database file this store uses.
    std::string Path() const;

  private:
    struct Database;

    Database* Open(RegistryWait deadline);
    void ForgetInheritedDatabase();
    template <typename Work>
    bool Transaction(bool write, Work work, std::optional<RegistryWait> until = std::nullopt);

    std::string path_;  // empty for the shared store: the user's file, looked up on opening
    mutable std::mutex mutex_;
    std::unique_ptr<Database> database_;
    bool inherited_ = false;  // this process was forked with the database open
};

// The user's registry file: $XDG_CONFIG_HOME/grovane/registry.sqlite, where an unset or
// relative XDG_CONFIG_HOME means ~/.config.
std::string DefaultRegistryPath();

}  // namespace platform
