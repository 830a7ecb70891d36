// The single run state of the interpreter and the operations on it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "engine/commands.h"
#include "engine/host.h"
#include "engine/script_error.h"
#include "engine/string_list.h"
#include "engine/text.h"

// The trimmed line under execution and the scan position in it.
//
// The design expands parameters in place: quotes are removed and references replaced
// inside the line, and the scan goes on behind the inserted text, never rescanning it.
// The cursor keeps the same positions without moving the rest of the line: text is the
// unchanged line, and what a reference or a call expands to is written straight into
// the parameter being read. Everything a script can observe is the same, and a long
// line full of references costs linear time instead of one move of the line's tail per
// expansion.
struct DecodedLine;

struct LineCursor {
    const char32_t* text = nullptr;
    int length = 0;
    // 1-based index of the next character to scan.
    int position = 1;
    // The upper-cased first word of the line.
    TextView commandWord;
    // The script line the text lies in and what the engine has learned about it; null
    // for text that is not a line of the current ScriptLines copy.
    const char32_t* lineStart = nullptr;
    DecodedLine* decoded = nullptr;

    char32_t At(int p) const { return text[p - 1]; }
    bool AtEnd() const { return position > length; }
};

struct ScriptOptions {
    int32_t sleepTime = 50;
    char32_t fieldSeparator = U'|';
    int32_t registryBufferSize = 256;
    int32_t keyDelay = 10;
    bool shortFileNames = false;
};

struct GosubEntry {
    int32_t lineIndex = 0;
    int32_t repeatDepth = 0;
};

// What the debug window shows.
struct DebugInfo {
    bool status;
    int32_t lineIndex;
    const std::array<Text, 35>* valueSlots;
};

// What the run loop has learned about one line of the current ScriptLines copy: where
// its trimmed text lies and what its command word is. It depends on the line's text
// alone, so it is worked out the first time the line runs and kept until RunScript
// copies new lines.
struct DecodedLine {
    enum class Kind : uint8_t { NotYet, Skipped, Assignment, Word };
    Kind kind = Kind::NotYet;
    bool recognised = false;  // the word selects a command of the tables
    bool hasEquals = false;   // an assignment has its "="
    Command command = Command::Count;
    int32_t start = 0;        // 0-based index of the trimmed text in the line
    int32_t length = 0;       // length of the trimmed text
    int32_t wordEnd = 1;      // scan position after the word
    int32_t valueStart = 1;   // an assignment's scan position at its value
    int32_t lineLength = 0;   // length of the untrimmed line
    Text word;                // the upper-cased command word

    // How one argument of a call site reads. Where an argument starts and ends, and
    // whether it is a single piece, depends on the line's text alone (inserted text is
    // never scanned), so it is worked out once; only the variable's value is read anew.
    struct ArgumentShape {
        enum Kind : int8_t { Empty, Plain, Variable, Other };
        Kind kind = Other;
        int8_t slot = 0;    // Variable: the index of the variable in the value slots
        // Line offset of the scan position the argument is read from; -1 until known.
        int32_t from = -1;
        int32_t end = 0;    // line offset behind the text under the cursor then
        int32_t start = 0;  // Plain: line offset of the text
        int32_t to = 0;     // line offset of the scan position behind the argument
    };
    static constexpr size_t kRememberedArguments = 4;

    // Function calls recognised in this line, by the offset of their "@" in the line.
    struct CallSite {
        int32_t at;        // offset of the "@" in the line
        int32_t open;      // offset of the "(" in the line; -1 when there is none in time
        int16_t function;  // the built-in function, -1 when the name is not one
        std::array<ArgumentShape, kRememberedArguments> arguments{};
    };
    std::vector<CallSite> calls;
    // Only the first calls of a line are remembered, so that a line of thousands of calls
    // is not searched call by call.
    static constexpr size_t kRememberedCalls = 16;
};

inline constexpr int kStackLimit = 8;  // entries 1..7 are usable; the 8th open entry fails

class ScriptEngine {
public:
    using CommandHandler = void (*)(ScriptEngine&);
    using RunEndedHook = std::function<void(bool finished, int32_t line, int32_t error)>;

    explicit ScriptEngine(EngineHost& host);
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // --- Life cycle of a run ---

