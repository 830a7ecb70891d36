// SPDX-License-Identifier: MIT
// The script checker: one pass over the lines as the run loop would meet them, then the
// label, block, loop, reachability and variable findings over the whole script.
#include "checker/script_checker.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_map>

#include "dialogs/dialog_description.h"
#include "dialogs/element_keywords.h"
#include "dialogs/element_kinds.h"
#include "dialogs/element_model.h"
#include "engine/block_lines.h"
#include "engine/commands.h"
#include "engine/script_engine.h"
#include "functions/function_evaluator.h"
#include "functions/required_arguments.h"

// Finds faults in a script without running it. CheckScript makes a Checker, whose Run collects the
// labels and looks for EXTERNAL lines, then scans the lines in order with a cursor that follows
// the run's parameter and argument readers. The scan fills the line table, the variable tables and
// the outline, which the later passes over jumps, blocks, loops, reachability and variables read,
// so these must come after it. Doubt lowers many errors to warnings: a flag named certain carries
// it from the command down into nested calls.
bool CheckResult::HasErrors() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

// Gives the number of characters to mark, from a 1-based column up to the next blank, comma,
// bracket, semicolon or tab. Column 6 of "GOTO end" starts at index 5 and gives 3. A column on a
// delimiter or past the end still gives 1, so that there is something to mark.
int32_t FindingExtent(TextView line, int32_t column) {
    size_t end = size_t(std::max(column, 1) - 1);
    const size_t start = std::min(end, line.size());
    end = start;
    while (end < line.size() && TextView(U" ,();\t").find(line[end]) == TextView::npos)
        ++end;
    return std::max<int32_t>(1, int32_t(end - start));
}

// The line and column in a finding are already 1-based, so they are printed as they are, for
// example a.gvc:3:1: error: and then the message.
std::string FormatFinding(const std::string& file, const Finding& f) {
    return file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
           (f.severity == Severity::Error ? "error: " : "warning: ") + f.message;
}

namespace {

// FindLabel compares at most this many characters of a label line's name.
constexpr size_t kLabelNameLimit = 127;

// The keyword a command stands for, as the tables spell it.
template <typename Table>
bool KeywordOf(const Table& table, Command command, std::string_view& word) {
    for (const auto& entry : table.entries)
        if (entry.id == command) {
            word = entry.word;
            return true;
        }
    // word is left as it was, so that CommandName can go on to the next table.
    return false;
}

// Asks the five tables in turn, and the || stops at the first that has the command. The result is
// empty when none has it.
std::string_view CommandName(Command command) {
    std::string_view word;
    KeywordOf(kCommandGroup1, command, word) || KeywordOf(kCommandGroup2, command, word) ||
        KeywordOf(kCommandGroup3, command, word) || KeywordOf(kCommandGroup4, command, word) ||
        KeywordOf(kCommandGroup5, command, word);
    return word;
}

// The keyword of a function table that an upper-cased name selects (the name's first
// occurrence starts at it); empty when the table has none.
template <typename Table>
std::string_view SelectedKeyword(const Table& table, TextView name) {
    const int position = PackedPosition(table.packed, name);
    for (const auto& entry : table.entries)
        if (entry.position == position) return entry.word;
    return {};
}

// The keyword a name that FindFunction accepted selects ("NULL" for NULL, although it
// is NOT's function).
std::string_view FunctionKeyword(TextView name, FunctionId id) {
    // A table may propose a word that belongs to another function or does not begin the name, so a
    // proposal counts only when it looks up to the same id and the name starts with it.
    for (std::string_view word :
         {SelectedKeyword(kFunctionsAtoC, name), SelectedKeyword(kFunctionsD, name),
          SelectedKeyword(kFunctionsEtoG, name), SelectedKeyword(kFunctionsHtoM, name),
          SelectedKeyword(kFunctionsNtoO, name), SelectedKeyword(kFunctionsPtoR, name),
          SelectedKeyword(kFunctionsStoT, name), SelectedKeyword(kFunctionsUandAbove, name)}) {
        FunctionId found;
        if (!word.empty() && FindFunction(Ascii(word), found) && found == id &&
            name.substr(0, word.size()) == Ascii(word))
            return word;
    }
    return {};
}

// The commands whose handler always reads its first parameter: a call in it is
// evaluated whenever the line runs. Every other parameter may go unread (the scanner is
// lazy), so a fault found there is only a warning.
bool ReadsFirstParameter(Command command) {
    // CheckLine uses the answer in its default case; the commands with a case of their own there
    // decide for themselves how sure a read is.
    switch (command) {
        case Command::Info:
        case Command::Warn:
        case Command::Title:
        case Command::Goto:
        case Command::Gosub:
        case Command::If:
        case Command::Until:
        case Command::Dialog:
        case Command::List:
        case Command::File:
        case Command::Directory:
        case Command::Registry:
        case Command::IniFile:
        case Command::Window:
        case Command::Option:
        case Command::Parse:
        case Command::Run:
        case Command::RunH:
        case Command::RunM:
        case Command::RunZ:
        case Command::Shell:
        case Command::Clipboard:
        case Command::Dde:
        case Command::External:
        case Command::Play:
        case Command::WinHelp:
            return true;
        // An unlisted command counts as unsure, which can soften a finding to a warning but not
        // make an error of it.
        default:
            return false;
    }
}

// The commands that read no parameter at all.
bool ReadsNoParameter(Command command) {
    // CheckLine stops before the parameters of these commands, so a call or a % name in the text
    // after REM gives no finding and does not count as a read.
    switch (command) {
        case Command::Rem:
        case Command::Else:
        case Command::End:
        case Command::Exit:
        case Command::Stop:
        case Command::Break:
        case Command::Repeat:
        case Command::Shift:
            return true;
        default:
            return false;
    }
}

std::string Quoted(TextView text) {
    return "\"" + ToUtf8(text) + "\"";
}

// Puts the error's own text and its number in square brackets before the detail, and leaves out
// the colon when there is no detail.
std::string Coded(ScriptError code, const std::string& detail) {
    std::string message = ErrorMessage(int32_t(code)) + " [" + std::to_string(int(code)) + "]";
    if (!detail.empty()) message += ": " + detail;
    return message;
}

// One parameter or argument as the scanner would read it, without expanding anything.
struct Scanned {
    Text literal;          // the text with quotes removed, when nothing in it expands
    bool dynamic = false;  // a % reference or an @ call made it run-time text
    int start = 0;         // 1-based position of its first character in the cursor text
    // Text with a reference or a call in it does not count as empty, even when its literal part
    // is, because its value is known only at run time.
    bool LiterallyEmpty() const { return !dynamic && literal.empty(); }
};

// Expects a character that is already upper case. 0 is asked for separately from the names that
// ValueSlotOf knows.
bool IsVariableCharacter(char32_t upper) {
    return upper == U'0' || ValueSlotOf(upper) >= 0;
}

// What a line is, for the passes over the whole script.
struct LineInfo {
    bool runs = false;  // a command or an assignment the run loop executes
    // Set when FindCommand knew the word; only then does command hold a usable value. An
    // assignment runs without being recognised, so the later passes test both flags.
    bool recognised = false;
    Command command = Command::Count;
    bool continuation = false;    // taken by a DIALOG CREATE description
    bool falseCondition = false;  // IF whose condition is literally empty
    // Where the first word begins in the untrimmed line; findings about the line as a whole are
    // placed here.
    int32_t wordColumn = 1;
};

// Checks one script and is used once, because Run moves the result out. It keeps a reference to
// the lines, which must outlive it, and info_ has one entry for each line under the same index.
class Checker {
  public:
    explicit Checker(const std::vector<Text>& lines) : lines_(lines), info_(lines.size()) {}

