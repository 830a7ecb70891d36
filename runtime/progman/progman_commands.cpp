// SPDX-License-Identifier: MIT
// Parsing and running the program-group commands of the "progman" service.
#include "runtime/progman/progman_commands.h"

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// Folds ASCII letters only: 'A' (65) becomes 'a' (97), while the bytes of other UTF-8 characters
// must match exactly. The size check comes first and keeps b[i] in range.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

// A text of blanks only gives an empty string: the first loop moves start up to end, and the
// second then has nothing to do.
std::string Trimmed(std::string_view text) {
    size_t start = 0, end = text.size();
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text.push_back('\n');
        text += line;
    }
    return text;
}

}  // namespace

// One pass with p as the read position. Each read of text[p] comes after a test against n, and any
// departure from the form gives up the whole text, including commands already parsed.
std::optional<std::vector<ProgmanCommand>> ParseProgmanCommands(std::string_view text) {
    std::vector<ProgmanCommand> commands;
    size_t p = 0;
    const size_t n = text.size();
    for (;;) {
        while (p < n && IsBlank(text[p]))
            ++p;
        if (p == n) break;
        if (text[p] != '[') return std::nullopt;
        ++p;
        ProgmanCommand command;
        const size_t nameStart = p;
        while (p < n && text[p] != '(' && text[p] != ']')
            ++p;
        command.name = Trimmed(text.substr(nameStart, p - nameStart));
        // Refuses "[]" and "[(x)]", which have no name, and "[Reload", which ends before its
        // bracket.
        if (command.name.empty() || p == n) return std::nullopt;
        if (text[p] == '(') {
            ++p;
            for (;;) {
                // Up to a "," or ")" outside double quotes; an argument that is one quoted
                // text as a whole loses its quotes.
                const size_t start = p;
                bool quoted = false;
                // For "a,b",c the first quote turns quoted on, the comma inside is passed over,
                // the second quote turns it off, and the loop stops at the comma before c.
                while (p < n && (quoted || (text[p] != ',' && text[p] != ')'))) {
                    if (text[p] == '"') quoted = !quoted;
                    ++p;
                }
                if (quoted) return std::nullopt;
                std::string argument = Trimmed(text.substr(start, p - start));
                // The next quote after the first must be the last character. In "a" "b" it is at
                // index 2 and not 6, so that argument keeps its quotes; "" becomes an empty
                // argument.
                if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"' &&
                    argument.find('"', 1) == argument.size() - 1)
                    argument = argument.substr(1, argument.size() - 2);
                if (p == n) return std::nullopt;
                command.arguments.push_back(std::move(argument));
                if (text[p] == ')') break;
                if (text[p] != ',') return std::nullopt;
                ++p;
            }
            ++p;
            while (p < n && IsBlank(text[p]))
                ++p;
        }
        if (p == n || text[p] != ']') return std::nullopt;
        ++p;
        // "[Name()]" has no arguments, not one empty one.
        if (command.arguments.size() == 1 && command.arguments.front().empty())
            command.arguments.clear();
        commands.push_back(std::move(command));
    }
    // An empty or blank text counts as malformed, so Execute answers false for it.
    if (commands.empty()) return std::nullopt;
    return commands;
}

// The text is parsed to its end before anything runs, so a malformed command late in it means that
// none is run. A command that fails while running does not undo those before it.
bool ProgmanSession::Execute(std::string_view text) {
    const std::optional<std::vector<ProgmanCommand>> commands = ParseProgmanCommands(text);
    if (!commands) return false;
    for (const ProgmanCommand& command : *commands)
        if (!Run(command)) return false;
    return true;
}

bool ProgmanSession::Run(const ProgmanCommand& command) {
    const std::vector<std::string>& a = command.arguments;
    // A missing first argument is passed on as an empty name, and the program groups decide what
    // becomes of it.
    const std::string first = a.empty() ? std::string() : a[0];
    // current_ changes only after success, so a failed CreateGroup or ShowGroup leaves the earlier
    // group current.
    if (SameName(command.name, "CreateGroup")) {
        if (!groups_.CreateGroup(first)) return false;
        current_ = first;
        return true;
    }
    if (SameName(command.name, "ShowGroup")) {
        if (!groups_.GroupExists(first)) return false;
        current_ = first;
        return true;
    }
    if (SameName(command.name, "AddItem"))
        return !current_.empty() && groups_.AddItem(current_, first, a.size() > 1 ? a[1] : "");
    // Both only delete; after ReplaceItem the new entry comes from an AddItem that the client
    // sends next.
    if (SameName(command.name, "DeleteItem") || SameName(command.name, "ReplaceItem"))
        return !current_.empty() && groups_.DeleteItem(current_, first);
    if (SameName(command.name, "DeleteGroup")) {
        if (!groups_.DeleteGroup(first)) return false;
        // With the current group gone, AddItem and DeleteItem fail until another CreateGroup or
        // ShowGroup succeeds.
        if (SameName(current_, first)) current_.clear();
        return true;
    }
    // These two succeed without doing anything; an unknown name gives false, which stops Execute.
    return SameName(command.name, "Reload") || SameName(command.name, "ExitProgman");
}

std::optional<std::string> ProgmanSession::Request(std::string_view item) const {
    // Tested before the group names, and in any letter case, so "groups" lists the groups too.
    if (SameName(item, "Groups")) return Joined(groups_.Groups());
    std::optional<std::vector<std::string>> items = groups_.Items(std::string(item));
    if (!items) return std::nullopt;
    return Joined(*items);
}
