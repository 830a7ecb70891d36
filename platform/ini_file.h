// SPDX-License-Identifier: MIT
// INI files: reading and rewriting [section] / key=value text files with Windows semantics.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// One INI file held in memory as its text, so that a rewrite keeps every line it does not
// change byte for byte: comments, blank lines, unrelated keys, their order and each line's
// own line ending. The first section of each name and the first key of each name in it
// are indexed, so a lookup does not read the file's lines.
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

    // Hands the bytes of Serialize() to write, in order and without copying them where
    // the document's text is its bytes (UTF-8, with or without a byte order mark); false
    // as soon as write returns false.
    template <typename Write>
    bool WriteBytes(Write&& write) const {
        switch (encoding_) {
            case Encoding::Utf8:
                return write(std::string_view(text_));
            case Encoding::Utf8WithBom:
                return write(std::string_view("\xEF\xBB\xBF")) && write(std::string_view(text_));
            case Encoding::Windows1252:
                break;
        }
        return write(std::string_view(Serialize()));
    }

    // Whether the bytes of Serialize() read back as this very document (the same text,
    // lines and encoding). Not so for a Windows-1252 document, whose bytes may come back
    // as UTF-8 text, or as Windows-1252 text that is no longer all ASCII.
    bool ReadsBackAsItself() const { return encoding_ != Encoding::Windows1252; }

  private:
    enum class Encoding { Utf8, Utf8WithBom, Windows1252 };
    struct SectionRange {
        size_t header;     // index of the section line
        size_t end;        // one past its last line (the next section line, or the end)
        size_t lastEntry;  // index of its last entry, or header when it has none
    };
    // A section line and the lines up to the next one, with the first line of each key
    // name in it (by the name in ASCII lower case, as an offset from the section line).
    struct Section {
        SectionRange range;
        std::unordered_map<std::string, size_t> keys;
    };

    size_t LineCount() const { return starts_.size() - 1; }
    // The text of line index without its line ending, and the ending alone.
    std::string_view LineText(size_t index) const;
    std::string_view LineEnding(size_t index) const;
    // Splits the text into lines at CR LF, LF and CR, as reading does, and indexes the
    // sections and keys. Every change that is not a plain insertion at a section's end
    // starts over here, so the document stays what reading its bytes would give.
    void Reindex();
    std::optional<SectionRange> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(std::string_view section, std::string_view key) const;
    // Replaces the bytes [begin, end) of the text, moving the starts of the lines that
    // follow; lines keep their number.
    void Splice(size_t line, size_t begin, size_t end, std::string_view bytes);
    void InsertLine(size_t index, std::string_view text);
    std::string NewLineEnding() const;

    std::string text_;               // UTF-8: every line with its line ending
    std::vector<size_t> starts_{0};  // where each line starts, and the text's size last
    std::vector<Section> sections_;  // every section line, in order
    std::unordered_map<std::string, size_t> firstSection_;  // lower-case name -> index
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
// then uses its default. The whole value is returned, however long. The parsed file is
// kept while the file's device, inode, size and times stay those it was read with, so a
// change by any other process is seen at the next read.
std::optional<std::string> ReadIniValue(std::string_view fileName, std::string_view section,
                                        std::string_view key);

// Writes the value of key in section of the INI file fileName (resolved by
// ResolveIniPath), creating the file when it does not exist, by the rules of
// IniDocument::SetValue. The configuration folder is created when a bare name needs it;
// any other missing folder makes the write fail. The new contents go to a temporary file
// in the same folder, which is renamed over the old file (keeping its permissions; a
// symbolic link is followed and stays a link), so a failure or a killed writer leaves the
// old file whole; the new file is visible to every reader when this returns, but is not
// flushed to the disk. Rewrites of one file by this user's processes are serialised (see
// IniWriteLock), and the parsed file is kept for the next read or write while the file is
// unchanged. False when the file cannot be read, the value is refused or anything in the
// write fails; the old file is then unchanged.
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