    CheckResult Run() {
        CollectLabels();
        // An EXTERNAL line anywhere softens the findings about unknown names, also on the lines
        // above it, so this must be known before the first line is checked.
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (IsExternalLine(lines_[i])) external_ = true;
        }
        // The order matters: checking a DIALOG or LIST line marks the lines below it as
        // continuations, and these must then be skipped as commands.
        for (size_t i = 0; i < lines_.size(); ++i)
            if (!info_[i].continuation) CheckLine(i);
        ResolveReferences();
        CheckBlocks();
        CheckLoops();
        CheckReachability();
        CheckVariables();
        // The passes add their findings out of line order. The stable sort puts them in order and
        // keeps those at the same line and column as the passes made them.
        std::stable_sort(result_.findings.begin(), result_.findings.end(),
                         [](const Finding& a, const Finding& b) {
                             return a.line != b.line ? a.line < b.line : a.column < b.column;
                         });
        // The outline names the variables that are assigned or read somewhere, from A to Z.
        for (size_t v = 0; v < 26; ++v)
            if (assigned_[v] || reads_[v].line >= 0)
                result_.outline.variables.push_back(char('A' + v));
        return std::move(result_);
    }

  private:
    struct Place {
        // A line of -1 means that no place has been noted yet; NoteRead and CheckVariables test
        // for it.
        int32_t line = -1;  // 0-based
        int32_t column = 0;
    };

    // Takes a 0-based line and stores it 1-based. A column below 1 is raised to 1, so a finding
    // always points into or just behind a line.
    void Add(size_t line, int32_t column, Severity severity, ScriptError code,
             std::string message) {
        result_.findings.push_back(
            {int32_t(line) + 1, std::max(column, 1), severity, code, std::move(message)});
    }
    void AddCoded(size_t line, int32_t column, Severity severity, ScriptError code,
                  const std::string& detail) {
        Add(line, column, severity, code, Coded(code, detail));
    }

    // The column of position p of the cursor's text in its script line.
    int32_t Column(const LineCursor& c, int p) const { return int32_t(c.text - c.lineStart) + p; }

    // Takes the word up to the first blank, or the whole line when it has none. The test for an
    // empty word must come before word[0] is read.
    static bool IsExternalLine(const Text& line) {
        const TextView trimmed = TrimControl(line);
        const Text word = UpperAsciiCopy(trimmed.substr(0, trimmed.find(U' ')));
        Command command;
        return !word.empty() && word[0] != U'%' && FindCommand(word, command) &&
               command == Command::External;
    }

