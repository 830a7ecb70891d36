// INI files: line model, Windows profile rules, text decoding and atomic rewriting.
#include "platform/ini_file.h"

#include "platform/config_folder.h"
#include "platform/file_system.h"
#include "platform/path_guard.h"
#include "platform/paths.h"
#include "platform/unicode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// ---- Text -------------------------------------------------------------------------------

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Encodes valid UTF-8 text as Windows-1252; empty when a character has no byte there.
std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t len = DecodeUtf8Sequence(text, i, cp);
        if (len == 0) return std::nullopt;
        i += len;
        const std::optional<unsigned char> byte = Windows1252Byte(cp);
        if (!byte) return std::nullopt;
        out.push_back(char(*byte));
    }
    return out;
}

// ---- Line classification ----------------------------------------------------------------

// The section name of a section line, or empty when the line is no section line.
std::optional<std::string_view> SectionName(std::string_view text) {
    std::string_view t = Trim(text);
    if (t.empty() || t.front() != '[') return std::nullopt;
    size_t close = t.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;  // trimmed
    size_t valueStart;     // offset in the line of the value's first character
    size_t valueEnd;       // offset one past its last character
};

std::optional<KeyLine> ParseKeyLine(std::string_view text) {
    std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    size_t start = eq + 1;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    size_t end = text.size();
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return KeyLine{Trim(text.substr(0, eq)), start, end};
}

bool IsEntry(std::string_view text) {
    std::string_view t = Trim(text);
    return !t.empty() && t.front() != ';';
}

bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// ---- Files ------------------------------------------------------------------------------

enum class ReadResult { Ok, Missing, Failed };

// Reads a regular file (O_NONBLOCK keeps a FIFO in the file's place from blocking us).
ReadResult ReadFileBytes(const std::string& path, std::string& out) {
    if (!PathPermitted(path)) return ReadResult::Failed;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadResult::Failed;
    }
    out.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buffer, size_t(n));
    }
    close(fd);
    return ReadResult::Ok;
}

// Replaces the file at path by bytes through the file layer's atomic writer, which
// keeps the old file's mode, owner and group. An INI file is rewritten whatever its
// permission bits, as the profile functions always did here.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer;
    writer.AllowReadOnlyTarget();
    return writer.Open(path) && writer.Write(bytes) && writer.Commit();
}

// How long a rewrite waits for another process's rewrite of the same file. A holder
// keeps the lock for one read-modify-write only, so the bound is met only when a
// process hangs with the lock, or holds it on purpose; the rewrite then goes ahead.
constexpr std::chrono::milliseconds kLockWait(10000);

// Takes the exclusive lock on fd, waiting at most bound; false when the time ran out. The
// wait blocks in the kernel (in a helper thread, so that it can be given up), which hands
// the lock to a waiter as soon as it is free: waiting by polling would let a process that
// writes key after key take it again and again while the others sleep.
bool LockWithin(int fd, std::chrono::milliseconds bound) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    // The helper locks a duplicate of fd: the lock belongs to the open file, which both
    // share, so it stays when the helper closes its duplicate, and goes when fd is closed.
    const int waiting = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (waiting < 0) return false;
    struct Outcome {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        bool locked = false;
    };
    auto outcome = std::make_shared<Outcome>();
    try {
        std::thread([outcome, waiting] {
            int result;
            do {
                result = flock(waiting, LOCK_EX);
            } while (result != 0 && errno == EINTR);
            close(waiting);
            std::lock_guard<std::mutex> hold(outcome->mutex);
            outcome->done = true;
            outcome->locked = result == 0;
            outcome->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        close(waiting);
        return false;
    }
    std::unique_lock<std::mutex> hold(outcome->mutex);
    outcome->changed.wait_for(hold, bound, [&] { return outcome->done; });
    // A helper still waiting takes the lock later and drops it at once with its duplicate,
    // or when this process closes fd.
    return outcome->locked;
}

// The advisory lock every rewrite of one INI file holds from reading the file to
// renaming the new version over it, so that two processes' changes never overwrite
// each other. It is a lock file ".NAME.gvlock" beside the INI file rather than the file
// itself, which each rewrite replaces and which readers of other programs open freely.
// The lock file is made readable and writable by those who may write the INI file
// (owner, group, others by its write bits), and given its owner and group, so nobody
// who may only read the file can hold its writers up.
class IniRewriteLock {
  public:
    explicit IniRewriteLock(const std::string& iniPath) {
        const size_t slash = iniPath.rfind('/');
        const std::string prefix = slash == std::string::npos ? "" : iniPath.substr(0, slash + 1);
        const std::string lockPath = prefix + "." + iniPath.substr(prefix.size()) + ".gvlock";
        struct stat ini;
        const bool iniExists = stat(iniPath.c_str(), &ini) == 0;
        const mode_t writers = iniExists ? (ini.st_mode & 0222) : 0200;
        const mode_t mode = writers | (writers << 1) | 0600;
        constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, mode);
        if (fd_ >= 0) {
            // fchmod: the umask must not take the group's access away again.
            [[maybe_unused]] int ignored = fchmod(fd_, mode);
            if (iniExists && (ini.st_uid != geteuid() || ini.st_gid != getegid()))
                ignored = fchown(fd_, ini.st_uid, ini.st_gid);
        } else if (errno == EEXIST) {
            fd_ = open(lockPath.c_str(), O_RDWR | kFlags);
            if (fd_ < 0) fd_ = open(lockPath.c_str(), O_RDONLY | kFlags);
        }
        struct stat st;
        if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            close(fd_);
            fd_ = -1;
        }
        // Without a lock file (a folder we may not write, say) the rewrite itself fails
        // or stands alone; either way there is nothing to wait for.
        if (fd_ < 0) return;
        LockWithin(fd_, kLockWait);
    }
    ~IniRewriteLock() {
        if (fd_ >= 0) close(fd_);  // closing releases the lock
    }
    IniRewriteLock(const IniRewriteLock&) = delete;
    IniRewriteLock& operator=(const IniRewriteLock&) = delete;

  private:
    int fd_ = -1;
};

