// SPDX-License-Identifier: MIT
// The registry store: the SQLite schema, opening and checking the file, and the key and
// value operations as short transactions over prepared statements.
#include "platform/registry_store.h"

#include "platform/config_folder.h"
#include "platform/path_guard.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace platform {
namespace {

// Marks a database as a registry of ours ("GVRG"); a file that holds tables but not this
// mark is somebody else's and is left alone.
constexpr int kApplicationId = 0x47565247;
constexpr int kSchemaVersion = 1;

// The busy timeout covers waiting for another process's lock. The busy results SQLite
// gives without waiting (a journal mode switch, a WAL being recovered) are retried for as
// long. A caller may give an earlier moment to stop waiting (RegistryWait).
constexpr int kBusyTimeoutMs = 5000;

using Clock = std::chrono::steady_clock;

// The moment an operation stops waiting for locks: the caller's, never later than the
// busy timeout from now.
Clock::time_point DeadlineOf(std::optional<Clock::time_point> until) {
    const Clock::time_point longest = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    return until ? std::min(*until, longest) : longest;
}

// SQLite's own wait for a lock ends at the deadline too (0: it does not wait at all).
void WaitAtMostUntil(sqlite3* db, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    sqlite3_busy_timeout(db, int(std::clamp<int64_t>(left, 0, kBusyTimeoutMs)));
}

// A result of a step inside a transaction that is not an SQLite failure: the key or value
// asked for does not exist, or the operation is refused (deleting a key with subkeys).
constexpr int kRefused = -1;

// Each hive is a key row of its own with a fixed id and parent 0; every other key is a
// row below one of them. The NOCASE collation folds exactly the letters A to Z, which is
// the comparison key and value names need, and the unique indexes enforce it.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS reg_values(
    key INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, name));
INSERT OR IGNORE INTO reg_keys(id, parent, name) VALUES
    (1, 0, 'ROOT'), (2, 0, 'CURUSER'), (3, 0, 'USERS'), (4, 0, 'LOCAL'), (5, 0, 'STATS');
)sql";

int64_t HiveId(RegistryRoot root) {
    return static_cast<int64_t>(root) + 1;
}

bool IsBusy(int rc) {
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// Splits a key path into its key names; no value for a path with an empty name inside.
std::optional<std::vector<std::string_view>> SplitKeyPath(std::string_view path) {
    std::vector<std::string_view> names;
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    if (path.empty()) return names;
    for (;;) {
        size_t sep = path.find('\\');
        std::string_view name = path.substr(0, sep);
        if (name.empty()) return std::nullopt;
        names.push_back(name);
        if (sep == std::string_view::npos) return names;
        path.remove_prefix(sep + 1);
    }
}

// Binds parameters to a prepared statement and steps it; the statement is reset when the
// object goes out of scope, so a cached statement never holds a read lock or old bindings.
class Use {
  public:
    explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
    ~Use() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& Int(int index, int64_t value) {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    // Text and blobs are bound without copying; they outlive the statement's use. An empty
    // view still binds an empty text or blob, never NULL.
    Use& Text(int index, std::string_view text) {
        sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(), text.size(),
                            SQLITE_STATIC, SQLITE_UTF8);
        return *this;
    }
    Use& Blob(int index, std::string_view bytes) {
        if (bytes.empty())
            sqlite3_bind_zeroblob(statement_, index, 0);
        else
            sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_STATIC);
        return *this;
    }
    int Step() { return sqlite3_step(statement_); }
    int64_t ColumnInt(int column) { return sqlite3_column_int64(statement_, column); }
    std::string ColumnBytes(int column) {
        const void* data = sqlite3_column_blob(statement_, column);
        int size = sqlite3_column_bytes(statement_, column);
        return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
    }

  private:
    sqlite3_stmt* statement_;
};

// Calls attempt() until it gives a result other than a busy one, sleeping a little between
// tries, until the deadline. Some locks are refused at once instead of being waited for
// (changing the journal mode while another process reads, for one), so the busy timeout
// alone does not cover them.
template <typename Attempt>
int RetryWhileBusy(sqlite3* db, Clock::time_point deadline, Attempt attempt) {
    for (int pause = 1;; pause = std::min(pause * 2, 20)) {
        WaitAtMostUntil(db, deadline);
        int rc = attempt();
        if (!IsBusy(rc) || Clock::now() >= deadline) return rc;
        const auto left = deadline - Clock::now();
        std::this_thread::sleep_for(
            std::min<Clock::duration>(std::chrono::milliseconds(pause), left));
    }
}