    void CollectLabels() {
        for (size_t i = 0; i < lines_.size(); ++i) {
            const Text& line = lines_[i];
            // A label needs its colon in the very first column and at least one character behind
            // it. One that is indented goes into a map of its own, which serves only to explain a
            // failed jump.
            if (line.size() < 2 || line[0] != U':') {
                const TextView trimmed = TrimControl(line);
                if (trimmed.size() >= 2 && trimmed[0] == U':')
                    indented_.emplace(UpperAsciiCopy(trimmed.substr(1)), i);
                continue;
            }
            // The name is upper-cased for comparison and cut at the limit, but blanks at its end
            // stay part of it: ":end " is stored as "END ", which GOTO end does not match.
            Text name = UpperAsciiCopy(TextView(line).substr(1, kLabelNameLimit));
            result_.outline.labels.push_back(
                {int32_t(i), 2, int32_t(std::min(line.size() - 1, kLabelNameLimit)), name});
            // emplace leaves an existing entry alone, so the map keeps the first line of a name,
            // and at leads to that line for the message.
            const auto [at, inserted] = labels_.emplace(name, i);
            if (!inserted)
                Add(i, 1, Severity::Warning, ScriptError::None,
                    "label " + Quoted(TextView(line).substr(1)) +
                        " is defined again: GOTO and "
                        "GOSUB always go to the first one, on line " +
                        std::to_string(at->second + 1));
            loose_.emplace(UpperAsciiCopy(TrimControl(TextView(line).substr(1))), i);
        }
    }

    // ---- scanning, as the parameter scanner and the function evaluator do it ----

    // A parameter (NextParameter). certain says whether the command always reads it.
    Scanned ReadParameter(LineCursor& c, bool certain) {
        Scanned out;
        int p = c.position;
        const int n = c.length;
        // start stays 0 here, which tells CheckDialog that there was no parameter at all.
        if (p > n) return out;
        // Stops at the last character even if it is a blank; that blank then enters the literal
        // and is taken off again below.
        while (p < n && c.At(p) == U' ')
            ++p;
        out.start = p;
        // The index in the literal of the latest blank outside quotes; quoted blanks are not
        // recorded, so they survive at the end.
        size_t lastBlank = Text::npos;
        while (p <= n) {
            const char32_t ch = c.At(p);
            if (ch == U',') break;
            if (ch == U' ') {
                lastBlank = out.literal.size();
                out.literal.push_back(ch);
                ++p;
            } else if (ch == U'"') {
                int q = p + 1;
                while (q < n && c.At(q) != U'"')
                    out.literal.push_back(c.At(q++));
                // Without a closing quote the loop above stops on the last character, which still
                // belongs to the text: for "ab with its quote missing, a is taken in the loop and
                // b here.
                if (q <= n && c.At(q) != U'"') out.literal.push_back(c.At(q));
                p = q + 1;
            } else if (ch == U'%') {
                // A % counts as a reference only before a variable character; otherwise it is
                // plain text, as in 50%. The length is tested first, so that nothing behind the
                // line is read.
                if (p + 1 <= n && IsVariableCharacter(UpperAscii(c.At(p + 1)))) {
                    NoteRead(c, p);
                    out.dynamic = true;
                    p += 2;
                } else {
                    out.literal.push_back(ch);
                    ++p;
                }
            } else if (ch == U'@') {
                out.dynamic = true;
                c.position = p;
                // Once the end of a call is in doubt, further calls in this parameter give
                // warnings instead of errors.
                if (!Call(c, certain)) certain = false;
                p = c.position;
            } else {
                out.literal.push_back(ch);
                ++p;
            }
        }
        // Takes off one blank at most, and only an unquoted one that ends the text: a value
        // followed by two blanks keeps one of them, and a quoted "a " keeps its own.
        if (lastBlank != Text::npos && lastBlank + 1 == out.literal.size()) out.literal.pop_back();
        // Stepping over the comma puts the next read on the next parameter. After a comma that
        // ends the line the position is past the length, so the loops over parameters stop.
        if (p <= n && c.At(p) == U',') ++p;
        c.position = p;
        return out;
    }

    // The rest of a line's parameters, none of which the command is sure to read.
    void ReadRemainingParameters(LineCursor& c) {
        // Each read moves on by at least one character, if only the comma, so the loop ends. The
        // results are dropped; what counts are the variable reads and the faults in calls noted on
        // the way.
        while (c.position <= c.length)
            ReadParameter(c, false);
    }

    // An argument (NextArgument); terminator becomes "," or ")", or 0 when the line
    // ended inside the argument.
    Scanned ReadArgument(LineCursor& c, bool certain, char32_t& terminator) {
        Scanned out;
        const int n = c.length;
        int p = c.position;
        terminator = 0;
        if (p <= n) {
            if (c.At(p) == U')') {
                terminator = U')';
                return out;
            }
            // The position stands on the "(" or the comma before the argument, which is passed
            // over here.
            ++p;
        }
        while (p < n && c.At(p) == U' ')
            ++p;
        out.start = p;
        // The last character of the line is looked at only as a terminator. In @X(ab the loop
        // takes a and stops on b at position 5, so terminator stays 0 and Call sees that the
        // bracket is missing.
        while (p < n) {
            const char32_t ch = c.At(p);
            if (ch == U',' || ch == U')') break;
            if (ch == U'"') {
                int q = p + 1;
                while (q < n && c.At(q) != U'"')
                    out.literal.push_back(c.At(q++));
                // An unclosed quote leaves the position on the last character, which can still end
                // the argument: in @X("a) the text is a and the ")" becomes the terminator.
                p = (q <= n && c.At(q) == U'"') ? q + 1 : q;
            } else if (ch == U'%' && p + 1 <= n && IsVariableCharacter(UpperAscii(c.At(p + 1)))) {
                NoteRead(c, p);
                out.dynamic = true;
                p += 2;
            } else if (ch == U'@') {
                out.dynamic = true;
                c.position = p;
                if (!Call(c, certain)) certain = false;
                p = c.position;
            } else {
                out.literal.push_back(ch);
                ++p;
            }
        }
        c.position = p;
        // A nested call may have moved the position past the end, so the length is tested before
        // the character is read.
        if (p <= n && (c.At(p) == U',' || c.At(p) == U')')) terminator = c.At(p);
        return out;
    }

