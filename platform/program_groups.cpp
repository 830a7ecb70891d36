// SPDX-License-Identifier: MIT
// Program groups as XDG menu files: directory entries, merged menus, application entries.
#include "platform/program_groups.h"

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/config_folder.h"
#include "platform/file_system.h"
#include "platform/text_file.h"

namespace platform {

namespace {

// Keeps program groups and their items purely as files in the user's data and configuration
// folders; nothing is cached, so each call works on the disk as it is. File names come from
// MenuFileId. A group counts as existing when its directory entry does, so CreateGroup has to come
// before AddItem, and the deleting and listing of items test that same file. CreateGroup and
// AddItem compose a file's text and pass it to WriteFile; Groups and Items pick files by prefix
// and suffix and read the shown names back through EntryValue.
constexpr char kPrefix[] = "grovane-";
constexpr char kGroupKey[] = "X-Grovane-Group";

std::string Home() {
    // A relative HOME would make the files depend on the current directory, so it is passed over
    // for the user database, with the root as the last resort.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the default.
std::string BaseFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    return Home() + fallback;
}

// A value of type string or localestring as a desktop entry writes it.
std::string EscapeValue(const std::string& value) {
    std::string out;
    for (char ch : value) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(ch);
                break;
        }
    }
    // Readers ignore blanks after the "=", so a leading one would be lost: " a" is written as
    // "\sa". Blanks further on stay as they are.
    if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
    return out;
}

// A name as the desktop shows it: every C0 control character (tab and line feed
// included) and DEL becomes a blank, since menus show names on one line and a control
// character there shows as garbage or moves the text.
std::string ShownName(std::string name) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast every UTF-8 letter
    // outside ASCII would turn into blanks.
    for (char& ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
    return name;
}

// Undoes EscapeValue. The default branch drops the backslash and keeps what follows, which also
// turns a doubled backslash into one; a lone backslash at the very end is kept.
std::string UnescapeValue(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        switch (value[++i]) {
            case 's':
                out.push_back(' ');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            default:
                out.push_back(value[i]);
                break;
        }
    }
    return out;
}

// The value of key in the [Desktop Entry] group of a desktop entry file.
std::optional<std::string> EntryValue(const std::string& path, const std::string& key) {
    std::string error;
    std::optional<std::string> bytes = ReadWholeFile(path, &error);
    if (!bytes) return std::nullopt;
    bool inEntry = false;
    size_t start = 0;
    while (start < bytes->size()) {
        size_t end = bytes->find('\n', start);
        // The last line may lack its line feed; start then moves past the size and the loop ends.
        if (end == std::string::npos) end = bytes->size();
        const std::string line = bytes->substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '[') {
            // Any other header switches this off, so a Name in a later section is not taken for
            // the entry's own.
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry && line.compare(0, key.size() + 1, key + "=") == 0) {
            // The compared text includes the "=", so "Name[de]=" does not pass for "Name=". The
            // first match wins.
            return UnescapeValue(line.substr(key.size() + 1));
        }
    }
    return std::nullopt;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    const size_t slash = path.rfind('/');
    // A new account may not have these folders yet. The steps below stop at the first failure, so
    // Commit is not reached after a failed Write.
    if (slash != std::string::npos && !CreatePrivateFolders(path.substr(0, slash))) return false;
    AtomicFileWriter writer;
    return writer.Open(path) && writer.Write(bytes) && writer.Commit();
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& prefix,
                                 const std::string& suffix) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened counts as empty: a user without groups is no error.
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // At least one character must stand between prefix and suffix. The test also keeps the two
        // from overlapping in a short name and the subtraction below from wrapping around.
        if (name.size() > prefix.size() + suffix.size() &&
            name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(folder + "/" + name);
    }
    closedir(dir);
    // readdir promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

// A command line split at blanks, double quotes grouping and removed.
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char ch : commandLine) {
        if (ch == '"') {
            quoted = !quoted;
            // A quote alone begins a word, so "" gives an empty argument instead of none. Quotes
            // may also sit inside a word: a"b c"d becomes the one word ab cd.
            inWord = true;
        } else if ((ch == ' ' || ch == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(ch);
            inWord = true;
        }
    }
    // A quote left open runs to the end of the line, and its word still counts.
    if (inWord) words.push_back(word);
    return words;
}

