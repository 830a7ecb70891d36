// SPDX-License-Identifier: MIT
// The single run state of the interpreter and the operations on it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "base/script_text.h"
#include "base/text.h"
#include "base/zeroed_array.h"
#include "engine/commands.h"
#include "engine/engine_state.h"
#include "engine/host.h"
#include "engine/run_control.h"
#include "engine/script_error.h"
#include "engine/string_list.h"

// The trimmed line under execution and the scan position in it.
//
// The design expands parameters in place: quotes are removed and references replaced
// inside the line, and the scan goes on behind the inserted text, never rescanning it.
// The cursor keeps the same positions without moving the rest of the line: text is the
// unchanged line, and what a reference or a call expands to is written straight into
// the parameter being read. Everything a script can observe is the same, and a long
// line full of references costs linear time instead of one move of the line's tail per
// expansion.
struct LineCursor {
    const char32_t* text = nullptr;
    int length = 0;
    // 1-based index of the next character to scan.
    int position = 1;
    // The upper-cased first word of the line.
    TextView commandWord;
    // The script line the text lies in and its index in the current ScriptLines copy;
    // null and -1 for text that is not a line of it.
    const char32_t* lineStart = nullptr;
    int32_t lineIndex = -1;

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

// The value slot of a %-name character (upper-cased): 0..8 hold %1..%9, 9..34 hold
// %A..%Z; -1 for any other character.
constexpr int ValueSlotOf(char32_t upperName) {
    if (upperName >= U'1' && upperName <= U'9') return int(upperName - U'1');
    if (upperName >= U'A' && upperName <= U'Z') return 9 + int(upperName - U'A');
    return -1;
}
inline constexpr size_t kValueSlots = 35;

inline constexpr int kStackLimit = 8;  // entries 1..7 are usable; the 8th open entry fails

// The library loaded by EXTERNAL (engine/external_command.h).
struct ExtensionLibrary;
class ScriptEngine;
using CommandHandler = void (*)(ScriptEngine&);

// The open REPEAT loops and subroutine calls (control flow's).
struct CallStacks {
    int32_t repeatDepth = 0;
    std::array<int32_t, kStackLimit> repeatStack{};
    int32_t gosubDepth = 0;
    std::array<GosubEntry, kStackLimit> gosubStack{};
};

// The INI file of INIFILE and @INIREAD, and the section prefix of a default file.
struct IniState {
    Text fileName;
    bool defaultFile = true;
    Text sectionPrefix;
};

// The command word of the library loaded by EXTERNAL and its handler; the library stays
// across runs.
struct ExtensionState {
    Text commandWord;
    CommandHandler command = nullptr;
    std::shared_ptr<ExtensionLibrary> library;
};

class ScriptEngine {
  public:
    using CommandHandler = ::CommandHandler;
    using RunEndedHook = std::function<void(bool finished, int32_t line, int32_t error)>;

    explicit ScriptEngine(EngineHost& host);
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // --- Life cycle of a run ---

    // Resets the engine for a run from the top; commandLine fills %1..%9. Refused (false)
    // while a pass is active.
    bool PrepareRun(TextView commandLine);
    // Makes script the lines the passes run (ScriptLines) and forgets what was learned
    // about the old ones; the run's place, stacks and breakpoints stay. A host that runs
    // one script pass after pass (gvrun) loads it once; refused (false) while a pass is
    // active.
    bool LoadScript(ScriptText script);
    // Runs one pass over the loaded lines: until the run finishes, one line when
    // single-stepping, or until BREAK, a breakpoint or the stop request pause it, and
    // says what happened. Calls the RunEndedHook afterwards (not when there are no
    // lines). This is where an exception that escapes a command stops: the pass ends at
    // once, the hook is not called, and the result is Unexpected with the exception's
    // text. A pass cannot be entered again while one is active (a second Run while WAIT
    // serves window messages): such a call does nothing and gives NotRun.
    RunResult RunScript();
    // LoadScript with a copy of lines, then RunScript: a host whose lines may have been
    // edited since the last pass (the environment) hands them for every pass.
    RunResult RunScript(const std::vector<Text>& lines);
    void SetRunEndedHook(RunEndedHook hook) { runEndedHook_ = std::move(hook); }