    // A call with the position on its "@"; afterwards the position is behind the call.
    // Returns false when what follows the call can no longer be told for sure (the
    // function may read fewer arguments than the call holds).
    bool Call(LineCursor& c, bool certain) {
        const int at = c.position;
        const int n = c.length;
        const size_t line = size_t(c.lineIndex);
        const Severity severity = certain ? Severity::Error : Severity::Warning;
        // Starts two behind the "@", so a name has at least one character and a "(" directly after
        // the "@" is not taken as the opening bracket.
        int open = at + 2;
        while (open <= n && c.At(open) != U'(')
            ++open;
        // A "(" that is the last character of the line is treated like a missing one, as no
        // argument can follow it. Moving past the end stops the scan of the line.
        if (open >= n) {
            AddCoded(line, Column(c, at), severity, ScriptError::FunctionSyntax,
                     "no \"(\" follows the function name before the end of the line");
            c.position = n + 1;
            return false;
        }
        // Positions are 1-based and the pointer is 0-based, so text + at is the character behind
        // the "@". For @SUM( at position 1, open is 5 and the name has 5 - 1 - 1 = 3 characters.
        const TextView rawName(c.text + at, size_t(open - at - 1));
        if (rawName.find_first_of(U"%@") != TextView::npos) {
            c.position = open + 1;
            return false;  // a name made at run time
        }
        const Text name = UpperAsciiCopy(rawName);
        FunctionId id;
        if (!FindFunction(name, id)) {
            // Where an EXTERNAL line exists, an unknown name is no more than a warning. The scan
            // goes on behind the bracket and reads the arguments as plain text of the caller.
            AddCoded(line, Column(c, at), external_ ? Severity::Warning : severity,
                     ScriptError::InvalidFunction,
                     "no built-in function is named " + Quoted(rawName) +
                         (external_ ? " (unless the extension library defines it)" : ""));
            c.position = open + 1;
            return false;
        }
        const std::string_view keyword = FunctionKeyword(name, id);
        // A name that merely begins with a keyword can be accepted too, so the extra characters
        // are reported, but the call is still checked as that function.
        if (!keyword.empty() && name.size() > keyword.size())
            Add(line, Column(c, at + 1), Severity::Warning, ScriptError::None,
                "@" + ToUtf8(rawName) + " runs on past the function name and calls @" +
                    std::string(keyword));
        const RequiredArgument* required = RequiredArgumentOf(id);
        // Without an entry for the function, only its first argument is taken as surely read.
        const int readsAtLeast = required != nullptr ? required->readsAtLeast : 1;
        c.position = open;
        int index = 0;
        for (;;) {
            char32_t terminator = 0;
            ++index;
            // A fault inside an argument is an error only when the call itself is sure to run and
            // the function is sure to read that far.
            const bool read = certain && index <= readsAtLeast;
            const Scanned argument = ReadArgument(c, read, terminator);
            if (terminator == 0) {
                // A call that ends the line inside an argument; a nested call may have
                // moved past the end, which only the run can tell.
                if (read && c.position == n)
                    AddCoded(line, Column(c, at), Severity::Error, ScriptError::MismatchedBrackets,
                             "the line ends before the \")\" of @" + ToUtf8(rawName));
                // In both cases this gives one position behind the end, so the callers find
                // nothing more to read on the line.
                c.position = std::min(c.position, n) + 1;
                return false;
            }
            if (required != nullptr && index == required->argument && argument.LiterallyEmpty())
                AddCoded(line, Column(c, at), read ? Severity::Error : Severity::Warning,
                         required->error,
                         "@" + std::string(keyword) + " needs its argument " +
                             std::to_string(required->argument));
            // The closing bracket may come before the required argument does: when argument 2 is
            // needed and the call holds one, index is 1 here and the lack is reported. An argument
            // that is present but empty was handled above.
            if (terminator == U')') {
                if (required != nullptr && index < required->argument)
                    AddCoded(line, Column(c, at), certain ? Severity::Error : Severity::Warning,
                             required->error,
                             "@" + std::string(keyword) + " needs its argument " +
                                 std::to_string(required->argument));
                c.position = c.position + 1;
                // With more arguments than are surely read, the function may stop before this
                // bracket, so the text behind the call is in doubt: for a minimum of 1, a call
                // with two arguments returns false.
                return index <= readsAtLeast;
            }
        }
    }

    // Expects p on the "%" with a variable character behind it, as both callers have tested.
    void NoteRead(const LineCursor& c, int p) {
        const int slot = ValueSlotOf(UpperAscii(c.At(p + 1)));
        if (slot < 9) return;  // %0 and the parameters
        Place& first = reads_[size_t(slot - 9)];
        // Slot 9 is A, so slot 11 is noted under index 2, for C. The first read is kept, because
        // the warning about a variable without an assignment points there.
        if (first.line < 0) first = {c.lineIndex, Column(c, p)};
    }

    // ---- lines ----