// Loads the document of an INI file for a change. Missing files give an empty document;
// false when the file exists but cannot be read, so that nothing is lost by a rewrite.
bool LoadForChange(const std::string& path, IniDocument& document, bool& exists) {
    std::string bytes;
    switch (ReadFileBytes(path, bytes)) {
        case ReadResult::Ok:
            exists = true;
            document = IniDocument::Parse(bytes);
            return true;
        case ReadResult::Missing:
            exists = false;
            document = IniDocument::Parse("");
            return true;
        case ReadResult::Failed:
            break;
    }
    return false;
}

// A file name names nothing when it is empty or holds a NUL character, which would cut
// it short on its way to the system.
bool UsableFileName(std::string_view fileName) {
    return !fileName.empty() && fileName.find('\0') == std::string_view::npos;
}

bool IsBareName(std::string_view fileName) {
    return fileName.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

// ---- IniDocument ------------------------------------------------------------------------

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    std::string text;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF" && IsValidUtf8(bytes.substr(3))) {
        doc.encoding_ = Encoding::Utf8WithBom;
        text = bytes.substr(3);
    } else if (IsValidUtf8(bytes)) {
        doc.encoding_ = Encoding::Utf8;
        text = bytes;
    } else {
        doc.encoding_ = Encoding::Windows1252;
        text = Windows1252ToUtf8(bytes);
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t brk = text.find_first_of("\r\n", start);
        if (brk == std::string::npos) {
            doc.lines_.push_back({text.substr(start), ""});
            break;
        }
        size_t len = (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1;
        doc.lines_.push_back({text.substr(start, brk - start), text.substr(brk, len)});
        start = brk + len;
    }
    return doc;
}

std::string IniDocument::Serialize() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.ending;
    }
    switch (encoding_) {
        case Encoding::Utf8:
            return text;
        case Encoding::Utf8WithBom:
            return "\xEF\xBB\xBF" + text;
        case Encoding::Windows1252:
            if (std::optional<std::string> bytes = Utf8ToWindows1252(text)) return *bytes;
            return text;
    }
    return text;
}

std::string IniDocument::NewLineEnding() const {
    for (const Line& line : lines_)
        if (!line.ending.empty()) return line.ending;
    return "\n";
}

std::optional<IniDocument::SectionRange> IniDocument::FindSection(std::string_view section) const {
    section = Trim(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::optional<std::string_view> name = SectionName(lines_[i].text);
        if (!name || !EqualsIgnoringAsciiCase(*name, section)) continue;
        SectionRange range{i, i + 1, i};
        while (range.end < lines_.size() && !SectionName(lines_[range.end].text)) {
            if (IsEntry(lines_[range.end].text)) range.lastEntry = range.end;
            ++range.end;
        }
        return range;
    }
    return std::nullopt;
}