    // --- Run control for hosts ---

    // True while a pass is active.
    bool Running() const { return running_; }
    // Ends the active pass after the current line with code 31; the run stays paused.
    void RequestStop() { stopRequest_ = true; }
    bool StopRequested() const { return stopRequest_; }
    // The pass returns after every line.
    void SetSingleStep(bool on) { singleStep_ = on; }
    // While tracing, the trace hook is called after every line with the index of the line
    // that runs next (the environment highlights it and refreshes its debug window).
    void SetTrace(bool on) { trace_ = on; }
    bool Tracing() const { return trace_; }
    using TraceHook = std::function<void(int32_t nextLine)>;
    void SetTraceHook(TraceHook hook) { traceHook_ = std::move(hook); }
    // True while a run is paused: a pass ended by a single step, BREAK, a breakpoint or
    // a stop request, and neither the next pass nor PrepareRun has begun.
    bool Paused() const { return !finished_ && !running_; }
    // The error the last pass ended with (0 for none, 30 and 31 for the pauses) and what
    // it is about beyond its message (the label a GOTO looked for); the detail is valid
    // until the engine runs again.
    struct ErrorReport {
        int32_t code = 0;
        TextView detail;
    };
    ErrorReport LastError() const { return {errorCode_, errorDetail_}; }
    // A breakpoint pauses the run before its line runs, with code 30; the pass that
    // resumes there runs the line. Breakpoints are line indexes, kept on their lines by
    // LinesInserted and LinesRemoved.
    void SetBreakpoint(int32_t lineIndex, bool on);
    bool HasBreakpoint(int32_t lineIndex) const;
    void ClearBreakpoints();
    const std::vector<int32_t>& Breakpoints() const { return breakpoints_; }
    // The host inserted count lines before index at, or removed the count lines from at,
    // while the run is paused: the current line, the REPEAT and GOSUB stacks and the
    // breakpoints stay on the same script lines (a removed current line leaves the run
    // at the line that took its place). The host then loads the edited lines.
    void LinesInserted(int32_t at, int32_t count);
    void LinesRemoved(int32_t at, int32_t count);
    EngineStateView State() const { return EngineStateView(*this); }
    // Scans expression as one parameter (quotes removed, %-references and @ calls
    // expanded) while the run is paused, and gives the value and the error code it set;
    // the line under the cursor, the run's error and the status flag are as before.
    // Calls run as they would in the script: a host that promises a read-only evaluation
    // admits only calls that change nothing. Refused (false) while a pass is active.
    bool EvaluateWhilePaused(TextView expression, Text& value, int32_t& error);

    // --- What commands change in the run ---

    // Ends the run after the current line (STOP, EXIT outside a subroutine).
    void Finish() { finished_ = true; }
    bool Finished() const { return finished_; }
    // Pauses the run after the current line with code 30 (BREAK).
    void PauseAtBreak() { breakpointSeen_ = true; }
    // For a command that the stop request ended before its work was done (WAIT): when
    // the paused run continues, its line runs again instead of the next one, and the run
    // pauses on that line. Only a command that set no error asks for this.
    void RepeatLineOnResume() { repeatOnResume_ = true; }
    // True, once, when the command of the current line is such a repeated line that runs
    // first in the pass that continued the run; the command may then go on with what it
    // kept (the time a WAIT had left).
    bool TakeResumedLine() {
        const bool resumed = resumingLine_ >= 0 && resumingLine_ == currentLine_;
        resumingLine_ = -1;
        return resumed;
    }

    // --- Attaching the subsystems ---