    // Resets the engine for a run from the top; commandLine fills %1..%9.
    void PrepareRun(TextView commandLine);
    // Runs one pass over a copy of lines: until the run finishes, one line when
    // single-stepping, or until BREAK or the stop request pause it. Calls the
    // RunEndedHook afterwards (not when lines is empty).
    void RunScript(const std::vector<Text>& lines);
    DebugInfo GetDebugInfo() const { return {statusFlag, currentLine, &valueSlots}; }
    void SetRunEndedHook(RunEndedHook hook) { runEndedHook_ = std::move(hook); }

    // --- Attaching the subsystems ---

    void AttachCommand(Command command, CommandHandler handler) {
        commands_[size_t(command)] = handler;
    }
    void SetEvaluator(CallEvaluator* evaluator) { evaluator_ = evaluator; }
    CallEvaluator* Evaluator() const { return evaluator_; }
    void SetDialogRuntime(DialogRuntime* dialog) { dialog_ = dialog; }
    // Installs a dialog runtime that the engine owns: it lives as long as the engine, one
    // per engine, and goes before the engine's other state.
    void AdoptDialogRuntime(std::unique_ptr<DialogRuntime> dialog) {
        ownedDialog_ = std::move(dialog);
        dialog_ = ownedDialog_.get();
    }
    EngineHost& Host() { return host_; }
    bool DialogShowing() const { return dialog_ != nullptr && dialog_->Showing(); }
    DialogRuntime* Dialog() const { return dialog_; }

    // --- Errors ---

    // Stores a script error code; the run ends after the current line.
    void Fail(ScriptError error) { errorCode = int32_t(error); }
    bool Failed() const { return errorCode > 0; }

    // --- Parameter scanning ---

    Text NextParameter();
    // NextParameter into out (cleared first), so that a caller that reads a parameter on
    // every pass of a loop can reuse one buffer.
    void ReadParameter(Text& out);
    // The next parameter as a condition: true when it is not empty after trimming.
    bool NextCondition();
    Text NextParameterOr(TextView fallback);
    // NextParameter; an empty result sets error 2.
    Text RequiredParameter();
    // NextParameter and RequiredParameter in a buffer of the engine that stays valid
    // until the next line runs: for a command that only looks at a parameter (a label,
    // a list's name, a sub-command), reading it then allocates nothing.
    Text& NextParameterInPlace();
    Text& RequiredParameterInPlace();
    // Position of the upper-cased word in the packed table; -1 and error 2 when word is
    // empty, 0 when the word does not occur.
    int SubcommandPosition(TextView word, std::string_view table);
    // Reads up to four integer parameters into the geometry slots.
    void ReadGeometry();
    // Expands the %x reference at the scan position, appending its value to out, and
    // leaves the position behind the reference (a "%" that names nothing is appended as
    // an ordinary character).
    void ExpandVariable(Text& out) {
        // %1..%9 and %A..%Z (either case) are the references of nearly every line.
        const int p = cursor.position;
        if (p < cursor.length) {
            const char32_t name = UpperAscii(cursor.At(p + 1));
            if (name >= U'1' && name <= U'9') {
                AppendText(out, valueSlots[size_t(name - U'1')]);
                cursor.position = p + 2;
                return;
            }
            if (name >= U'A' && name <= U'Z') {
                AppendText(out, valueSlots[size_t(9 + (name - U'A'))]);
                cursor.position = p + 2;
                return;
            }
        }
        ExpandOtherReference(out);
    }
    // Hands the @ at the scan position to the function evaluator.
    void EvaluateCall(Text& out);

    // --- Variables ---

    // Stores value under name (upper-cased): a %-name or a dialog control name.
    void AssignVariable(TextView name, TextView value);
    // Splits text at separator and assigns the fields to the ;-separated names.
    void ParseFields(TextView text, TextView names, char32_t separator);
    Text& Slot(int index) { return valueSlots[size_t(index - 1)]; }

    // --- Shared operations ---