// Runs one SQL statement of our own without parameters once and puts the first column of
// its first row as text in result (the answer of a pragma; empty when there is no row).
int QueryOnce(sqlite3* db, const char* sql, std::optional<std::string>& result) {
    result.reset();
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            const unsigned char* text =
                rc == SQLITE_ROW ? sqlite3_column_text(statement, 0) : nullptr;
            result = text == nullptr ? "" : reinterpret_cast<const char*>(text);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

// QueryOnce, retried while busy. No value when it fails.
std::optional<std::string> QueryText(Clock::time_point deadline, sqlite3* db, const char* sql) {
    std::optional<std::string> result;
    RetryWhileBusy(db, deadline, [&] { return QueryOnce(db, sql, result); });
    return result;
}

// Puts the database in WAL mode. The switch needs the file to itself for a moment, and is
// refused at once (or leaves the old mode) while another process reads it, so it is
// retried like a busy lock.
bool SwitchToWal(Clock::time_point deadline, sqlite3* db) {
    if (QueryText(deadline, db, "PRAGMA journal_mode") == "wal") return true;
    int rc = RetryWhileBusy(db, deadline, [&] {
        std::optional<std::string> mode;
        int step = QueryOnce(db, "PRAGMA journal_mode=WAL", mode);
        return step == SQLITE_OK && mode != "wal" ? SQLITE_BUSY : step;
    });
    return rc == SQLITE_OK;
}

// Runs SQL text of our own (never text from a script), retrying while busy; a failed
// attempt is rolled back first.
bool Execute(Clock::time_point deadline, sqlite3* db, const char* sql) {
    int rc = RetryWhileBusy(db, deadline, [&] {
        int step = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (step != SQLITE_OK && sqlite3_get_autocommit(db) == 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return step;
    });
    return rc == SQLITE_OK;
}

}  // namespace

// ---- The open database --------------------------------------------------------------------

struct RegistryStore::Database {
    sqlite3* db = nullptr;
    pid_t owner = 0;  // the process that opened the connection
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* beginWrite = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* findKey = nullptr;
    sqlite3_stmt* insertKey = nullptr;
    sqlite3_stmt* firstSubkey = nullptr;
    sqlite3_stmt* subkeyNames = nullptr;
    sqlite3_stmt* valueNames = nullptr;
    sqlite3_stmt* readValue = nullptr;
    sqlite3_stmt* writeValue = nullptr;
    sqlite3_stmt* deleteValue = nullptr;
    sqlite3_stmt* deleteKeyValues = nullptr;
    sqlite3_stmt* deleteKey = nullptr;
    // Prepared on the first DeleteEverything, which only the fuzz targets call, many times.
    sqlite3_stmt* deleteAllValues = nullptr;
    sqlite3_stmt* deleteAllKeys = nullptr;

    ~Database() {
        for (sqlite3_stmt* s :
             {begin, beginWrite, commit, rollback, findKey, insertKey, firstSubkey, subkeyNames,
              valueNames, readValue, writeValue, deleteValue, deleteKeyValues, deleteKey,
              deleteAllValues, deleteAllKeys})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    bool Prepare() {
        struct {
            sqlite3_stmt** statement;
            const char* sql;
        } const statements[] = {
            {&begin, "BEGIN"},
            {&beginWrite, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
            {&findKey, "SELECT id FROM reg_keys WHERE parent = ?1 AND name = ?2"},
            {&insertKey, "INSERT INTO reg_keys(parent, name) VALUES (?1, ?2)"},
            {&firstSubkey, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1"},
            {&subkeyNames, "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY name"},
            {&valueNames, "SELECT name FROM reg_values WHERE key = ?1 ORDER BY rowid"},
            {&readValue, "SELECT type, data FROM reg_values WHERE key = ?1 AND name = ?2"},
            {&writeValue,
             "INSERT INTO reg_values(key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
             "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data"},
            {&deleteValue, "DELETE FROM reg_values WHERE key = ?1 AND name = ?2"},
            {&deleteKeyValues, "DELETE FROM reg_values WHERE key = ?1"},
            {&deleteKey, "DELETE FROM reg_keys WHERE id = ?1"},
        };
        for (const auto& s : statements)
            if (sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement,
                                   nullptr) != SQLITE_OK)
                return false;
        return true;
    }

    // Finds (or, with create, makes) the key at path below the hive. SQLITE_OK and its id,
    // kRefused when it does not exist or the path is malformed, or the SQLite failure.
    int WalkKey(RegistryRoot root, std::string_view path, bool create, int64_t& id) {
        std::optional<std::vector<std::string_view>> names = SplitKeyPath(path);
        if (!names) return kRefused;
        id = HiveId(root);
        for (std::string_view name : *names) {
            {
                Use find(findKey);
                int rc = find.Int(1, id).Text(2, name).Step();
                if (rc == SQLITE_ROW) {
                    id = find.ColumnInt(0);
                    continue;
                }
                if (rc != SQLITE_DONE) return rc;
            }
            if (!create) return kRefused;
            Use insert(insertKey);
            int rc = insert.Int(1, id).Text(2, name).Step();
            if (rc != SQLITE_DONE) return rc;
            id = sqlite3_last_insert_rowid(db);
        }
        return SQLITE_OK;
    }

    int Names(sqlite3_stmt* statement, int64_t id, std::vector<std::string>& names) {
        Use list(statement);
        list.Int(1, id);
        int rc;
        while ((rc = list.Step()) == SQLITE_ROW)
            names.push_back(list.ColumnBytes(0));
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

namespace {

// Whether a connection holds a registry of ours that passes its integrity check; empty
// tells whether the file holds no tables at all yet. False when it cannot be read.
bool CheckRegistry(Clock::time_point deadline, sqlite3* db, bool& empty) {
    std::optional<std::string> tables =
        QueryText(deadline, db, "SELECT count(*) FROM sqlite_schema");
    std::optional<std::string> appId = QueryText(deadline, db, "PRAGMA application_id");
    std::optional<std::string> version = QueryText(deadline, db, "PRAGMA user_version");
    if (!tables || !appId || !version) return false;
    empty = *tables == "0";
    if (empty) return true;
    if (*appId != std::to_string(kApplicationId)) return false;
    if (std::atoi(version->c_str()) > kSchemaVersion) return false;
    return QueryText(deadline, db, "PRAGMA quick_check") == "ok";
}

void Harden(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

// The file name as an SQLite URI: "file:" and the path with the characters a URI gives a
// meaning to percent-encoded.
std::string FileUri(const std::string& path, const char* query) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        } else {
            uri += char(c);
        }
    }
    return uri + "?" + query;
}

// A registry that we may not write (the file, or the folder SQLite keeps its shared-memory
// file in): read-only, and where even a reader's shared-memory file cannot be made,
// immutable (the file is read as it is, without locks; nobody who may write it is there
// to change it meanwhile). Writes through such a connection fail.
bool OpenReadOnly(Clock::time_point deadline, const std::string& path, sqlite3*& db) {
    // A database in use has its shared-memory file beside it (WAL readers and writers keep
    // one), and a reader then waits for the locks like everyone; only without one is the
    // file read as immutable.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const bool mayBeImmutable =
        access(folder.c_str(), W_OK) != 0 && access((path + "-shm").c_str(), F_OK) != 0;
    for (const char* query : {"mode=ro", "mode=ro&immutable=1"}) {
        if (std::string_view(query).find("immutable") != std::string_view::npos && !mayBeImmutable)
            break;
        if (db != nullptr) sqlite3_close(db);
        db = nullptr;
        if (sqlite3_open_v2(FileUri(path, query).c_str(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                                SQLITE_OPEN_EXRESCODE,
                            nullptr) != SQLITE_OK)
            continue;
        WaitAtMostUntil(db, deadline);
        Harden(db);
        bool empty = true;
        if (CheckRegistry(deadline, db, empty)) return !empty;
    }
    return false;
}

bool Writable(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    return access(path.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK) == 0;
}

// Opens and checks the database file. Nothing is written to a file that is not an empty
// database or a registry of ours, nor to one that fails its integrity check.
bool OpenDatabase(Clock::time_point deadline, const std::string& path, sqlite3*& db) {
    if (!PathPermitted(path)) return false;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !CreatePrivateFolders(path.substr(0, slash)))
        return false;
    // We create the file ourselves so that it gets mode 0600 (SQLite gives its journal
    // files the mode of the database); an existing file is never truncated.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
    else if (errno != EEXIST)
        return false;
    if (!Writable(path)) return OpenReadOnly(deadline, path, db);

    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                        nullptr) != SQLITE_OK)
        return false;
    WaitAtMostUntil(db, deadline);
    Harden(db);

    bool empty = true;
    if (!CheckRegistry(deadline, db, empty)) return false;
    if (sqlite3_db_readonly(db, "main") == 1) return !empty;

    // WAL lets readers and one writer work at once; with it, synchronous=NORMAL keeps the
    // database consistent after a crash or power loss while a commit costs no fsync (a
    // power loss may forget the last commits, as the Windows registry's lazy flush does).
    if (!SwitchToWal(deadline, db)) return false;
    if (!Execute(deadline, db, "PRAGMA synchronous=NORMAL")) return false;
    if (empty) {
        std::string create = std::string("BEGIN IMMEDIATE;") + kSchema +
                             "PRAGMA application_id=" + std::to_string(kApplicationId) +
                             ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
        if (!Execute(deadline, db, create.c_str())) return false;
    }
    return true;
}

}  // namespace

// ---- RegistryStore ------------------------------------------------------------------------

RegistryStore& RegistryStore::Shared() {
    static RegistryStore store{std::string()};
    return store;
}

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

RegistryStore::~RegistryStore() {
    Close();
}

void RegistryStore::Close() {
    std::lock_guard lock(mutex_);
    ForgetInheritedDatabase();
    database_.reset();
}

void RegistryStore::ForgetInheritedDatabase() {
    // A connection inherited through fork belongs to the parent: closing or using it here
    // would disturb the parent's locks and journal, and SQLite's per-file state in this
    // process is a copy of the parent's, so no new connection is safe either.
    if (database_ && database_->owner != getpid()) {
        static_cast<void>(database_.release());
        inherited_ = true;
    }
}

std::string RegistryStore::Path() const {
    return path_.empty() ? DefaultRegistryPath() : path_;
}

RegistryStore::Database* RegistryStore::Open(Clock::time_point deadline) {
    ForgetInheritedDatabase();
    if (inherited_) return nullptr;
    if (database_) {
        WaitAtMostUntil(database_->db, deadline);
        return database_.get();
    }
    auto database = std::make_unique<Database>();
    if (!OpenDatabase(deadline, Path(), database->db) || !database->Prepare()) return nullptr;
    database->owner = getpid();
    database_ = std::move(database);
    return database_.get();
}

// Runs work(database) inside one transaction (a write transaction takes the write lock at
// once, so it never fails half-way for a lock). work returns SQLITE_OK to commit; kRefused
// or an SQLite failure rolls back; a busy result rolls back and the transaction is tried
// again.
template <typename Work>
bool RegistryStore::Transaction(bool write, Work work, std::optional<RegistryWait> until) {
    const Clock::time_point deadline = DeadlineOf(until);
    Database* d = Open(deadline);
    if (d == nullptr) return false;
    int rc = RetryWhileBusy(d->db, deadline, [&] {
        int step;
        {
            Use begin(write ? d->beginWrite : d->begin);
            step = begin.Step();
        }
        if (step != SQLITE_DONE) return step;
        step = work(*d);
        if (step == SQLITE_OK) {
            Use commit(d->commit);
            step = commit.Step();
            if (step == SQLITE_DONE) return SQLITE_OK;
        }
        if (sqlite3_get_autocommit(d->db) == 0) {
            Use rollback(d->rollback);
            rollback.Step();
        }
        return step;
    });
    return rc == SQLITE_OK;
}

bool RegistryStore::CreateKey(RegistryRoot root, std::string_view key) {
    std::lock_guard lock(mutex_);
    return Transaction(true, [&](Database& d) {
        int64_t id;
        return d.WalkKey(root, key, true, id);
    });
}

bool RegistryStore::KeyExists(RegistryRoot root, std::string_view key) {
    std::lock_guard lock(mutex_);
    return Transaction(false, [&](Database& d) {
        int64_t id;
        return d.WalkKey(root, key, false, id);
    });
}

bool RegistryStore::DeleteKey(RegistryRoot root, std::string_view key) {
    std::lock_guard lock(mutex_);
    return Transaction(true, [&](Database& d) {
        int64_t id;
        int rc = d.WalkKey(root, key, false, id);
        if (rc != SQLITE_OK) return rc;
        if (id == HiveId(root)) return kRefused;
        {
            Use child(d.firstSubkey);
            rc = child.Int(1, id).Step();
            if (rc == SQLITE_ROW) return kRefused;
            if (rc != SQLITE_DONE) return rc;
        }
        {
            Use values(d.deleteKeyValues);
            rc = values.Int(1, id).Step();
            if (rc != SQLITE_DONE) return rc;
        }
        Use remove(d.deleteKey);
        rc = remove.Int(1, id).Step();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
}

std::optional<std::vector<std::string>> RegistryStore::Names(RegistryRoot root,
                                                             std::string_view key,
                                                             RegistryNames which) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    bool ok = Transaction(false, [&](Database& d) {
        names.clear();
        int64_t id;
        int rc = d.WalkKey(root, key, false, id);
        if (rc != SQLITE_OK) return rc;
        return d.Names(which == RegistryNames::Values ? d.valueNames : d.subkeyNames, id, names);
    });
    if (!ok) return std::nullopt;
    return names;
}

std::optional<RegistryValue> RegistryStore::ReadValue(RegistryRoot root, std::string_view key,
                                                      std::string_view name,
                                                      std::optional<RegistryWait> until) {
    std::lock_guard lock(mutex_);
    RegistryValue value;
    bool ok = Transaction(
        false,
        [&](Database& d) {
            int64_t id;
            int rc = d.WalkKey(root, key, false, id);
            if (rc != SQLITE_OK) return rc;
            Use read(d.readValue);
            rc = read.Int(1, id).Text(2, name).Step();
            if (rc == SQLITE_DONE) return kRefused;
            if (rc != SQLITE_ROW) return rc;
            value.type = static_cast<uint32_t>(read.ColumnInt(0));
            value.data = read.ColumnBytes(1);
            return SQLITE_OK;
        },
        until);
    if (!ok) return std::nullopt;
    return value;
}

bool RegistryStore::WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                               uint32_t type, std::string_view data,
                               std::optional<RegistryWait> until) {
    std::lock_guard lock(mutex_);
    return Transaction(
        true,
        [&](Database& d) {
            int64_t id;
            int rc = d.WalkKey(root, key, true, id);
            if (rc != SQLITE_OK) return rc;
            Use write(d.writeValue);
            rc = write.Int(1, id).Text(2, name).Int(3, type).Blob(4, data).Step();
            return rc == SQLITE_DONE ? SQLITE_OK : rc;
        },
        until);
}

bool RegistryStore::UpdateValue(
    RegistryRoot root, std::string_view key, std::string_view name,
    const std::function<std::optional<RegistryValue>(const std::optional<RegistryValue>&)>&
        choose) {
    std::lock_guard lock(mutex_);
    return Transaction(true, [&](Database& d) {
        int64_t id;
        int rc = d.WalkKey(root, key, true, id);
        if (rc != SQLITE_OK) return rc;
        std::optional<RegistryValue> current;
        {
            Use read(d.readValue);
            rc = read.Int(1, id).Text(2, name).Step();
            if (rc == SQLITE_ROW)
                current =
                    RegistryValue{static_cast<uint32_t>(read.ColumnInt(0)), read.ColumnBytes(1)};
            else if (rc != SQLITE_DONE)
                return rc;
        }
        std::optional<RegistryValue> next = choose(current);
        if (!next) return SQLITE_OK;
        Use write(d.writeValue);
        rc = write.Int(1, id).Text(2, name).Int(3, next->type).Blob(4, next->data).Step();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
}

bool RegistryStore::DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) {
    std::lock_guard lock(mutex_);
    return Transaction(true, [&](Database& d) {
        int64_t id;
        int rc = d.WalkKey(root, key, false, id);
        if (rc != SQLITE_OK) return rc;
        Use remove(d.deleteValue);
        rc = remove.Int(1, id).Text(2, name).Step();
        if (rc != SQLITE_DONE) return rc;
        return sqlite3_changes(d.db) == 1 ? SQLITE_OK : kRefused;
    });
}

bool RegistryStore::DeleteEverything() {
    std::lock_guard lock(mutex_);
    return Transaction(true, [](Database& d) {
        for (auto [statement, sql] : {std::pair{&d.deleteAllValues, "DELETE FROM reg_values"},
                                      std::pair{&d.deleteAllKeys,
                                                "DELETE FROM reg_keys WHERE parent != 0"}}) {
            if (*statement == nullptr) {
                const int rc = sqlite3_prepare_v3(d.db, sql, -1, SQLITE_PREPARE_PERSISTENT,
                                                  statement, nullptr);
                if (rc != SQLITE_OK) return rc;
            }
            const int rc = Use(*statement).Step();
            if (rc != SQLITE_DONE) return rc;
        }
        return SQLITE_OK;
    });
}

std::string DefaultRegistryPath() {
    return UserConfigFolder() + "/registry.sqlite";
}

}  // namespace platform
