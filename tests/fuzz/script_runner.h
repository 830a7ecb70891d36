// SPDX-License-Identifier: MIT
// Runs arbitrary bytes as a script in a quiet engine, for the fuzz targets and their tests.
#pragma once

#include <chrono>
#include <string_view>

#include "engine/engine.h"
#include "engine/engine_library.h"
#include "functions/function_evaluator.h"
#include "functions/functions_library.h"

namespace fuzzing {

// A host that shows nothing, starts nothing and asks the run to stop once the run has
// taken too long, so that endless loops end as a Stop does: after lineBudget lines when
// one is given (counted as the engine reports each line it ran, so where an input stops
// does not depend on the machine's speed), and in any case after budget has passed (for
// the commands that wait). Message boxes answer their
// first button, prompts are cancelled, WINHELP shows nothing, RUN and SHELL start no
// program (as if none could be started), EXITWIN asks nobody, and the clipboard is the
// process's own.
class BoundedHost : public EngineHost {
  public:
    explicit BoundedHost(std::chrono::milliseconds budget, int64_t lineBudget = 0)
        : budget_(budget), lineBudget_(lineBudget) {}
    // Counts a line the engine ran (its trace hook); true once the budget is spent.
    bool LineRan() { return lineBudget_ > 0 && ++lines_ >= lineBudget_; }
    void ProcessMessages() override {}
    bool InterruptRequested() override {
        return std::chrono::steady_clock::now() - started_ > budget_;
    }
    int ShowMessage(TextView, TextView, int) override { return 1; }
    int AskMessage(TextView, TextView, int) override { return 1; }
    bool InputBox(TextView, TextView, TextView, Text&) override { return false; }
    bool ChooseFile(TextView, TextView, Text&) override { return false; }
    bool ChooseFolder(TextView, Text&) override { return false; }
    int MessageBoxPause() const override { return 0; }
    void Beep() override {}
    Text ScriptCaption() override { return U"fuzz.gvc"; }
    bool ShowHelp(TextView, TextView, bool) override { return false; }
    int32_t StartProgram(ScriptEngine&, const ProgramLaunch&) override { return -1; }
    void RequestPowerAction(ScriptEngine&, PowerRequest) override {}
    Text ClipboardText() override { return clipboard_; }
    void SetClipboardText(TextView text) override { clipboard_ = text; }
    void ClearClipboard() override { clipboard_.clear(); }
    void Restart() { started_ = std::chrono::steady_clock::now(); }

  private:
    std::chrono::milliseconds budget_;
    int64_t lineBudget_ = 0;
    int64_t lines_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    Text clipboard_;
};

// Runs lines as a script to its end (BREAK passes continue), at most lineBudget lines
// when one is given; returns false when the engine's state breaks an invariant afterwards.
inline bool RunScriptText(ScriptText lines, std::chrono::milliseconds budget,
                          int64_t lineBudget = 0) {
    BoundedHost host(budget, lineBudget);
    ScriptEngine engine(host);
    // Tracing makes the engine report every line it ran, which the line budget counts;
    // nothing else in a run depends on it without a debug window.
    engine.SetTrace(lineBudget > 0);
    engine.SetTraceHook([&host, &engine](int32_t) {
        if (host.LineRan()) engine.RequestStop();
    });
    FunctionEvaluator evaluator(engine);
    OpenEngineCommands(engine);
    OpenFunctions(engine, evaluator);
    engine.PrepareRun(U"one \"two words\" three");
    host.Restart();
    engine.LoadScript(std::move(lines));
    const size_t lineCount = engine.ScriptLines().size();
    for (int pass = 0; pass < 1000; ++pass) {
        engine.RunScript();
        if (engine.Finished() || engine.LastError().code != int(ScriptError::BreakpointReached))
            break;
    }
    return engine.State().CurrentLine() >= 0 &&
           engine.State().CurrentLine() <= int32_t(lineCount) + 1 &&
           engine.Stacks().repeatDepth >= 0 && engine.Stacks().repeatDepth <= kStackLimit &&
           engine.Stacks().gosubDepth >= 0 && engine.Stacks().gosubDepth <= kStackLimit &&
           engine.LastError().code >= 0;
}

inline bool RunScriptLines(const std::vector<Text>& lines, std::chrono::milliseconds budget,
                           int64_t lineBudget = 0) {
    return RunScriptText(ScriptText(lines), budget, lineBudget);
}

// The same for the bytes of a script file, held as gvrun holds them; false too when
// their lines are not those of the decoded text.
inline bool RunScriptBytes(std::string_view bytes, std::chrono::milliseconds budget,
                           int64_t lineBudget = 0) {
    ScriptText script = ScriptText::FromFileBytes(std::string(bytes));
    if (ScriptText(script).Lines() != SplitLines(DecodeFileText(bytes))) return false;
    return RunScriptText(std::move(script), budget, lineBudget);
}

}  // namespace fuzzing
