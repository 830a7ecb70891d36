// SPDX-License-Identifier: MIT
// Guards engine/run_loop.cpp and engine/script_engine.cpp: passes, single steps, pauses,
// the hook, PrepareRun and the message-box pause, as the environment drives them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "platform/clock.h"
#include "platform/pump_ticker.h"
#include "tests/unit/recording_host.h"
#include "tests/unit/test_libraries.h"

namespace {

struct HookCall {
    bool finished;
    int32_t line;
    int32_t error;
    bool operator==(const HookCall&) const = default;
};

// Records each message box as "title: text".
class TitledHost : public RecordingHost {
  public:
    TitledHost() : RecordingHost(U"/scripts/demo.gvc") {}
    int ShowMessage(TextView title, TextView text, int) override {
        shown.push_back(ToUtf8(title) + ": " + ToUtf8(text));
        return 1;
    }
};

std::vector<Text> Lines(std::initializer_list<const char*> lines) {
    std::vector<Text> out;
    for (const char* line : lines)
        out.push_back(FromUtf8(line));
    return out;
}

class RunLoopTest : public ::testing::Test {
  protected:
    RunLoopTest() : engine(host), evaluator(engine) {
        OpenTestLibraries(engine, evaluator);
        engine.SetRunEndedHook([this](bool finished, int32_t line, int32_t error) {
            hooks.push_back({finished, line, error});
        });
    }
    TitledHost host;
    ScriptEngine engine;
    FunctionEvaluator evaluator;
    std::vector<HookCall> hooks;
};

TEST_F(RunLoopTest, ErrorEndsTheRunAfterTheFailingLineAndTheHookSeesIt) {
    const auto lines = Lines({"INFO one", "", ":here", "REM x", "GOTO nowhere", "INFO never"});
    engine.PrepareRun(U"");
    engine.RunScript(lines);
    EXPECT_EQ(hooks, (std::vector<HookCall>{{true, 5, 12}}));
    EXPECT_EQ(host.shown, (std::vector<std::string>{"Visual Grovane: one"}));
}

TEST_F(RunLoopTest, SingleStepRunsExactlyOneLineBlankAndLabelLinesIncluded) {
    const auto lines = Lines({"%A = 1", "", ":label", "%A = @SUCC(%A)"});
    engine.PrepareRun(U"");
    engine.SetSingleStep(true);
    for (int step = 1; step <= 4; ++step)
        engine.RunScript(lines);
    EXPECT_EQ(hooks,
              (std::vector<HookCall>{{false, 1, 0}, {false, 2, 0}, {false, 3, 0}, {true, 4, 0}}));
    EXPECT_EQ(engine.Slot(10), U"2");
}

TEST_F(RunLoopTest, BreakPausesAndTheNextPassContinuesAfterIt) {
    const auto lines = Lines({"%A = 1", "BREAK", "%A = 2", "BREAK"});
    engine.PrepareRun(U"");
    engine.RunScript(lines);
    EXPECT_EQ(engine.Slot(10), U"1");
    engine.RunScript(lines);
    EXPECT_EQ(engine.Slot(10), U"2");
    // BREAK as the last line ends the run finished, with error 30.
    EXPECT_EQ(hooks, (std::vector<HookCall>{{false, 2, 30}, {true, 4, 30}}));
}

// The host's Stop command arrives while window messages are served inside the loop.
class StoppingHost : public TitledHost {
  public:
    void ProcessMessages() override {
        if (++pumps >= 3 && engine != nullptr) engine->RequestStop();
    }
    ScriptEngine* engine = nullptr;
};

TEST(RunLoopStop, StopRequestPausesWithError31AndTheRunCanContinue) {
    StoppingHost host;
    ScriptEngine engine(host);
    FunctionEvaluator evaluator(engine);
    OpenTestLibraries(engine, evaluator);
    host.engine = &engine;
    std::vector<HookCall> hooks;
    engine.SetRunEndedHook([&](bool f, int32_t l, int32_t e) { hooks.push_back({f, l, e}); });
    const auto lines = Lines({"REPEAT", "%A = @SUCC(%A)", "UNTIL @EQUAL(%A,-1)", "INFO never"});
    engine.PrepareRun(U"");
    engine.RunScript(lines);
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_FALSE(hooks[0].finished);
    EXPECT_EQ(hooks[0].error, 31);
    const Text counted = engine.Slot(10);
    EXPECT_FALSE(counted.empty());
    // The pass cleared the request when it began; continuing runs on from where it was.
    host.engine = nullptr;
    engine.SetSingleStep(true);
    engine.RunScript(lines);
    EXPECT_EQ(hooks.back().error, 0);
    EXPECT_NE(engine.Slot(10), U"");
    EXPECT_EQ(engine.Stacks().repeatDepth, 1);
}

TEST_F(RunLoopTest, TraceHighlightsTheNextLineAfterEveryLine) {
    const auto lines = Lines({"%A = 1", "GOTO end", "%A = 2", ":end"});
    engine.PrepareRun(U"");
    engine.SetTrace(true);
    engine.SetTraceHook([this](int32_t line) { host.highlighted.push_back(line); });
    engine.RunScript(lines);
    EXPECT_EQ(host.highlighted, (std::vector<int>{1, 4}));
}

TEST_F(RunLoopTest, PrepareRunResetsStateForAFreshRun) {
    const auto lines = Lines({"TITLE Setup", "OPTION FIELDSEP,;", "%A = x", "PARSE \"%B;%C\",1;2",
                              "REPEAT", "GOSUB s", ":s", "BREAK"});
    engine.PrepareRun(U"one \"two words\" three");
    engine.RunScript(lines);
    EXPECT_EQ(engine.MessageTitle(), U"Setup");
    EXPECT_EQ(engine.Slot(11), U"1");
    EXPECT_EQ(engine.Slot(12), U"2");
    EXPECT_EQ(engine.Stacks().repeatDepth, 1);
    EXPECT_EQ(engine.Stacks().gosubDepth, 1);

    engine.PrepareRun(U"  a  b");
    EXPECT_EQ(engine.MessageTitle(), U"Visual Grovane");
    EXPECT_EQ(engine.Options().fieldSeparator, U'|');
    EXPECT_EQ(engine.Slot(1), U"a");
    EXPECT_EQ(engine.Slot(2), U"b");
    EXPECT_EQ(engine.Slot(3), U"");
    EXPECT_EQ(engine.Slot(10), U"");
    EXPECT_EQ(engine.Stacks().repeatDepth, 0);
    EXPECT_EQ(engine.Stacks().gosubDepth, 0);
    EXPECT_EQ(engine.State().CurrentLine(), 0);
    EXPECT_TRUE(engine.State().Status());
    EXPECT_EQ(engine.Ini().sectionPrefix, U"Program\\demo");
    // The default INI file is beside the script from the first run on.
    EXPECT_EQ(engine.Ini().fileName, U"/scripts/GV16.INI");
    EXPECT_EQ(engine.ScriptDirectory(), U"/scripts/");
    EXPECT_EQ(engine.ScriptKey(), U"UserScripts\\demo");
}

// A command that goes on after its error (an IF whose condition failed skips its block)
// is still reported on its own line, and the hook is told the line after it.
TEST_F(RunLoopTest, AnErrorIsReportedWhereItWasRaisedEvenWhenTheCommandJumpedOn) {
    engine.PrepareRun(U"");
    const RunResult result =
        engine.RunScript(Lines({"REM x", "IF @ASK()", "REM inside", "END", "INFO never"}));
    EXPECT_EQ(result.status, RunStatus::Failed);
    EXPECT_EQ(result.reportLine, 1);
    EXPECT_EQ(result.line, 2);
    EXPECT_EQ(hooks, (std::vector<HookCall>{{true, 2, 2}}));
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(RunLoopTest, EmptyScriptDoesNotCallTheHook) {
    engine.PrepareRun(U"");
    engine.RunScript({});
    EXPECT_TRUE(hooks.empty());
}

TEST_F(RunLoopTest, MessageBoxPauseServesMessagesEvenForEmptyText) {
    host.pause = 30;
    engine.PrepareRun(U"");
    const auto start = std::chrono::steady_clock::now();
    engine.RunScript(Lines({"INFO \"\""}));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(hooks, (std::vector<HookCall>{{true, 1, 2}}));
    EXPECT_TRUE(host.shown.empty());
    EXPECT_GE(elapsed, std::chrono::milliseconds(30));
    EXPECT_GE(host.pumps, 2);
}

TEST_F(RunLoopTest, LinesEditedShorterWhilePausedEndTheRun) {
    engine.PrepareRun(U"");
    engine.RunScript(Lines({"%A = 1", "%A = 2", "BREAK", "%A = 3"}));
    engine.RunScript(Lines({"%A = 9"}));
    EXPECT_EQ(hooks.back().finished, true);
    EXPECT_EQ(engine.Slot(10), U"2");
}

}  // namespace

namespace {

// What the run loop remembers about lines (their command, their calls, the label index)
// belongs to one copy of the lines: edits made while a run is paused take effect.
TEST_F(RunLoopTest, EditsWhilePausedTakeEffect) {
    engine.PrepareRun(U"");
    engine.RunScript(
        Lines({"%A = @LEN(abc)", "BREAK", "GOTO L", ":L", "%B = first", ":L", "%B = second"}));
    EXPECT_EQ(engine.Slot(10), U"3");
    engine.SetCurrentLine(0);
    engine.RunScript(
        Lines({"%A = @UPPER(abc)", "BREAK", "GOTO L", ":X", "%B = never", ":L", "%B = moved"}));
    EXPECT_EQ(engine.Slot(10), U"ABC");
    engine.RunScript(
        Lines({"%A = @UPPER(abc)", "BREAK", "GOTO L", ":X", "%B = never", ":L", "%B = moved"}));
    EXPECT_EQ(engine.Slot(11), U"moved");
}

TEST_F(RunLoopTest, FirstLabelWinsAndIndentedLabelsAreNotFound) {
    engine.PrepareRun(U"");
    engine.RunScript(Lines({"GOTO Loop", "  :LOOP", "%A = indented", "STOP", ":loop", "%A = first",
                            "STOP", ":LOOP", "%A = second"}));
    EXPECT_EQ(engine.Slot(10), U"first");
}

}  // namespace

namespace {

// The environment inserts and removes lines above a paused run (breakpoint lines, say):
// the run goes on with the same script line, its REPEAT and GOSUB entries follow their
// lines, and a label moved by the edit is found where it now is.
TEST_F(RunLoopTest, LinesInsertedAndRemovedAboveAPausedLineKeepItsPlace) {
    std::vector<Text> lines = Lines({"GOSUB sub", "STOP", ":sub", "REPEAT", "%A = @SUCC(%A)",
                                     "BREAK", "UNTIL @EQUAL(%A,2)", "%B = done", "EXIT"});
    engine.PrepareRun(U"");
    RunResult result = engine.RunScript(lines);
    ASSERT_EQ(result.status, RunStatus::Paused);
    ASSERT_EQ(result.line, 6);  // UNTIL runs next

    // Two lines above everything, one removed between GOSUB and its label.
    lines.insert(lines.begin(), {U"REM new", U"REM new"});
    engine.LinesInserted(0, 2);
    lines.erase(lines.begin() + 3);  // "STOP" (now at index 3)
    engine.LinesRemoved(3, 1);
    EXPECT_EQ(engine.State().CurrentLine(), 7);
    result = engine.RunScript(lines);  // UNTIL goes back to the moved REPEAT
    ASSERT_EQ(result.status, RunStatus::Paused);
    EXPECT_EQ(engine.State().Variable(U'A'), U"2");
    result = engine.RunScript(lines);
    // EXIT returns behind the moved GOSUB line, where STOP no longer is: the run ends
    // with the lines after it, which are the subroutine's label and body once more.
    EXPECT_EQ(engine.State().Variable(U'B'), U"done");
    EXPECT_EQ(result.status, RunStatus::Paused);
    EXPECT_EQ(result.pause, PauseReason::Break);

    // The current line itself removed: the run goes on with the line that took its place.
    engine.PrepareRun(U"");
    lines = Lines({"%A = 1", "BREAK", "%A = 2", "%A = 3"});
    engine.RunScript(lines);
    lines.erase(lines.begin() + 2);
    engine.LinesRemoved(2, 1);
    EXPECT_EQ(engine.State().CurrentLine(), 2);
    engine.RunScript(lines);
    EXPECT_EQ(engine.State().Variable(U'A'), U"3");
}

TEST_F(RunLoopTest, BreakpointsPauseBeforeTheirLineAndFollowEdits) {
    std::vector<Text> lines = Lines({"%A = 1", "%A = 2", "%A = 3", "%A = 4"});
    engine.SetBreakpoint(0, true);
    engine.SetBreakpoint(2, true);
    engine.PrepareRun(U"");
    // A fresh run stops at a breakpoint on its first line.
    RunResult result = engine.RunScript(lines);
    EXPECT_EQ(result.status, RunStatus::Paused);
    EXPECT_EQ(result.pause, PauseReason::Breakpoint);
    EXPECT_EQ(result.errorCode, 30);
    EXPECT_EQ(result.line, 0);
    EXPECT_EQ(engine.State().Variable(U'A'), U"");
    // Continuing runs the breakpoint's line and stops before the next breakpoint.
    result = engine.RunScript(lines);
    EXPECT_EQ(result.pause, PauseReason::Breakpoint);
    EXPECT_EQ(result.line, 2);
    EXPECT_EQ(engine.State().Variable(U'A'), U"2");
    EXPECT_EQ(hooks.back(), (HookCall{false, 2, 30}));

    // A line inserted above moves the breakpoint and the paused line alike.
    lines.insert(lines.begin() + 1, U"%B = new");
    engine.LinesInserted(1, 1);
    EXPECT_FALSE(engine.HasBreakpoint(2));
    EXPECT_TRUE(engine.HasBreakpoint(3));
    EXPECT_EQ(engine.State().CurrentLine(), 3);
    result = engine.RunScript(lines);
    EXPECT_EQ(result.status, RunStatus::Finished);
    EXPECT_EQ(engine.State().Variable(U'A'), U"4");

    // Removing a breakpoint's line removes the breakpoint.
    engine.LinesRemoved(3, 1);
    EXPECT_EQ(engine.Breakpoints(), (std::vector<int32_t>{0}));
    engine.SetBreakpoint(0, false);
    engine.PrepareRun(U"");
    EXPECT_EQ(engine.RunScript(lines).status, RunStatus::Finished);
}

// A host whose window messages press Run again, as a click would while WAIT serves them.
class ReenteringHost : public TitledHost {
  public:
    void ProcessMessages() override {
        if (engine == nullptr || nested) return;
        nested = true;
        inner = engine->RunScript({U"%B = inner"});
        prepared = engine->PrepareRun(U"again");
        nested = false;
    }
    ScriptEngine* engine = nullptr;
    bool nested = false;
    bool prepared = true;
    RunResult inner;
};

TEST(RunLoopReentry, ARunIsNotEnteredAgainFromANestedEventLoop) {
    ReenteringHost host;
    ScriptEngine engine(host);
    FunctionEvaluator evaluator(engine);
    OpenTestLibraries(engine, evaluator);
    engine.PrepareRun(U"one");
    host.engine = &engine;
    // The pass serves window messages before its first line when their time has come:
    // the flag that says so is taken here and raised again a couple of milliseconds
    // later (a test just before this one in the same process may have taken it).
    platform::PumpTicker::Due();
    platform::SleepMilliseconds(200);
    const RunResult result = engine.RunScript(Lines({"%A = outer %1"}));
    EXPECT_EQ(host.inner.status, RunStatus::NotRun);
    EXPECT_FALSE(host.prepared);
    EXPECT_EQ(result.status, RunStatus::Finished);
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(engine.State().Variable(U'A'), U"outer one");
    EXPECT_EQ(engine.State().Variable(U'B'), U"");
}

TEST_F(RunLoopTest, ResultsSayWhatEndedThePass) {
    struct Case {
        std::vector<const char*> lines;
        RunStatus status;
        PauseReason pause;
        int32_t error;
        int32_t line;
        int32_t reportLine;
    };
    const std::vector<Case> cases = {
        {{"%A = 1", "%A = 2"}, RunStatus::Finished, PauseReason::None, 0, 2, 1},
        {{"%A = 1", "GOTO nowhere", "%A = 2"}, RunStatus::Failed, PauseReason::None, 12, 2, 1},
        {{"%A = 1", "BREAK", "%A = 2"}, RunStatus::Paused, PauseReason::Break, 30, 2, 1},
        {{"%A = 1", "STOP", "%A = 2"}, RunStatus::Finished, PauseReason::None, 0, 2, 1},
    };
    for (const Case& c : cases) {
        std::vector<Text> lines;
        for (const char* line : c.lines)
            lines.push_back(FromUtf8(line));
        engine.PrepareRun(U"");
        const RunResult result = engine.RunScript(lines);
        EXPECT_EQ(result.status, c.status) << c.lines[1];
        EXPECT_EQ(result.pause, c.pause) << c.lines[1];
        EXPECT_EQ(result.errorCode, c.error) << c.lines[1];
        EXPECT_EQ(result.line, c.line) << c.lines[1];
        EXPECT_EQ(result.reportLine, c.reportLine) << c.lines[1];
        EXPECT_EQ(ToUtf8(result.message), ErrorMessage(c.error)) << c.lines[1];
    }
    engine.PrepareRun(U"");
    engine.SetSingleStep(true);
    const RunResult step = engine.RunScript(Lines({"%A = 1", "%A = 2"}));
    EXPECT_EQ(step.status, RunStatus::Paused);
    EXPECT_EQ(step.pause, PauseReason::SingleStep);
}

// What the debug window reads: parameters, variables, lists with their positions, the
// status flag and the line.
TEST_F(RunLoopTest, TheStateViewShowsParametersVariablesAndLists) {
    engine.PrepareRun(U"first second");
    engine.RunScript(Lines({"%Q = queued", "LIST 3,CREATE,SORTED", "LIST 3,ADD,pear",
                            "LIST 3,ADD,apple", "LIST 3,SEEK,1", "%X = @NEXT(3)", "BREAK", "REM"}));
    const EngineStateView state = engine.State();
    EXPECT_EQ(state.Parameter(1), U"first");
    EXPECT_EQ(state.Parameter(2), U"second");
    EXPECT_EQ(state.Parameter(10), U"");
    EXPECT_EQ(state.Variable(U'q'), U"queued");
    EXPECT_EQ(state.Variable(U'X'), U"pear");
    EXPECT_FALSE(state.ListExists(1));
    ASSERT_TRUE(state.ListExists(3));
    EXPECT_EQ(state.ListCount(3), 2);
    EXPECT_EQ(state.ListItem(3, 0), U"apple");
    EXPECT_EQ(state.ListItem(3, 1), U"pear");
    EXPECT_EQ(state.ListItem(3, 2), U"");
    EXPECT_EQ(state.ListPosition(3), 2);
    EXPECT_TRUE(state.Status());
    EXPECT_EQ(state.CurrentLine(), 7);
    EXPECT_FALSE(state.Finished());
}

}  // namespace

namespace {

// What a host can ask between passes: paused or not, and the error the last pass ended
// with, its detail included.
TEST_F(RunLoopTest, PausedAndLastErrorTellTheHostWhereTheRunIs) {
    EXPECT_FALSE(engine.Paused());
    engine.PrepareRun(U"");
    EXPECT_FALSE(engine.Paused());
    const auto lines = Lines({"%A = 1", "BREAK", "GOTO nowhere"});
    engine.RunScript(lines);
    EXPECT_TRUE(engine.Paused());
    EXPECT_EQ(engine.LastError().code, 30);
    engine.RunScript(lines);
    EXPECT_FALSE(engine.Paused());
    EXPECT_EQ(engine.LastError().code, 12);
    EXPECT_EQ(engine.LastError().detail, U"Label: nowhere");
    engine.PrepareRun(U"");
    EXPECT_EQ(engine.LastError().code, 0);
}

// A library's state slot is made on first use and is the same object afterwards, one
// per type.
TEST_F(RunLoopTest, LibraryStateIsOneObjectPerTypeAndEngine) {
    struct Counter {
        int calls = 0;
    };
    struct Name {
        Text text;
    };
    ++engine.LibraryState<Counter>().calls;
    ++engine.LibraryState<Counter>().calls;
    engine.LibraryState<Name>().text = U"x";
    EXPECT_EQ(engine.LibraryState<Counter>().calls, 2);
    EXPECT_EQ(engine.LibraryState<Name>().text, U"x");
    RecordingHost otherHost(U"");
    ScriptEngine other(otherHost);
    EXPECT_EQ(other.LibraryState<Counter>().calls, 0);
}

}  // namespace

namespace {

// The lines joined as a file with CR LF line ends, a last line without one.
std::string FileBytes(const std::vector<Text>& lines) {
    std::string bytes;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) bytes += "\r\n";
        bytes += ToUtf8(lines[i]);
    }
    return bytes;
}

