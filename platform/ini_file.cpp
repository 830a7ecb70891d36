// INI files: line model, Windows profile rules, text decoding and atomic rewriting.
#include "platform/ini_file.h"

#include "platform/config_folder.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/unicode.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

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

// Replaces the file at path by bytes: a new file in the same folder is written, flushed
// to disk, given the old file's permissions and owner, and renamed over the old one.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    size_t slash = path.find_last_of('/');
    std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = path.substr(prefix.size());
    std::string folder = prefix.empty() ? "." : prefix;
    if (name.empty()) return false;

    struct stat old;
    bool exists = stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + "." + name + ".tmp" + std::to_string(getpid()) + "-" +
               std::to_string(counter++);
        // A new file gets the usual permissions (0666 less the umask); a rewritten one
        // gets the old file's below.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = WriteAll(fd, bytes);
    if (ok && exists) {
        if (old.st_uid != geteuid() || old.st_gid != getegid()) {
            // Only a privileged process can give the file back to its owner; a refusal
            // leaves the new file owned by us, as any editor would.
            [[maybe_unused]] int ignored = fchown(fd, old.st_uid, old.st_gid);
        }
        ok = fchmod(fd, old.st_mode & 07777) == 0;  // after fchown, which clears set-id bits
    }
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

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
    if (fileName.empty()) return std::nullopt;
    std::string bytes;
    if (ReadFileBytes(ResolveIniPath(fileName), bytes) != ReadResult::Ok) return std::nullopt;
    return IniDocument::Parse(bytes).Value(section, key);
}

namespace {

// Loads the file, lets change edit the document and writes the result back. change
// returns false when it refuses or when there is nothing to write (result says which).
template <typename Change>
bool RewriteIniFile(std::string_view fileName, bool missingIsSuccess, Change change) {
    if (fileName.empty()) return false;
    std::string path = WriteTarget(ResolveIniPath(fileName));
    IniDocument document;
    bool exists = false;
    if (!LoadForChange(path, document, exists)) return false;
    if (!exists && missingIsSuccess) return true;
    bool changed = false;
    if (!change(document, changed)) return false;
    if (!changed) return true;
    if (IsBareName(fileName) && !EnsureUserConfigFolder()) return false;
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