// One argument of an Exec value, quoted when it holds a reserved character.
std::string ExecArgument(const std::string& argument) {
    static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string text;
    for (char ch : argument) {
        if (ch == '%')
            text += "%%";  // never a field code
        else
            text.push_back(ch);
    }
    // An empty argument falls through to the quotes, since unquoted it would vanish from the line.
    // 50% leaves here bare, as 50%%.
    if (!text.empty() && text.find_first_of(kReserved) == std::string::npos) return text;
    std::string quoted = "\"";
    for (char ch : text) {
        // Within double quotes only these four characters take a backslash; the other reserved
        // ones stand as they are.
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') quoted.push_back('\\');
        quoted.push_back(ch);
    }
    quoted.push_back('"');
    return quoted;
}

std::string FileNameWithoutExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A leading dot is part of the name: ".profile" stays whole, while "setup.old.exe" becomes
    // "setup.old".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Names in the order a person expects: without regard to ASCII case, then by bytes.
void SortNames(std::vector<std::string>& names) {
    auto folded = [](const std::string& text) {
        std::string out = text;
        for (char& ch : out)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
        return out;
    };
    // Plain byte order would put "app" after "Beta". The second comparison gives names that differ
    // only in case a fixed order.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const std::string x = folded(a), y = folded(b);
        return x != y ? x < y : a < b;
    });
}

}  // namespace

// Apart from ASCII case, different names give different ids, since "-" itself is written as -2d.
// "My App" becomes my-20app. A slash or a dot is encoded too, so a name adds no path steps, and
// "_" becomes -5f, which leaves the "_" in ItemFile as a clear border between group and item.
std::string MenuFileId(const std::string& name) {
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    // Unsigned, because both halves index kHex: the byte 0xc3 gives 12 and 3, hence -c3.
    for (unsigned char ch : name) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
            id.push_back(char(ch));
        } else if (ch >= 'A' && ch <= 'Z') {
            id.push_back(char(ch + 32));
        } else {
            id.push_back('-');
            id.push_back(kHex[ch >> 4]);
            id.push_back(kHex[ch & 15]);
        }
    }
    return id;
}

// Two layers of escaping add up. For a\b "x\y z" the program becomes a/b, the argument is quoted
// as "x\\y z", and the string rule doubles that again to "x\\\\y z".
std::string DesktopExecValue(const std::string& commandLine) {
    std::vector<std::string> words = SplitCommandLine(commandLine);
    // AddItem takes the empty result as its sign to refuse the command line.
    if (words.empty()) return {};
    // Only the program's path is converted; a backslash in an argument may mean something else to
    // the program.
    std::replace(words.front().begin(), words.front().end(), '\\', '/');
    std::string exec;
    for (const std::string& word : words) {
        // ExecArgument returns at least a pair of quotes, so exec is empty only before the first
        // word.
        if (!exec.empty()) exec.push_back(' ');
        exec += ExecArgument(word);
    }
    // The string rule comes on top of the quoting rule: every backslash doubles.
    return EscapeValue(exec);
}

ProgramGroups::ProgramGroups()
    : ProgramGroups(BaseFolder("XDG_DATA_HOME", "/.local/share"),
                    BaseFolder("XDG_CONFIG_HOME", "/.config")) {}

ProgramGroups::ProgramGroups(std::string dataHome, std::string configHome)
    : dataHome_(std::move(dataHome)), configHome_(std::move(configHome)) {}

std::string ProgramGroups::DirectoryFile(const std::string& group) const {
    return dataHome_ + "/desktop-directories/" + kPrefix + MenuFileId(group) + ".directory";
}

std::string ProgramGroups::MenuFile(const std::string& group) const {
    return configHome_ + "/menus/applications-merged/" + kPrefix + MenuFileId(group) + ".menu";
}

std::string ProgramGroups::ItemFile(const std::string& group, const std::string& item) const {
    return dataHome_ + "/applications/" + kPrefix + MenuFileId(group) + "_" + MenuFileId(item) +
           ".desktop";
}

bool ProgramGroups::GroupExists(const std::string& name) const {
    return !name.empty() && access(DirectoryFile(name).c_str(), F_OK) == 0;
}