    LineCursor CursorAt(size_t line, TextView trimmed, int position) const {
        LineCursor c;
        // text points into the trimmed view and lineStart at the untrimmed line, and Column
        // subtracts the two. The view must therefore be a part of that line and not of a copy.
        c.text = trimmed.data();
        c.length = int(trimmed.size());
        c.lineStart = lines_[line].data();
        c.lineIndex = int32_t(line);
        c.position = position;
        return c;
    }

    void CheckLine(size_t i) {
        const Text& raw = lines_[i];
        const TextView trimmed = TrimControl(raw);
        // Lines of at most one character and label lines leave runs false, so the later passes do
        // not take them for commands.
        if (trimmed.size() <= 1 || trimmed[0] == U':') return;
        const size_t blank = trimmed.find(U' ');
        const TextView rawWord = trimmed.substr(0, blank);
        const Text word = UpperAsciiCopy(rawWord);
        LineInfo& info = info_[i];
        info.runs = true;
        // The cursor starts on the character behind the word, normally a blank, which
        // ReadParameter skips.
        LineCursor c = CursorAt(i, trimmed, int(rawWord.size()) + 1);
        // For a line of two blanks and INFO, the text begins two characters in, so the column is 2
        // + 1 = 3.
        info.wordColumn = Column(c, 1);
        if (word[0] == U'%') {
            CheckAssignment(i, c, word);
            return;
        }
        // A word with a reference or a call in it becomes a command only at run time, so the line
        // counts as running but stays unrecognised, and its parameters are not scanned.
        if (word.find_first_of(U"%@") != Text::npos) return;
        if (!FindCommand(word, info.command)) {
            if (external_)
                Add(i, info.wordColumn, Severity::Warning, ScriptError::InvalidCommand,
                    Coded(ScriptError::InvalidCommand,
                          Quoted(rawWord) + " is no command (unless it is the extension "
                                            "library's command word)"));
            else
                AddCoded(i, info.wordColumn, Severity::Error, ScriptError::InvalidCommand,
                         Quoted(rawWord) + " is no command");
            // The rest is scanned even so, to note the variables read there and the faults in
            // calls.
            ReadRemainingParameters(c);
            return;
        }
        info.recognised = true;
        const std::string_view keyword = CommandName(info.command);
        if (word.size() > keyword.size())
            Add(i, info.wordColumn, Severity::Warning, ScriptError::None,
                Quoted(rawWord) + " runs on past the command word and is taken as " +
                    std::string(keyword));
        if (ReadsNoParameter(info.command)) return;
        const bool certain = ReadsFirstParameter(info.command);
        switch (info.command) {
            case Command::Goto:
            case Command::Gosub:
                CheckJump(i, c);
                break;
            case Command::If: {
                const Scanned condition = ReadParameter(c, true);
                // Blanks alone count as empty too, even quoted ones. CheckBlocks then knows that
                // this IF is surely false and can report a missing END as an error.
                info.falseCondition = !condition.dynamic && TrimControl(condition.literal).empty();
                break;
            }
            case Command::Info:
            case Command::Warn: {
                const Scanned text = ReadParameter(c, true);
                if (text.LiterallyEmpty())
                    AddCoded(i, info.wordColumn, Severity::Error, ScriptError::MissingParameter,
                             std::string(keyword) + " without a text");
                break;
            }
            case Command::Parse:
                // The name list is written quoted: every %-name in the line is assigned.
                for (size_t p = 0; p + 1 < trimmed.size(); ++p)
                    if (trimmed[p] == U'%') {
                        const int slot = ValueSlotOf(UpperAscii(trimmed[p + 1]));
                        // PARSE counts as an assignment for CheckVariables. Slots below 9 are left
                        // out, since the table holds the letters alone.
                        if (slot >= 9) assigned_[size_t(slot - 9)] = true;
                    }
                ReadParameter(c, true);
                break;
            case Command::Dialog:
                if (DescribesDialog(trimmed)) {
                    CheckDialog(i, c);
                    // CheckDialog may have moved the cursor to a later line and has dealt with the
                    // remaining parameters itself, so the common end of this method is left out.
                    return;
                }
                ReadParameter(c, true);
                break;
            case Command::List:
                ReadRemainingParameters(c);
                TakeListText(i);
                return;
            default:
                ReadParameter(c, certain);
                break;
        }
        ReadRemainingParameters(c);
    }

    // LIST n,LOADTEXT takes the lines after it that begin with a double quote as the
    // list's items; they never run as commands. They are passed over after any LIST
    // line, since whether the operation is LOADTEXT may only be known at run time.
    void TakeListText(size_t i) {
        for (size_t next = i + 1; next < lines_.size(); ++next) {
            const Text& text = lines_[next];
            // The quote must be in the first column of the untrimmed line; an empty line or an
            // indented quote ends the list's text.
            if (text.empty() || text[0] != U'"') break;
            info_[next].continuation = true;
        }
    }

    void CheckAssignment(size_t i, LineCursor& c, const Text& word) {
        bool equals = false;
        int p = c.position;
        // Passes over blanks and equals signs in any number and order, so that p ends on the
        // value.
        for (; p <= c.length; ++p) {
            const char32_t ch = c.At(p);
            if (ch != U' ' && ch != U'=') break;
            if (ch == U'=') equals = true;
        }
        // The word was cut at the first blank, so %A=1 is one word of four characters, the loop
        // above does not run, and the assignment is reported although it contains the sign.
        if (!equals) {
            AddCoded(i, Column(c, c.position), Severity::Error, ScriptError::EqualsExpected,
                     "no \"=\" follows " + Quoted(word) + " (the name ends at the first blank)");
            return;
        }
        c.position = p;
        ReadParameter(c, true);
        // Only the character behind the "%" chooses the variable, so %ABC assigns A. A "%"
        // standing alone gives -1 and is reported.
        const int slot = word.size() >= 2 ? ValueSlotOf(word[1]) : -1;
        if (slot < 0)
            AddCoded(i, Column(c, 1), Severity::Error, ScriptError::InvalidVariableName,
                     Quoted(TextView(word).substr(0, 2)) + " names no variable");
        else if (slot >= 9)
            assigned_[size_t(slot - 9)] = true;
        ReadRemainingParameters(c);
    }

