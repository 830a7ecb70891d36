// INI files: reading and rewriting [section] / key=value text files with Windows semantics.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One INI file held in memory as its lines, so that a rewrite keeps every line it does not
// change byte for byte: comments, blank lines, unrelated keys, their order and each line's
// own line ending.
//
// The rules are those of the Windows profile functions: a line whose first non-blank
// character is "[" and that holds a "]" starts a section (the name is the trimmed text
// between the "[" and the last "]"); a line beginning with ";" is a comment; any other line
// with a "=" is a key (the trimmed text before the first "=") and its value (the trimmed
// text after it). Lines before the first section belong to no section. Section and key
// names are matched without regard to ASCII case, and the first match wins, both for the
// section and for the key inside it. Names given by the caller are trimmed the same way.
class IniDocument {
  public:
    // Reads the bytes of a file: UTF-8 (a leading byte order mark is dropped and put back
    // on writing), or Windows-1252 when the bytes are not valid UTF-8. Lines may end in
    // CR LF, LF or CR. Never fails: every byte sequence is some document.
    static IniDocument Parse(std::string_view bytes);

    // The bytes of the document. Untouched lines come out as they went in. A document read
    // as Windows-1252 stays Windows-1252 while all its text fits that code page; otherwise,
    // and for new documents, the text is UTF-8.
    std::string Serialize() const;

    // The value of key in section: trimmed, and without its quotes when it is enclosed in
    // a matching pair of double or single quotes. No value (std::nullopt) when the section
    // or the key is absent; a key that is present with an empty value gives an empty text.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Sets the value of key in section. The first matching key gets the new value in place
    // (the text up to the old value's first character is kept); a key the section lacks is
    // added after the section's last entry (the last line that is neither blank nor a
    // comment), or straight after the section line when it has none; a missing section is
    // appended at the end, after a blank line. New lines take the line ending of the
    // document's first line (LF for a document without one).
    //
    // Refuses (false, nothing changed) what could not be read back as written: a section,
    // key or value holding a line break or a NUL character, an empty key, and a key that
    // holds "=" or begins with "[" or ";". An empty value writes "key=".
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);

    // Removes the first matching key line of the first matching section. False when there
    // is no such key (the document is unchanged).
    bool RemoveKey(std::string_view section, std::string_view key);

    // Removes the first matching section: its section line, every line up to its last
    // entry and the blank lines right after it (for the last section of the document, the
    // blank lines before it as well). Comments between its last entry and the next section
    // are kept, since they usually introduce that next section. False when there is no
    // such section.
    bool RemoveSection(std::string_view section);

  private:
    enum class Encoding { Utf8, Utf8WithBom, Windows1252 };
    struct Line {
        std::string text;    // UTF-8, without the line ending
        std::string ending;  // "\r\n", "\n", "\r", or empty for a last line without one
    };
    struct SectionRange {
        size_t header;     // index of the section line
        size_t end;        // one past its last line (the next section line, or the end)
        size_t lastEntry;  // index of its last entry, or header when it has none
    };

    std::optional<SectionRange> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const SectionRange& range, std::string_view key) const;
    void InsertLine(size_t index, std::string text);
    std::string NewLineEnding() const;

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::Utf8;
};

// Where an INI file named by a script lives. "\" counts as a folder separator and becomes
// "/". A name without any folder is a file in the per-user configuration folder
// ($XDG_CONFIG_HOME/grovane, by default ~/.config/grovane), as the Windows profile
// functions look for such names in the Windows folder; any other name is used as it is
// (relative names count from the current folder).
std::string ResolveIniPath(std::string_view fileName);

// Reads the value of key in section from the INI file fileName (resolved by
// ResolveIniPath). No value when the file cannot be read or holds no such key; the caller
// then uses its default. The whole value is returned, however long.
std::optional<std::string> ReadIniValue(std::string_view fileName, std::string_view section,
                                        std::string_view key);

// Writes the value of key in section of the INI file fileName (resolved by
// ResolveIniPath), creating the file when it does not exist, by the rules of
// IniDocument::SetValue. The configuration folder is created when a bare name needs it;
// any other missing folder makes the write fail. The new contents go to a temporary file
// in the same folder, which is flushed to disk and renamed over the old file (keeping its
// permissions; a symbolic link is followed and stays a link), so a failure or a crash
// leaves the old file whole. False when the file cannot be read, the value is refused or
// anything in the write fails; the old file is then unchanged.
bool WriteIniValue(std::string_view fileName, std::string_view section, std::string_view key,
                   std::string_view value);

// Deletes the first matching key of the first matching section, rewriting the file as
// WriteIniValue does. True when the key is absent afterwards (a missing file or key
// included); false when the file cannot be read or rewritten.
bool DeleteIniKey(std::string_view fileName, std::string_view section, std::string_view key);

// Deletes the first matching section with its keys (see IniDocument::RemoveSection), with
// the same results as DeleteIniKey.
bool DeleteIniSection(std::string_view fileName, std::string_view section);

}  // namespace platform