bool ProgramGroups::CreateGroup(const std::string& name) {
    if (name.empty()) return false;
    // Creating "GAMES" after "Games" succeeds without writing, which keeps the first spelling.
    if (GroupExists(name)) return true;
    const std::string id = kPrefix + MenuFileId(name);
    const std::string directory =
        "[Desktop Entry]\nType=Directory\nName=" + EscapeValue(ShownName(name)) + "\n";
    // The outer menu repeats the name of the desktop's root menu, so that the inner one merges
    // beneath it. Only ids go into the XML, and they hold just letters, digits and "-", so nothing
    // needs escaping. The category must equal the one AddItem writes, or the submenu stays empty.
    const std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n"
        "  <Name>Applications</Name>\n"
        "  <Menu>\n"
        "    <Name>" +
        id +
        "</Name>\n"
        "    <Directory>" +
        id +
        ".directory</Directory>\n"
        "    <Include>\n"
        "      <Category>X-Grovane-" +
        MenuFileId(name) +
        "</Category>\n"
        "    </Include>\n"
        "  </Menu>\n"
        "</Menu>\n";
    // The menu file last: a menu never names a directory entry that is missing.
    return WriteFile(DirectoryFile(name), directory) && WriteFile(MenuFile(name), menu);
}

bool ProgramGroups::DeleteGroup(const std::string& name) {
    if (!GroupExists(name)) return false;
    // Deleting goes on after a failure and ok remembers it. In the lines below ok stands to the
    // right of each &&, so an earlier failure does not skip an unlink.
    bool ok = true;
    // The "_" closes the group's id: deleting "game" leaves the items of "games" alone.
    for (const std::string& file :
         FilesIn(dataHome_ + "/applications", kPrefix + MenuFileId(name) + "_", ".desktop"))
        ok = unlink(file.c_str()) == 0 && ok;
    // A menu file that is already gone counts as removed.
    ok = (unlink(MenuFile(name).c_str()) == 0 || errno == ENOENT) && ok;
    // Last, because GroupExists tests this file: a deletion broken off earlier can be called
    // again.
    ok = unlink(DirectoryFile(name).c_str()) == 0 && ok;
    return ok;
}

bool ProgramGroups::AddItem(const std::string& group, const std::string& commandLine,
                            const std::string& name) {
    if (!GroupExists(group)) return false;
    const std::string exec = DesktopExecValue(commandLine);
    if (exec.empty()) return false;
    std::string itemName = name;
    if (itemName.empty()) {
        // There is a first word here, since without words exec would have been empty.
        // C:\tools\edit.exe gives the name edit.
        std::string program = SplitCommandLine(commandLine).front();
        std::replace(program.begin(), program.end(), '\\', '/');
        itemName = FileNameWithoutExtension(program);
    }
    // A program given as "" or ending in a slash leaves no file name to use.
    if (itemName.empty()) return false;
    // The caller may write the group in another case, so the stored spelling is read back: an item
    // added to "games" records "Games" if the group was created so.
    const std::string groupName = EntryValue(DirectoryFile(group), "Name").value_or(group);
    const std::string entry =
        "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EscapeValue(ShownName(itemName)) +
        "\nExec=" + exec + "\nCategories=X-Grovane-" + MenuFileId(group) + ";\n" + kGroupKey + "=" +
        EscapeValue(groupName) + "\n";
    return WriteFile(ItemFile(group, itemName), entry);
}

bool ProgramGroups::DeleteItem(const std::string& group, const std::string& name) {
    if (!GroupExists(group) || name.empty()) return false;
    // The path comes from the ids, so the case of either name does not matter.
    return unlink(ItemFile(group, name).c_str()) == 0;
}

std::vector<std::string> ProgramGroups::Groups() const {
    std::vector<std::string> names;
    // A file whose Name cannot be read is left out of the list.
    for (const std::string& file :
         FilesIn(dataHome_ + "/desktop-directories", kPrefix, ".directory"))
        if (std::optional<std::string> name = EntryValue(file, "Name")) names.push_back(*name);
    SortNames(names);
    return names;
}

std::optional<std::vector<std::string>> ProgramGroups::Items(const std::string& group) const {
    // Nothing means there is no such group; a group without items gives an empty list.
    if (!GroupExists(group)) return std::nullopt;
    std::vector<std::string> names;
    for (const std::string& file :
         FilesIn(dataHome_ + "/applications", kPrefix + MenuFileId(group) + "_", ".desktop"))
        if (std::optional<std::string> name = EntryValue(file, "Name")) names.push_back(*name);
    SortNames(names);
    return names;
}

}  // namespace platform