    void CheckJump(size_t i, LineCursor& c) {
        const Scanned target = ReadParameter(c, true);
        // A target put together at run time cannot be compared with the labels, so it is left out
        // of the outline too.
        if (target.dynamic) return;
        if (target.literal.empty()) {
            AddCoded(i, info_[i].wordColumn, Severity::Error, ScriptError::MissingParameter,
                     "no label to go to");
            return;
        }
        const Text name = UpperAsciiCopy(target.literal);
        // The name is upper-cased like the labels, while the length is that of the text without
        // its quotes.
        result_.outline.references.push_back(
            {int32_t(i), Column(c, target.start), int32_t(target.literal.size()), name});
    }

    void ResolveReferences() {
        for (const LabelMention& reference : result_.outline.references) {
            // Stored label names are cut at the limit, so a longer target cannot match, even when
            // its first 127 characters agree with a label.
            if (reference.name.size() <= kLabelNameLimit && labels_.count(reference.name) != 0)
                continue;
            std::string detail = "no label line is named " + Quoted(reference.name);
            // The two extra maps serve the message alone: a label that is close but cannot be
            // reached is named with the reason, and an indented one is looked for first.
            if (auto at = indented_.find(reference.name); at != indented_.end())
                detail += " (the label on line " + std::to_string(at->second + 1) +
                          " is indented, and GOTO only finds labels in the first column)";
            else if (auto loose = loose_.find(reference.name); loose != loose_.end())
                detail += " (the label on line " + std::to_string(loose->second + 1) +
                          " has blanks after its name, which are part of it)";
            AddCoded(size_t(reference.line), reference.column, Severity::Error,
                     ScriptError::LabelNotFound, detail);
        }
    }

    // ---- DIALOG CREATE ----

    struct DialogState {
        std::set<Text> styles;
        // Two names are taken from the start, so a control using either is reported as a
        // duplicate. Names and styles are kept in upper case, and a new state is made for each
        // DIALOG CREATE.
        std::set<Text> names{Ascii("FILEDLG"), Ascii("DDECLIENTCONV")};
    };

    void CheckDialog(size_t i, LineCursor& c) {
        result_.outline.dialogLines.push_back(int32_t(i));
        ReadParameter(c, true);  // CREATE
        // Stays true until a parameter made at run time appears; from then on the faults in
        // elements are warnings.
        bool certain = true;
        const Scanned title = ReadParameter(c, true);
        if (title.LiterallyEmpty())
            AddCoded(i, info_[i].wordColumn, Severity::Error, ScriptError::MissingParameter,
                     "DIALOG CREATE without a title");
        // Four parameters stand between the title and the first element. They are scanned for
        // reads and calls, and their values are not checked.
        for (int g = 0; g < 4; ++g)
            ReadParameter(c, true);
        DialogState state;
        size_t line = i;
        // Each pass takes one parameter: an element, a mark that continues on the next line, or an
        // empty one that ends the description.
        for (;;) {
            const Scanned element = ReadParameter(c, certain);
            // Looks at the raw character and not at the literal, so a quoted "-" is an element and
            // not a continuation. Just the first character counts. The test must come before the
            // cursor moves, because start belongs to the current line.
            const bool continues =
                element.start > 0 && element.start <= c.length && c.At(element.start) == U'-';
            if (continues) {
                if (line + 1 >= lines_.size()) {
                    Add(line, Column(c, element.start), Severity::Warning, ScriptError::None,
                        "the description continues after the script's last line");
                    return;
                }
                ++line;
                // The mark keeps Run from checking this line as a command and CheckReachability
                // from reporting it.
                info_[line].continuation = true;
                // The cursor starts afresh on the first character of the next line; whatever
                // followed the "-" on the old one is not read.
                c = CursorAt(line, TrimControl(lines_[line]), 1);
                continue;
            }
            if (element.LiterallyEmpty()) {
                // Past the end of the line, the empty parameter is simply the end of the
                // description.
                if (c.position > c.length) return;
                // The run stops building at an empty parameter; what follows is not read.
                ReadRemainingParameters(c);
                return;
            }
            if (element.dynamic) {
                certain = false;  // it may be empty at run time and end the description
                continue;
            }
            CheckElement(line, Column(c, element.start), element.literal, state,
                         certain ? Severity::Error : Severity::Warning);
        }
    }