    // Shows a message box with the message title; empty text is error 2. Serves window
    // messages for the host's pause afterwards in both cases.
    int ShowMessageBox(TextView title, TextView text, int flags);
    // ShowMessageBox for the functions that ask (ASK, QUERY, MSGBOX): the same rules,
    // through the host's asking box.
    int AskMessageBox(TextView title, TextView text, int flags);
    // Serves window messages until at least ms milliseconds have passed (at least once),
    // sleeping between polls.
    void PumpMessagesFor(int ms);
    // name when that file exists (as a full path), else ScriptDirectory + name when there
    // is a script directory, else name.
    Text ResolveScriptFile(TextView name);
    // ResolveScriptFile with directory in place of ScriptDirectory.
    static Text ResolveScriptFileIn(TextView name, TextView directory);
    // Loads a script line, untrimmed, into the cursor (label jumps do this).
    void LoadCursorLine(int lineIndex);
    // Replaces ScriptLines (RunScript does this with the host's lines) and forgets what
    // was learned about the old lines.
    void SetScriptLines(const std::vector<Text>& lines);
    const std::vector<Text>& ScriptLines() const { return scriptLines_; }
    // The index of the first label line named name (upper-cased, at most 127
    // characters), or -1.
    int32_t FindLabelLine(TextView upperName);

    // --- State (one record, read and written by every command) ---

    int32_t currentLine = 0;
    // The index of the line the run loop ran last (where a Stop request took effect).
    int32_t lastLineRun = -1;
    int32_t errorCode = 0;
    bool finished = true;
    bool stopRequest = false;
    bool singleStep = false;
    bool trace = false;
    bool breakpointSeen = false;
    bool statusFlag = true;
    int32_t lastExitCode = 0;
    int32_t repeatDepth = 0;
    std::array<int32_t, kStackLimit> repeatStack{};
    int32_t gosubDepth = 0;
    std::array<GosubEntry, kStackLimit> gosubStack{};
    Text messageTitle;
    Text applicationTitle = Ascii("Visual Grovane");
    std::array<Text, 35> valueSlots;
    std::array<std::unique_ptr<StringList>, 9> lists;
    Text pendingEvent;
    std::array<int32_t, 4> geometry{};  // top, left, width, height
    Text iniFileName;
    bool iniDefaultFile = true;
    Text iniSectionPrefix;
    bool ddeLinked = false;
    ScriptOptions options;
    Text extensionCommandWord;
    CommandHandler extensionCommand = nullptr;
    Text scriptDirectory;
    Text scriptKey;
    LineCursor cursor;

private:
    // %0, and a "%" that names nothing.
    void ExpandOtherReference(Text& out);
    // The variable a %-name selects, or null.
    Text* VariableNamed(TextView name);
    void RunLoop();
    void RunLine();
    static void DecodeLine(const Text& line, DecodedLine& decoded);
    void AfterFinishedRun();
    void DestroyLists();
    void CloseDialogForRun();

    EngineHost& host_;
    std::array<CommandHandler, kCommandCount> commands_{};
    CallEvaluator* evaluator_ = nullptr;
    DialogRuntime* dialog_ = nullptr;
    RunEndedHook runEndedHook_;
    struct RememberedSubcommand {
        static constexpr size_t kLength = 12;
        const char* table = nullptr;
        size_t tableLength = 0;
        size_t length = 0;
        char32_t word[kLength];
        int position = 0;
    };
    std::array<RememberedSubcommand, 32> rememberedSubcommands_{};
    std::vector<Text> scriptLines_;
    std::vector<DecodedLine> decodedLines_;
    // Hashes a Text or a TextView alike, so that a label is found by a view.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(TextView text) const { return std::hash<TextView>{}(text); }
    };
    // The first label line of each name.
    std::unordered_map<Text, int32_t, TextHash, std::equal_to<>> labels_;
    // The buffers of NextParameterInPlace, handed out again from the first each line.
    std::vector<std::unique_ptr<Text>> lineParameters_;
    size_t lineParametersUsed_ = 0;
    bool labelsKnown_ = false;
    Text valueBuffer_;      // the value of an assignment line
    Text parameterBuffer_;  // NextParameter's work space
    bool parameterBufferInUse_ = false;
    Text conditionBuffer_;  // the condition of IF and UNTIL
    int64_t lastPump_ = 0;
    // Last, so that the dialog runtime is destroyed first.
    std::unique_ptr<DialogRuntime> ownedDialog_;
};

// Directory part of a path: everything up to and including its last "/" or "\" (or a
// leading drive prefix such as "C:"); empty when it has none.
TextView DirectoryPart(TextView path);
// File-name part: everything after the directory part.
TextView FileNamePart(TextView path);
