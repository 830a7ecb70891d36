// SPDX-License-Identifier: MIT
// INI files: line model, Windows profile rules, text decoding and atomic rewriting.
#include "platform/ini_file.h"

#include "platform/config_folder.h"
#include "platform/file_system.h"
#include "platform/ini_write_lock.h"
#include "platform/path_guard.h"
#include "platform/paths.h"
#include "platform/unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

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

// What tells one version of a file from another: another process's rewrite makes a new
// inode, and a change in place changes the size or the times.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {0, 0};
    struct timespec changed = {0, 0};

    static FileVersion Of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileVersion& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// Reads a regular file (O_NONBLOCK keeps a FIFO in the file's place from blocking us). On
// success fd is left open on the file and version is the one read: taken before the first
// byte, so that a change while reading shows as a new version next time.
ReadResult ReadFileBytes(const std::string& path, std::string& out, int& fd, FileVersion& version) {
    fd = -1;
    if (!PathPermitted(path)) return ReadResult::Failed;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st;
    if (fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(file);
        return ReadResult::Failed;
    }
    version = FileVersion::Of(st);
    out.clear();
    out.reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = read(file, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(file);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buffer, size_t(n));
    }
    fd = file;
    return ReadResult::Ok;
}

// The parsed documents of the INI files used lately, each valid while its file is the
// version it was read from (or written as). Each entry keeps its file open, so that the
// inode cannot be freed and handed to a newer file that would then look like the same
// version. A few files are kept, the least recently used going first.
class IniCache {
  public:
    // The document of path when version is the one cached; nullptr otherwise.
    IniDocument* Find(const std::string& path, const FileVersion& version) {
        for (Entry& entry : entries_)
            if (entry.path == path) {
                entry.lastUse = ++clock_;
                return entry.version == version ? &entry.document : nullptr;
            }
        return nullptr;
    }
    // Keeps document as path's, of the version of the open file fd (which the cache now
    // owns), and returns it.
    IniDocument* Store(const std::string& path, int fd, const FileVersion& version,
                       IniDocument&& document) {
        Drop(path);
        if (entries_.size() >= kEntries) {
            auto oldest = std::min_element(
                entries_.begin(), entries_.end(),
                [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
            close(oldest->fd);
            entries_.erase(oldest);
        }
        entries_.push_back({path, fd, version, std::move(document), ++clock_});
        return &entries_.back().document;
    }
    void Drop(const std::string& path) {
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
            if (entry->path == path) {
                close(entry->fd);
                entries_.erase(entry);
                return;
            }
    }
    std::mutex& Mutex() { return mutex_; }

  private:
    static constexpr size_t kEntries = 8;
    struct Entry {
        std::string path;
        int fd;
        FileVersion version;
        IniDocument document;
        uint64_t lastUse;
    };
    std::vector<Entry> entries_;
    uint64_t clock_ = 0;
    std::mutex mutex_;
};

IniCache& Cache() {
    static IniCache* cache = new IniCache;  // never destroyed: used until the process ends
    return *cache;
}

// The version of the file at path, by stat; false when it is missing or no regular file.
bool CurrentVersion(const std::string& path, FileVersion& version, bool& missing) {
    struct stat st;
    missing = false;
    if (stat(path.c_str(), &st) != 0) {
        missing = errno == ENOENT;
        return false;
    }
    if (!S_ISREG(st.st_mode)) return false;
    version = FileVersion::Of(st);
    return true;
}

// The document of the file at path: the cached one when it is current, otherwise the file
// is read, parsed and cached. Missing when there is no file, Failed when it exists but
// cannot be read, so that nothing is lost by a rewrite. The cache's mutex is held.
ReadResult CurrentDocument(const std::string& path, IniDocument*& document) {
    IniCache& cache = Cache();
    document = nullptr;
    FileVersion version;
    bool missing = false;
    if (CurrentVersion(path, version, missing) && PathPermitted(path))
        if ((document = cache.Find(path, version)) != nullptr) return ReadResult::Ok;
    std::string bytes;
    int fd = -1;
    const ReadResult result = ReadFileBytes(path, bytes, fd, version);
    if (result == ReadResult::Ok)
        document = cache.Store(path, fd, version, IniDocument::Parse(bytes));
    else
        cache.Drop(path);
    return result;
}

// Writes document over the file at path through the file layer's atomic writer, which
// keeps the old file's mode, owner and group, and caches it as the file's new version.
// An INI file is rewritten whatever its permission bits, as the profile functions always
// did here. The bytes are in the file and visible to every reader when this returns; they
// are not flushed to the disk (see AtomicFileWriter::SetFrequentRewrite).
bool ReplaceFileAtomically(const std::string& path, IniDocument&& document) {
    AtomicFileWriter writer;
    writer.AllowReadOnlyTarget();
    writer.SetFrequentRewrite();
    int kept = -1;
    if (!writer.Open(path) ||
        !document.WriteBytes([&](std::string_view bytes) { return writer.Write(bytes); }) ||
        !writer.Commit(&kept))
        return false;
    // A document that would not read back as itself is read again next time.
    struct stat st;
    if (kept >= 0 && document.ReadsBackAsItself() && fstat(kept, &st) == 0)
        Cache().Store(path, kept, FileVersion::Of(st), std::move(document));
    else if (kept >= 0)
        close(kept);
    return true;
}

// Removes the lock file ".NAME.gvlock" that earlier versions kept beside an INI file,
// when it is this user's or the INI file's owner's (who made it there).
void RemoveOldLockFile(const std::string& iniPath) {
    const size_t slash = iniPath.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : iniPath.substr(0, slash + 1);
    const std::string lockPath = prefix + "." + iniPath.substr(prefix.size()) + ".gvlock";
    struct stat lock;
    if (lstat(lockPath.c_str(), &lock) != 0 || !S_ISREG(lock.st_mode)) return;
    struct stat ini;
    if (lock.st_uid == geteuid() || (stat(iniPath.c_str(), &ini) == 0 && ini.st_uid == lock.st_uid))
        unlink(lockPath.c_str());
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

namespace {

// The lower-case ASCII form of a trimmed name: the key of the section and key indexes.
std::string FoldedName(std::string_view name) {
    std::string folded(Trim(name));
    for (char& c : folded)
        c = LowerAscii(c);
    return folded;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF" && IsValidUtf8(bytes.substr(3))) {
        doc.encoding_ = Encoding::Utf8WithBom;
        doc.text_ = bytes.substr(3);
    } else if (IsValidUtf8(bytes)) {
        doc.encoding_ = Encoding::Utf8;
        doc.text_ = bytes;
    } else {
        doc.encoding_ = Encoding::Windows1252;
        doc.text_ = Windows1252ToUtf8(bytes);
    }
    doc.Reindex();
    return doc;
}

void IniDocument::Reindex() {
    starts_.clear();
    sections_.clear();
    firstSection_.clear();
    size_t start = 0;
    while (start < text_.size()) {
        starts_.push_back(start);
        const size_t brk = text_.find_first_of("\r\n", start);
        if (brk == std::string::npos) break;
        const bool crlf = text_[brk] == '\r' && brk + 1 < text_.size() && text_[brk + 1] == '\n';
        start = brk + (crlf ? 2 : 1);
    }
    starts_.push_back(text_.size());
    for (size_t i = 0; i < LineCount(); ++i) {
        const std::string_view text = LineText(i);
        if (std::optional<std::string_view> name = SectionName(text)) {
            firstSection_.emplace(FoldedName(*name), sections_.size());
            sections_.push_back({{i, i + 1, i}, {}});
            continue;
        }
        if (sections_.empty()) continue;
        Section& section = sections_.back();
        section.range.end = i + 1;
        if (!IsEntry(text)) continue;
        section.range.lastEntry = i;
        if (std::optional<KeyLine> line = ParseKeyLine(text); line && !line->key.empty())
            section.keys.emplace(FoldedName(line->key), i - section.range.header);
    }
}

std::string_view IniDocument::LineText(size_t index) const {
    std::string_view line(text_.data() + starts_[index], starts_[index + 1] - starts_[index]);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

std::string_view IniDocument::LineEnding(size_t index) const {
    const size_t textEnd = starts_[index] + LineText(index).size();
    return std::string_view(text_.data() + textEnd, starts_[index + 1] - textEnd);
}

std::string IniDocument::Serialize() const {
    switch (encoding_) {
        case Encoding::Utf8:
            return text_;
        case Encoding::Utf8WithBom:
            return "\xEF\xBB\xBF" + text_;
        case Encoding::Windows1252:
            if (std::optional<std::string> bytes = Utf8ToWindows1252(text_)) return *bytes;
            return text_;
    }
    return text_;
}

std::string IniDocument::NewLineEnding() const {
    for (size_t i = 0; i < LineCount(); ++i)
        if (std::string_view ending = LineEnding(i); !ending.empty()) return std::string(ending);
    return "\n";
}

std::optional<IniDocument::SectionRange> IniDocument::FindSection(std::string_view section) const {
    const auto found = firstSection_.find(FoldedName(section));
    if (found == firstSection_.end()) return std::nullopt;
    return sections_[found->second].range;
}

std::optional<size_t> IniDocument::FindKey(std::string_view section, std::string_view key) const {
    const auto found = firstSection_.find(FoldedName(section));
    if (found == firstSection_.end()) return std::nullopt;
    const Section& s = sections_[found->second];
    const auto line = s.keys.find(FoldedName(key));
    if (line == s.keys.end()) return std::nullopt;
    return s.range.header + line->second;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
    std::optional<size_t> index = FindKey(section, key);
    if (!index) return std::nullopt;
    const std::string_view text = LineText(*index);
    KeyLine line = *ParseKeyLine(text);
    std::string_view value = text.substr(line.valueStart, line.valueEnd - line.valueStart);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

void IniDocument::Splice(size_t line, size_t begin, size_t end, std::string_view bytes) {
    text_.replace(begin, end - begin, bytes);
    const ptrdiff_t shift = ptrdiff_t(bytes.size()) - ptrdiff_t(end - begin);
    for (size_t i = line + 1; i < starts_.size(); ++i)
        starts_[i] = size_t(ptrdiff_t(starts_[i]) + shift);
}

void IniDocument::InsertLine(size_t index, std::string_view text) {
    // The line before the new one keeps a line ending; the new line takes over the old
    // ending of that line, so a file without a final line break still ends without one.
    std::string ending = NewLineEnding();
    if (index > 0 && LineEnding(index - 1).empty()) {
        Splice(index - 1, starts_[index], starts_[index], ending);
        if (index == LineCount()) ending.clear();
    }
    const size_t at = starts_[index];
    const std::string line = std::string(text) + ending;
    text_.insert(at, line);
    starts_.insert(starts_.begin() + ptrdiff_t(index), at);
    for (size_t i = index + 1; i < starts_.size(); ++i)
        starts_[i] += line.size();
    // A CR before a line that now begins with LF (or the new line's own CR before one)
    // would read back as one CR LF: the document then becomes what reading gives.
    const auto crBeforeLf = [&](size_t boundary) {
        return boundary > 0 && boundary < text_.size() && text_[boundary - 1] == '\r' &&
               text_[boundary] == '\n';
    };
    // Only additions at a section's end, or of a section at the document's end, are
    // indexed in place; anything else is rare and indexed anew.
    const bool isSection = SectionName(text).has_value();
    bool inPlace = !crBeforeLf(at) && !crBeforeLf(at + line.size());
    if (isSection)
        inPlace = inPlace && index + 1 == LineCount();
    else
        inPlace = inPlace && !sections_.empty() && index > sections_.front().range.header;
    if (!inPlace) {
        Reindex();
        return;
    }
    if (isSection) {
        firstSection_.emplace(FoldedName(*SectionName(text)), sections_.size());
        sections_.push_back({{index, index + 1, index}, {}});
        return;
    }
    // The section the line joins: the last one whose section line is before it.
    auto owner = std::upper_bound(sections_.begin(), sections_.end(), index,
                                  [](size_t i, const Section& s) { return i <= s.range.header; });
    Section& section = *(owner - 1);
    const size_t offset = index - section.range.header;
    if (index <= section.range.lastEntry)
        for (auto& [name, keyOffset] : section.keys)
            if (keyOffset >= offset) ++keyOffset;
    for (auto later = owner; later != sections_.end(); ++later) {
        ++later->range.header;
        ++later->range.end;
        ++later->range.lastEntry;
    }
    ++section.range.end;
    if (section.range.lastEntry >= index && section.range.lastEntry != section.range.header)
        ++section.range.lastEntry;
    if (!IsEntry(text)) return;
    section.range.lastEntry = std::max(section.range.lastEntry, index);
    if (std::optional<KeyLine> key = ParseKeyLine(text); key && !key->key.empty()) {
        auto [place, added] = section.keys.emplace(FoldedName(key->key), offset);
        if (!added && place->second > offset) place->second = offset;
    }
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
        if (LineCount() > 0 && !Trim(LineText(LineCount() - 1)).empty())
            InsertLine(LineCount(), "");
        InsertLine(LineCount(), "[" + std::string(section) + "]");
        InsertLine(LineCount(), std::string(key) + "=" + std::string(value));
        return true;
    }
    if (std::optional<size_t> index = FindKey(section, key)) {
        const std::string_view text = LineText(*index);
        const KeyLine line = *ParseKeyLine(text);
        Splice(*index, starts_[*index] + line.valueStart, starts_[*index] + text.size(), value);
        return true;
    }
    InsertLine(range->lastEntry + 1, std::string(key) + "=" + std::string(value));
    return true;
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    std::optional<size_t> index = FindKey(section, key);
    if (!index) return false;
    size_t begin = starts_[*index];
    size_t end = starts_[*index + 1];
    // The new last line ends as the removed last line did.
    if (*index + 1 == LineCount() && *index > 0) {
        begin -= LineEnding(*index - 1).size();
        end -= LineEnding(*index).size();
    }
    text_.erase(begin, end - begin);
    Reindex();
    return true;
}

bool IniDocument::RemoveSection(std::string_view section) {
    std::optional<SectionRange> range = FindSection(section);
    if (!range) return false;
    size_t begin = range->header;
    size_t end = range->lastEntry + 1;
    while (end < range->end && Trim(LineText(end)).empty())
        ++end;
    size_t from = starts_[begin];
    if (end == LineCount()) {
        while (begin > 0 && Trim(LineText(begin - 1)).empty())
            --begin;
        // The new last line ends as the old last line did.
        from = starts_[begin];
        if (begin > 0) from -= LineEnding(begin - 1).size();
    }
    size_t to = starts_[end];
    if (end == LineCount() && begin > 0) to = text_.size() - LineEnding(LineCount() - 1).size();
    text_.erase(from, to - from);
    Reindex();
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
    std::lock_guard<std::mutex> hold(Cache().Mutex());
    IniDocument* document = nullptr;
    if (CurrentDocument(ResolveIniPath(fileName), document) != ReadResult::Ok) return std::nullopt;
    return document->Value(section, key);
}

namespace {

// Loads the file, lets change edit the document and writes the result back. change
// returns false when it refuses or when there is nothing to write (result says which).
template <typename Change>
bool RewriteIniFile(std::string_view fileName, bool missingIsSuccess, Change change) {
    if (!UsableFileName(fileName)) return false;
    if (!missingIsSuccess && IsBareName(fileName) && !EnsureUserConfigFolder()) return false;
    const std::optional<std::string> target = WriteTarget(ResolveIniPath(fileName));
    if (!target) return false;
    const std::string& path = *target;
    RemoveOldLockFile(path);
    IniWriteLock lock(path);
    std::lock_guard<std::mutex> hold(Cache().Mutex());
    IniDocument* current = nullptr;
    const ReadResult read = CurrentDocument(path, current);
    if (read == ReadResult::Failed) return false;
    if (read == ReadResult::Missing && missingIsSuccess) return true;
    // The change is made on the cached document itself: a copy would cost as much as the
    // change. A refused change leaves it as it was; a written one goes back into the cache
    // as the new version, and a failed write leaves the file to be read again.
    IniDocument fresh;
    IniDocument& document = current != nullptr ? *current : fresh;
    bool changed = false;
    if (!change(document, changed)) return false;
    if (!changed) return true;
    IniDocument written = std::move(document);
    Cache().Drop(path);
    return ReplaceFileAtomically(path, std::move(written));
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