    void CheckElement(size_t line, int32_t column, const Text& text, DialogState& state,
                      Severity severity) {
        const ElementModel model = ParseElement(text);
        if (model.Empty()) return;
        const ElementModel e = model.AsRead();
        const std::string type = ToUtf8(e.typeText);
        switch (e.type) {
            case ElementType::Invalid:
                AddCoded(line, column, severity, ScriptError::InvalidParameter,
                         Quoted(e.typeText) + " is no element type");
                return;
            // A style enters the state when its element is met, so it is known to the elements
            // after it and not to those before.
            case ElementType::Style:
                DefineStyles(line, column, e, state, severity);
                return;
            case ElementType::DlgType:
                for (const Text& field : e.StyleFieldsRead()) {
                    DialogOption option;
                    if (!kDialogOptions.Find(UpperAsciiCopy(field), option))
                        AddCoded(line, column, severity, ScriptError::InvalidParameter,
                                 Quoted(field) + " is no DLGTYPE option");
                }
                return;
            case ElementType::Popup:
                return;
            default:
                break;
        }
        const ElementLayout layout = KindOf(e.type).layout;
        if (layout.name) CheckName(line, column, e, state, severity);
        for (const Text& field : e.StyleFieldsRead()) {
            if (field.empty()) continue;
            const Text upper = UpperAsciiCopy(field);
            bool known;
            // A bitmap is checked against its own keywords alone; styles defined in the dialog are
            // not consulted for it.
            if (e.type == ElementType::Bitmap) {
                BitmapStyle style;
                known = kBitmapStyles.Find(upper, style);
            } else {
                // Other elements accept a style defined earlier in this dialog or one of the
                // keywords offered for their kind.
                known = state.styles.count(upper) != 0;
                for (std::string_view keyword : KindOf(e.type).offeredStyles)
                    known = known || upper == Ascii(keyword);
            }
            if (!known)
                AddCoded(line, column, severity, ScriptError::InvalidStyle,
                         Quoted(field) + " is neither a style defined before it nor a " +
                             std::string(ElementTypeName(e.type)) + " keyword");
        }
    }

    void CheckName(size_t line, int32_t column, const ElementModel& e, DialogState& state,
                   Severity severity) {
        // STATUS may go without a name; a name it cannot take fails the control.
        const bool optional = e.type == ElementType::Status;
        if (optional && e.name.empty()) return;
        if (!IsValidIdentifier(e.name)) {
            AddCoded(line, column, severity,
                     optional ? ScriptError::CannotCreateControl : ScriptError::InvalidControlName,
                     Quoted(e.name) + " is not a valid control name");
            return;
        }
        // insert tests and records in one step. The names are compared in upper case, so ok and OK
        // clash; a name that was refused above is not recorded.
        if (!state.names.insert(UpperAsciiCopy(e.name)).second)
            AddCoded(line, column, severity, ScriptError::CannotCreateControl,
                     "the dialog already has a control named " + Quoted(e.name));
    }

    // STYLE(name;font;size;attributes;background;foreground;name;...).
    void DefineStyles(size_t line, int32_t column, const ElementModel& e, DialogState& state,
                      Severity severity) {
        const Text fields = e.FieldList();
        size_t start = 0;
        // The <= lets an empty last field be seen as well; start then becomes one more than the
        // size and the loop ends.
        for (int index = 0; start <= fields.size(); ++index) {
            size_t end = fields.find(U';', start);
            if (end == Text::npos) end = fields.size();
            // Fields 0, 6, 12 and so on are names: in A;f;9;b;c;d;B the fields at index 0 and 6
            // define A and B. An empty name ends the definitions.
            if (index % 6 == 0) {
                const Text name = UpperAsciiCopy(TextView(fields).substr(start, end - start));
                if (name.empty()) return;
                if (!state.styles.insert(name).second)
                    AddCoded(line, column, severity, ScriptError::StyleAlreadyDefined,
                             Quoted(name) + " is defined twice");
            }
            start = end + 1;
        }
    }

    // ---- the whole script ----

    // IF/ELSE/END as the skipping counts them (ClassifyBlockLine on every line): the line
    // where a false IF resumes, and the END an ELSE reached in normal flow goes to.
    void CheckBlocks() {
        struct OpenIf {
            size_t line;
            // True once an ELSE has been counted for this IF; a second ELSE does not match it
            // again.
            bool matched;
        };
        std::vector<OpenIf> open;
        // An ELSE waits here with the number of IFs open at that point, so that the END at the
        // same depth can be found for it.
        std::vector<std::pair<size_t, size_t>> pendingElse;  // line, open count then
        std::vector<char> ifMatched(lines_.size(), 0), elseMatched(lines_.size(), 0);
        for (size_t i = 0; i < lines_.size(); ++i) {
            switch (ClassifyBlockLine(lines_[i])) {
                case BlockLine::If:
                    open.push_back({i, false});
                    break;
                case BlockLine::Else:
                    if (!open.empty() && !open.back().matched) {
                        open.back().matched = true;
                        ifMatched[open.back().line] = 1;
                    }
                    pendingElse.emplace_back(i, open.size());
                    break;
                case BlockLine::End:
                    // Compared before the IF is closed. With an ELSE at depth 1 and an inner IF
                    // after it, the inner END sees 2 open and leaves the ELSE waiting; the outer
                    // END sees 1 and matches it.
                    while (!pendingElse.empty() && pendingElse.back().second == open.size()) {
                        elseMatched[pendingElse.back().first] = 1;
                        pendingElse.pop_back();
                    }
                    if (open.empty()) {
                        // Every line is classified here, continuation lines included, so a warning
                        // is given only where the line really runs as an END command.
                        if (info_[i].runs && info_[i].recognised &&
                            info_[i].command == Command::End)
                            Add(i, info_[i].wordColumn, Severity::Warning, ScriptError::None,
                                "this END closes no IF");
                        break;
                    }
                    // An END is enough for a false IF to resume at, with or without an ELSE.
                    ifMatched[open.back().line] = 1;
                    open.pop_back();
                    break;
                case BlockLine::Ordinary:
                    break;
            }
        }
        // A second pass, because the matching ELSE or END may stand anywhere below the line it
        // belongs to.
        for (size_t i = 0; i < lines_.size(); ++i) {
            const LineInfo& info = info_[i];
            if (!info.runs || !info.recognised) continue;
            if (info.command == Command::If && !ifMatched[i]) {
                // An empty condition is surely false, so the run is sure to look for the missing
                // line; with any other condition it may not, which makes it a warning.
                if (info.falseCondition)
                    AddCoded(i, info.wordColumn, Severity::Error, ScriptError::MissingEndOrElse,
                             "this IF's condition is empty and no ELSE or END follows it");
                else
                    AddCoded(i, info.wordColumn, Severity::Warning, ScriptError::MissingEndOrElse,
                             "no ELSE or END follows this IF: the run fails here when the "
                             "condition is false");
            } else if (info.command == Command::Else && !elseMatched[i]) {
                AddCoded(i, info.wordColumn, Severity::Error, ScriptError::MissingEndOrElse,
                         "no END follows this ELSE");
            }
        }
    }