// A label line never runs, and most lines between a jump and its label are never read:
// labels are found in a script held as bytes as in one held as Text. The first label
// of a name wins, names compare with ASCII letters folded only, and a name counts its
// first 127 characters (not bytes).
TEST_F(RunLoopTest, LabelsAreFoundAlikeInBytesAndInText) {
    const Text e130(130, U'\u00E9');
    const Text e127(127, U'\u00E9');
    struct Case {
        const char* name;
        std::vector<Text> lines;
        Text a;
        int32_t error;
    };
    const std::vector<Case> cases = {
        {"first of two wins",
         {U"GOTO twice", U"STOP", U":TWICE", U"%A = first", U"STOP", U":twice", U"%A = second"},
         U"first", 0},
        {"only ASCII letters fold",
         {U"GOTO gr\u00FC\u00DFe", U"STOP", U":GR\u00DCSSE", U"%A = unfolded", U"STOP",
          U":Gr\u00FC\u00DFe", U"%A = found"},
         U"found", 0},
        {"a far label",
         [] {
             std::vector<Text> lines = {U"GOTO far"};
             for (int i = 0; i < 5000; ++i)
                 lines.push_back(U"%A = never " + IntegerText(i));
             lines.insert(lines.end(), {U":far", U"%A = far"});
             return lines;
         }(),
         U"far", 0},
        {"127 characters of a longer name",
         {U"GOTO " + e127, U"STOP", U":" + e130, U"%A = long"}, U"long", 0},
        {"a longer name is no label", {U"GOTO " + e130, U"STOP", U":" + e130}, U"", 12},
        {"indented or bare colons are no labels",
         {U"GOTO x", U"  :x", U":", U"%A = wrong"}, U"", 12},
    };
    for (const Case& c : cases) {
        for (int form = 0; form < 3; ++form) {
            SCOPED_TRACE(std::string(c.name) + ", form " + std::to_string(form));
            engine.PrepareRun(U"");
            RunResult result;
            if (form == 0) {
                result = engine.RunScript(c.lines);
            } else {
                engine.LoadScript(form == 1 ? ScriptText::FromFileBytes(FileBytes(c.lines))
                                            : ScriptText::FromUtf8Lines([&] {
                                                  std::vector<std::string> lines;
                                                  for (const Text& line : c.lines)
                                                      lines.push_back(ToUtf8(line));
                                                  return lines;
                                              }()));
                result = engine.RunScript();
            }
            EXPECT_EQ(result.errorCode, c.error);
            EXPECT_EQ(engine.State().Variable(U'A'), c.a);
        }
    }
}