std::optional<size_t> IniDocument::FindKey(const SectionRange& range, std::string_view key) const {
    key = Trim(key);
    if (key.empty()) return std::nullopt;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        std::optional<KeyLine> line = ParseKeyLine(lines_[i].text);
        if (line && EqualsIgnoringAsciiCase(line->key, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
    std::optional<SectionRange> range = FindSection(section);
    if (!range) return std::nullopt;
    std::optional<size_t> index = FindKey(*range, key);
    if (!index) return std::nullopt;
    const std::string& text = lines_[*index].text;
    KeyLine line = *ParseKeyLine(text);
    std::string_view value(text.data() + line.valueStart, line.valueEnd - line.valueStart);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

void IniDocument::InsertLine(size_t index, std::string text) {
    // The line before the new one keeps a line ending; the new line takes over the old
    // ending of that line, so a file without a final line break still ends without one.
    std::string ending = NewLineEnding();
    if (index > 0 && lines_[index - 1].ending.empty()) {
        lines_[index - 1].ending = ending;
        if (index == lines_.size()) ending.clear();
    }
    lines_.insert(lines_.begin() + std::ptrdiff_t(index), Line{std::move(text), ending});
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value) ||
        key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' ||
        key.front() == ';' || !IsValidUtf8(section) || !IsValidUtf8(key) || !IsValidUtf8(value))
        return false;

    std::optional<SectionRange> range = FindSection(section);
    if (!range) {
        if (!lines_.empty() && !Trim(lines_.back().text).empty()) InsertLine(lines_.size(), "");
        InsertLine(lines_.size(), "[" + std::string(section) + "]");
        InsertLine(lines_.size(), std::string(key) + "=" + std::string(value));
        return true;
    }
    if (std::optional<size_t> index = FindKey(*range, key)) {
        std::string& text = lines_[*index].text;
        KeyLine line = *ParseKeyLine(text);
        text.replace(line.valueStart, std::string::npos, value);
        return true;
    }
    InsertLine(range->lastEntry + 1, std::string(key) + "=" + std::string(value));
    return true;
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    std::optional<SectionRange> range = FindSection(section);
    if (!range) return false;
    std::optional<size_t> index = FindKey(*range, key);
    if (!index) return false;
    if (*index + 1 == lines_.size() && *index > 0)
        lines_[*index - 1].ending = lines_[*index].ending;
    lines_.erase(lines_.begin() + std::ptrdiff_t(*index));
    return true;
}

bool IniDocument::RemoveSection(std::string_view section) {
    std::optional<SectionRange> range = FindSection(section);
    if (!range) return false;
    size_t begin = range->header;
    size_t end = range->lastEntry + 1;
    while (end < range->end && Trim(lines_[end].text).empty())
        ++end;
    if (end == lines_.size()) {
        while (begin > 0 && Trim(lines_[begin - 1].text).empty())
            --begin;
        // The new last line ends as the old last line did.
        if (begin > 0) lines_[begin - 1].ending = lines_.back().ending;
    }
    lines_.erase(lines_.begin() + std::ptrdiff_t(begin), lines_.begin() + std::ptrdiff_t(end));
    return true;
}

// ---- Files ------------------------------------------------------------------------------

std::string ResolveIniPath(std::string_view fileName) {
    if (IsBareName(fileName)) return UserConfigFolder() + "/" + std::string(fileName);
    return FileSystemPath(fileName);
}

std::optional<std::string> ReadIniValue(std::string_view fileName, std::string_view section,
                                        std::string_view key) {
    if (!UsableFileName(fileName)) return std::nullopt;
    std::string bytes;
    if (ReadFileBytes(ResolveIniPath(fileName), bytes) != ReadResult::Ok) return std::nullopt;
    return IniDocument::Parse(bytes).Value(section, key);
}

namespace {

// Loads the file, lets change edit the document and writes the result back. change
// returns false when it refuses or when there is nothing to write (result says which).
template <typename Change>
bool RewriteIniFile(std::string_view fileName, bool missingIsSuccess, Change change) {
    if (!UsableFileName(fileName)) return false;
    // The lock file lives beside the INI file, so a write makes the configuration
    // folder first; a deletion never needs it (without the folder there is no file).
    if (!missingIsSuccess && IsBareName(fileName) && !EnsureUserConfigFolder()) return false;
    const std::optional<std::string> target = WriteTarget(ResolveIniPath(fileName));
    if (!target) return false;
    const std::string& path = *target;
    IniRewriteLock lock(path);
    IniDocument document;
    bool exists = false;
    if (!LoadForChange(path, document, exists)) return false;
    if (!exists && missingIsSuccess) return true;
    bool changed = false;
    if (!change(document, changed)) return false;
    if (!changed) return true;
    return ReplaceFileAtomically(path, document.Serialize());
}

}  // namespace

bool WriteIniValue(std::string_view fileName, std::string_view section, std::string_view key,
                   std::string_view value) {
    return RewriteIniFile(fileName, false, [&](IniDocument& document, bool& changed) {
        changed = document.SetValue(section, key, value);
        return changed;
    });
}

bool DeleteIniKey(std::string_view fileName, std::string_view section, std::string_view key) {
    return RewriteIniFile(fileName, true, [&](IniDocument& document, bool& changed) {
        changed = document.RemoveKey(section, key);
        return true;
    });
}

bool DeleteIniSection(std::string_view fileName, std::string_view section) {
    return RewriteIniFile(fileName, true, [&](IniDocument& document, bool& changed) {
        changed = document.RemoveSection(section);
        return true;
    });
}

}  // namespace platform