    // REPEAT/UNTIL counted in line order. Jumps can open and close loops in any order, so
    // only an UNTIL in a script without any REPEAT is sure to fail.
    void CheckLoops() {
        // Decides the severity below and needs the whole script, since a REPEAT further down can
        // be reached by a jump before the UNTIL.
        bool anyRepeat = false;
        for (const LineInfo& info : info_)
            anyRepeat =
                anyRepeat || (info.runs && info.recognised && info.command == Command::Repeat);
        std::vector<size_t> open;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const LineInfo& info = info_[i];
            if (!info.runs || !info.recognised) continue;
            if (info.command == Command::Repeat) {
                open.push_back(i);
            } else if (info.command == Command::Until) {
                // An UNTIL closes the nearest open REPEAT above it; the ones left in open at the
                // end have none.
                if (!open.empty())
                    open.pop_back();
                else
                    AddCoded(
                        i, info.wordColumn, anyRepeat ? Severity::Warning : Severity::Error,
                        ScriptError::UntilWithoutRepeat,
                        anyRepeat ? "no REPEAT before this UNTIL" : "the script has no REPEAT");
            }
        }
        for (size_t line : open)
            Add(line, info_[line].wordColumn, Severity::Warning, ScriptError::None,
                "no UNTIL closes this REPEAT");
    }

    // Lines after GOTO, EXIT or STOP run only when a label, an ELSE or END (where a
    // skipping IF resumes) or a REPEAT (where UNTIL loops back) comes first.
    void CheckReachability() {
        bool dead = false;
        bool reported = false;
        size_t jump = 0;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const TextView trimmed = TrimControl(lines_[i]);
            const LineInfo& info = info_[i];
            const BlockLine block = ClassifyBlockLine(lines_[i]);
            // This must come before the skip below, because a label does not run and would
            // otherwise not end the dead stretch.
            if ((!trimmed.empty() && trimmed[0] == U':') || block == BlockLine::Else ||
                block == BlockLine::End || (info.recognised && info.command == Command::Repeat)) {
                dead = false;
            }
            if (info.continuation || !info.runs) continue;
            // A comment after a jump is harmless and is passed over, so the warning falls on the
            // first real command behind it.
            if (dead && !reported && !(info.recognised && info.command == Command::Rem)) {
                Add(i, info.wordColumn, Severity::Warning, ScriptError::None,
                    "this line is never reached: no label follows the jump on line " +
                        std::to_string(jump + 1));
                reported = true;
            }
            if (info.recognised &&
                (info.command == Command::Goto || info.command == Command::Exit ||
                 info.command == Command::Stop)) {
                // A jump that starts a new dead stretch allows a new warning; one inside a stretch
                // already reported does not.
                if (!dead) reported = false;
                dead = true;
                jump = i;
            }
        }
    }

    void CheckVariables() {
        if (external_) return;
        for (size_t v = 0; v < 26; ++v) {
            const Place& read = reads_[v];
            // An assignment on any line counts, even below the read, since a loop or a jump may
            // run it first.
            if (read.line < 0 || assigned_[v]) continue;
            Add(size_t(read.line), read.column, Severity::Warning, ScriptError::None,
                std::string("%") + char('A' + v) + " is read but no line assigns it");
        }
    }

    const std::vector<Text>& lines_;
    std::vector<LineInfo> info_;
    CheckResult result_;
    // Set before the lines are checked when an EXTERNAL line exists. It softens the findings about
    // unknown commands and functions and turns off CheckVariables.
    bool external_ = false;
    std::unordered_map<Text, size_t> labels_;    // first label line of each name
    std::unordered_map<Text, size_t> indented_;  // labels GOTO cannot find
    std::unordered_map<Text, size_t> loose_;     // names with their trailing blanks cut
    // Index 0 is A and 25 is Z, here and in reads_. Assignments and the names in a PARSE line set
    // it.
    std::array<bool, 26> assigned_{};
    std::array<Place, 26> reads_{};
};

}  // namespace

CheckResult CheckScript(const std::vector<Text>& lines) {
    // Each call makes its own Checker, so nothing carries over from one script to the next.
    return Checker(lines).Run();
}