// A paused run of a script held as bytes: the host edits the text, says where lines
// went, and loads the new bytes. The label index and the decoded lines of the old text
// are forgotten: a label the edit moved or added is found where it now is.
TEST_F(RunLoopTest, ALabelIsFoundAfterAnEditWhilePaused) {
    engine.PrepareRun(U"");
    engine.LoadScript(ScriptText::FromUtf8Text(
        "GOTO start\n:start\n%A = 1\nBREAK\nGOTO L\n:L\n%B = old\n"));
    RunResult result = engine.RunScript();
    ASSERT_EQ(result.status, RunStatus::Paused);
    ASSERT_EQ(result.line, 4);

    // Two lines above the paused line, and a new first label L below it.
    engine.LinesInserted(0, 2);
    engine.LinesInserted(7, 2);
    engine.LoadScript(ScriptText::FromUtf8Text(
        "REM a\nREM b\nGOTO start\n:start\n%A = 1\nBREAK\nGOTO l\n:L\n%B = new\nSTOP\n:L\n"
        "%B = old\n"));
    EXPECT_EQ(engine.State().CurrentLine(), 6);
    result = engine.RunScript();
    EXPECT_EQ(result.status, RunStatus::Finished);
    EXPECT_EQ(engine.State().Variable(U'B'), U"new");
    EXPECT_EQ(engine.RunScript().status, RunStatus::Finished);

    // Nothing loaded, nothing run.
    engine.PrepareRun(U"");
    engine.LoadScript(ScriptText());
    EXPECT_EQ(engine.RunScript().status, RunStatus::NotRun);
}

// The line an error names is shown as the script has it, decoded from its bytes when
// the report reads it (Windows-1252 here: the script is not UTF-8).
TEST_F(RunLoopTest, TheFailingLineReadsFromTheBytes) {
    engine.PrepareRun(U"");
    engine.LoadScript(
        ScriptText::FromFileBytes("\xEF\xBB\xBFREM caf\xE9\r\n\r\n  GOTO n\xE9" "ant \r\n"));
    const RunResult result = engine.RunScript();
    EXPECT_EQ(result.errorCode, 12);
    ASSERT_EQ(result.reportLine, 2);
    EXPECT_EQ(TrimControl(engine.ScriptLines()[size_t(result.reportLine)]), U"GOTO n\u00E9ant");
    EXPECT_EQ(result.detail, U"Label: n\u00E9ant");
}

}  // namespace