    void AttachCommand(Command command, CommandHandler handler) {
        commands_[size_t(command)] = handler;
    }
    void SetEvaluator(CallEvaluator* evaluator) {
        evaluator_ = evaluator;
        if (evaluator_ != nullptr) evaluator_->LinesReplaced(script_.size());
        ForgetDecodedCalls();
    }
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
    void Fail(ScriptError error) {
        errorCode_ = int32_t(error);
        errorLine_ = currentLine_;
        errorDetail_.clear();
    }
    // Fail, with a line of text that says more than the message (the label a GOTO looked
    // for); the reports show it under the failing line.
    void Fail(ScriptError error, TextView detail) {
        errorCode_ = int32_t(error);
        errorLine_ = currentLine_;
        errorDetail_ = detail;
    }
    // Error 2 for an empty parameter, unless reading it already set an error: a call
    // that failed inside the parameter left it empty, and its own error is the cause.
    void FailMissingParameter() {
        if (!Failed()) Fail(ScriptError::MissingParameter);
    }
    bool Failed() const { return errorCode_ > 0; }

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
        const int p = cursor_.position;
        if (p < cursor_.length) {
            const int slot = ValueSlotOf(UpperAscii(cursor_.At(p + 1)));
            if (slot >= 0) {
                AppendText(out, valueSlots_[size_t(slot)]);
                cursor_.position = p + 2;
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
    // Value slot index (1..35) for reading or changing it.
    Text& Slot(int index) {
        ForgetInteger(index - 1);
        return valueSlots_[size_t(index - 1)];
    }
    // ToInteger of a value slot's text (slot 0..34 as ValueSlotOf gives it). A counting
    // loop reads the same variable as a number again and again: the number is worked out
    // once and kept beside the text until the text changes, which remains what the
    // variable holds.
    int32_t IntegerOfSlot(int slot) {
        const uint64_t bit = uint64_t(1) << slot;
        if ((knownIntegers_ & bit) == 0) {
            slotIntegers_[size_t(slot)] = ToInteger(valueSlots_[size_t(slot)]);
            knownIntegers_ |= bit;
        }
        return slotIntegers_[size_t(slot)];
    }
    // Says that result, a function's result buffer that was empty before, now holds the
    // decimal text of value and nothing else: when an assignment takes exactly that text,
    // the variable keeps the number too.
    void NoteIntegerResult(const Text& result, int32_t value) {
        integerNote_ = {&result, result.size(), value};
    }

    // --- Shared operations ---

    // Shows a message box with the message title; empty text is error 2. Serves window
    // messages for the host's pause afterwards in both cases.
    int ShowMessageBox(TextView title, TextView text, int flags);
    // ShowMessageBox for the functions that ask (ASK, QUERY, MSGBOX): the same rules,
    // through the host's asking box.
    int AskMessageBox(TextView title, TextView text, int flags);
    // Serves the window messages pending now, once; an interrupt the host reports becomes
    // the stop request. Every wait of the engine and the families serves messages here.
    void ServeMessages() {
        host_.ProcessMessages();
        if (host_.InterruptRequested()) stopRequest_ = true;
    }
    // Serves window messages until at least ms milliseconds have passed (at least once),
    // sleeping between them.
    void PumpMessagesFor(int ms);
    // PumpMessagesFor that ends early when the stop request is set (WAIT's poll).
    void WaitForMessages(int ms);
    // Sleeps until a window message (or a posted event, or the interrupt) arrives, or
    // until deadline (platform::MonotonicNanoseconds) when there is one, and serves the
    // messages. No timer runs without a deadline, so a wait for an event costs nothing
    // while nothing happens. Without an application it sleeps a few milliseconds instead.
    void BlockForMessages(std::optional<int64_t> deadline);
    // name when that file exists (as a full path), else ScriptDirectory + name when there
    // is a script directory, else name.
    Text ResolveScriptFile(TextView name);
    // ResolveScriptFile with directory in place of ScriptDirectory.
    static Text ResolveScriptFileIn(TextView name, TextView directory);
    // Loads a script line, untrimmed, into the cursor (label jumps do this).
    void LoadCursorLine(int lineIndex);
    // Makes lineIndex the current line and puts its trimmed text under the cursor, scan
    // position at its start: a command that reads on over continuation lines (DIALOG
    // CREATE) does this for each, so an error is reported at the line being read.
    void ContinueOnLine(int32_t lineIndex);
    // LoadScript with a copy of lines.
    void SetScriptLines(const std::vector<Text>& lines) { LoadScript(ScriptText(lines)); }
    // The loaded lines; a line is decoded when it is first read.
    const ScriptText& ScriptLines() const { return script_; }

    // The index of the first label line named name (upper-cased, at most 127
    // characters), or -1.
    int32_t FindLabelLine(TextView upperName);

    // --- The run's state, for the command families ---
    //
    // The engine keeps its state to itself; the families read and change it through
    // these calls, and hosts only read it (State(), LastError(), Paused()).

    // 0-based index of the line under execution (while a command runs) or of the line
    // that runs next. A jump sets it to its target line (a label line), and the run loop
    // goes on with the line after it, as it adds one after every line.
    int32_t CurrentLine() const { return currentLine_; }
    void SetCurrentLine(int32_t lineIndex) { currentLine_ = lineIndex; }
    int32_t ErrorCode() const { return errorCode_; }
    TextView ErrorDetail() const { return errorDetail_; }
    // Stores a code as it stands (an extension library's status above 31 is its own
    // script error); 0 clears the error.
    void SetErrorCode(int32_t code) {
        errorCode_ = code;
        errorLine_ = currentLine_;
        errorDetail_.clear();
    }
    void ClearError() { SetErrorCode(0); }
    // The status flag that @OK() reads.
    bool Status() const { return statusFlag_; }
    void SetStatus(bool ok) { statusFlag_ = ok; }
    int32_t LastExitCode() const { return lastExitCode_; }
    void SetLastExitCode(int32_t code) { lastExitCode_ = code; }
    CallStacks& Stacks() { return stacks_; }
    const CallStacks& Stacks() const { return stacks_; }
    const Text& MessageTitle() const { return messageTitle_; }
    void SetMessageTitle(TextView title) { messageTitle_ = title; }
    // The title PrepareRun gives message boxes; a host sets it once at start-up.
    const Text& ApplicationTitle() const { return applicationTitle_; }
    void SetApplicationTitle(TextView title) { applicationTitle_ = title; }
    // A value slot by its index from ValueSlotOf (0..34).
    const Text& ValueOfSlot(int slot) const { return valueSlots_[size_t(slot)]; }
    // List n (1..9) of the LIST command; empty until the script creates it.
    std::unique_ptr<StringList>& List(int n) { return lists_[size_t(n - 1)]; }
    const StringList* ListOrNull(int n) const {
        return n >= 1 && n <= int(lists_.size()) ? lists_[size_t(n - 1)].get() : nullptr;
    }
    // The dialog event the script has not taken yet; empty when none is pending.
    const Text& PendingEvent() const { return pendingEvent_; }
    void SetPendingEvent(TextView event) { pendingEvent_ = event; }
    void ClearPendingEvent() { pendingEvent_.clear(); }
    // Gives the pending event and empties it (@EVENT()).
    Text TakePendingEvent() {
        Text event = std::move(pendingEvent_);
        pendingEvent_.clear();
        return event;
    }
    // Top, left, width, height as ReadGeometry read them last (-1 for a value that was
    // not a number).
    const std::array<int32_t, 4>& Geometry() const { return geometry_; }
    IniState& Ini() { return ini_; }
    const IniState& Ini() const { return ini_; }
    bool DdeLinked() const { return ddeLinked_; }
    void SetDdeLinked(bool linked) { ddeLinked_ = linked; }
    ScriptOptions& Options() { return options_; }
    const ScriptOptions& Options() const { return options_; }
    ExtensionState& Extension() { return extension_; }
    // The script's folder (with its trailing separator) and its settings key, as the
    // last RunScript learned them from the caption.
    const Text& ScriptDirectory() const { return scriptDirectory_; }
    const Text& ScriptKey() const { return scriptKey_; }
    // The line under execution and the scan position in it.
    LineCursor& Cursor() { return cursor_; }
    const LineCursor& Cursor() const { return cursor_; }

    // State that a library keeps for each engine (the sound channel, the MCI devices):
    // created on first use, it lives as long as the engine. T must be default
    // constructible; one slot per type.
    template <typename T>
    T& LibraryState() {
        std::unique_ptr<LibraryStateBase>& slot = libraryStates_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<LibraryStateHolder<T>>();
        return static_cast<LibraryStateHolder<T>&>(*slot).value;
    }

  private:
    // What the run loop has learned about one line of the current ScriptLines copy: where
    // its trimmed text lies and what its command word is. It depends on the line's text
    // alone, so it is worked out the first time the line runs and kept until new lines are
    // loaded. The records start as zero bytes (NotYet, no breakpoint), and DecodeLine
    // gives a record the values below before it fills it in; a line that never runs
    // leaves its record untouched and costs no memory.
    struct DecodedLine {
        enum class Kind : uint8_t { NotYet, Skipped, Assignment, Word };
        Kind kind = Kind::NotYet;
        bool recognised = false;  // the word selects a command of the tables
        bool hasEquals = false;   // an assignment has its "="
        bool appends = false;     // an assignment of the form %A = %A..., see AppendsToItself
        Command command = Command::Count;
        int32_t start = 0;        // 0-based index of the trimmed text in the line
        int32_t length = 0;       // length of the trimmed text
        int32_t wordEnd = 1;      // scan position after the word
        int32_t valueStart = 1;   // an assignment's scan position at its value
        int8_t slot = -1;         // an assignment's value slot; -1 when the name has none
        bool breakpoint = false;  // the host set a breakpoint on the line
        // The call that starts the line's first parameter (an assignment's value): the
        // scan position the parameter is read from, that of its "@" (0 for none), and
        // the call's decoded form, asked for once the line has run; runs counts the runs
        // up to then (2 for a line without such a call).
        uint8_t runs = 0;
        int32_t callEntry = 0;
        int32_t callAt = 0;
        const DecodedArguments* call = nullptr;
        // The decoded line (ScriptLines()[i].data()), set with the rest.
        const char32_t* text = nullptr;
        // The upper-cased command word: in the line itself when it is written in capitals,
        // else in upperWords_.
        TextView word;
    };
    // The line under execution when it has a decoded call, for ReadParameter: the call
    // applies while the cursor is on the same text at the call's scan position.
    struct LineCall {
        const char32_t* text = nullptr;
        const DecodedLine* line = nullptr;
    };
    void AskForDecodedCall(DecodedLine& decoded);

    void ForgetInteger(int slot) { knownIntegers_ &= ~(uint64_t(1) << slot); }
    // Drops the lines' handles of decoded calls: the evaluator forgot what they name.
    void ForgetDecodedCalls();
    // %0, and a "%" that names nothing.
    void ExpandOtherReference(Text& out);
    static bool AppendsToItself(TextView text, TextView word, int32_t valueStart);
    // The rest of ReadParameter from the scan position on, appending to out as it is:
    // what ReadParameter gives after the text already in out.
    void ContinueParameter(Text& out);
    // The variable a %-name selects, or null.
    Text* VariableNamed(TextView name);
    void RunLoop();
    void PumpMessages(int ms, bool endOnStop);
    void RunLine(DecodedLine& decoded);
    // Sets or clears the flag of the lines in breakpoints_ in decodedLines_.
    void MarkBreakpointLines(bool on);
    RunResult ResultOfPass() const;
    RunResult UnexpectedEnd(Text message);
    // Moves every line index at or behind from by delta; indexes in [from, removedEnd)
    // (lines that were removed) go to from.
    void ShiftLineIndexes(int32_t from, int32_t delta, int32_t removedEnd);
    void DecodeLine(const Text& line, DecodedLine& decoded);
    void AfterFinishedRun();
    void DestroyLists();
    void CloseDialogForRun();

    struct LibraryStateBase {
        virtual ~LibraryStateBase() = default;
    };
    template <typename T>
    struct LibraryStateHolder final : LibraryStateBase {
        T value{};
    };

    EngineHost& host_;
    int32_t currentLine_ = 0;
    int32_t errorCode_ = 0;
    // The current line when the error was raised: the line a command was reading (a
    // continuation line of DIALOG CREATE), before any jump the command made after it.
    int32_t errorLine_ = 0;
    // What the error's message alone does not say; empty for most errors.
    Text errorDetail_;
    bool statusFlag_ = true;
    int32_t lastExitCode_ = 0;
    CallStacks stacks_;
    Text messageTitle_;
    Text applicationTitle_ = Ascii("Visual Grovane");
    std::array<Text, kValueSlots> valueSlots_;
    // IntegerOfSlot's numbers: bit k of knownIntegers_ says that slotIntegers_[k] is
    // ToInteger of valueSlots_[k]. Every change of a slot's text clears its bit.
    std::array<int32_t, kValueSlots> slotIntegers_{};
    uint64_t knownIntegers_ = 0;
    static_assert(kValueSlots <= 64);
    struct IntegerNote {
        const Text* text = nullptr;
        size_t length = 0;
        int32_t value = 0;
    };
    IntegerNote integerNote_;
    std::array<std::unique_ptr<StringList>, 9> lists_;
    Text pendingEvent_;
    std::array<int32_t, 4> geometry_{};  // top, left, width, height
    IniState ini_;
    bool ddeLinked_ = false;
    ScriptOptions options_;
    ExtensionState extension_;
    Text scriptDirectory_;
    Text scriptKey_;
    LineCursor cursor_;
    // The index of the line the run loop ran last (where a Stop request took effect).
    int32_t lastLineRun_ = -1;
    bool finished_ = true;
    bool stopRequest_ = false;
    bool singleStep_ = false;
    bool trace_ = false;
    bool breakpointSeen_ = false;
    bool running_ = false;
    // Set by PrepareRun: the first pass of a run stops at a breakpoint on its first line;
    // a pass that resumes there runs it.
    bool freshRun_ = true;
    bool pausedAtBreakpoint_ = false;
    // RepeatLineOnResume was asked for in this pass; the line the next pass repeats (-1
    // for none); the line the current pass repeats until its command took it.
    bool repeatOnResume_ = false;
    int32_t resumeLine_ = -1;
    int32_t resumingLine_ = -1;
    std::vector<int32_t> breakpoints_;  // ascending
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
    ScriptText script_;
    ZeroedArray<DecodedLine> decodedLines_;
    // The command words of the decoded lines that are not written in capitals.
    std::deque<Text> upperWords_;
    LineCall lineCall_;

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
    TraceHook traceHook_;
    std::unordered_map<std::type_index, std::unique_ptr<LibraryStateBase>> libraryStates_;
    // Last, so that the dialog runtime is destroyed first.
    std::unique_ptr<DialogRuntime> ownedDialog_;
};

// Directory part of a path: everything up to and including its last "/" or "\" (or a
// leading drive prefix such as "C:"); empty when it has none.
TextView DirectoryPart(TextView path);
// File-name part: everything after the directory part.
TextView FileNamePart(TextView path);
