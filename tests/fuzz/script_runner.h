// Runs arbitrary bytes as a script in a quiet engine, for the fuzz target and its test.
#pragma once

#include <chrono>
#include <string_view>

#include "engine/script_engine.h"
#include "functions/function_evaluator.h"
#include "engine/engine_library.h"
#include "functions/functions_library.h"

namespace fuzzing {

// A host that shows nothing and asks the run to stop once a pass has taken too long, so
// that endless loops end as a Stop does.
class BoundedHost : public EngineHost {
public:
    explicit BoundedHost(std::chrono::milliseconds budget) : budget_(budget) {}
    void ProcessMessages() override {
        if (engine != nullptr && std::chrono::steady_clock::now() - started_ > budget_)
            engine->RequestStop();
    }
    int ShowMessage(TextView, TextView, int) override { return 1; }
    int MessageBoxPause() const override { return 0; }
    void Beep() override {}
    Text ScriptCaption() override { return U"fuzz.gvc"; }
    void Restart() { started_ = std::chrono::steady_clock::now(); }

    ScriptEngine* engine = nullptr;

private:
    std::chrono::milliseconds budget_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Runs bytes as a script to its end (BREAK passes continue); returns false when the
// engine's state breaks an invariant afterwards.
inline bool RunScriptBytes(std::string_view bytes, std::chrono::milliseconds budget) {
    BoundedHost host(budget);
    ScriptEngine engine(host);
    host.engine = &engine;
    FunctionEvaluator evaluator(engine);
    OpenEngineCommands(engine);
    OpenFunctions(engine, evaluator);
    const std::vector<Text> lines = SplitLines(DecodeFileText(bytes));
    engine.PrepareRun(U"one \"two words\" three");
    host.Restart();
    for (int pass = 0; pass < 1000; ++pass) {
        engine.RunScript(lines);
        if (engine.Finished() || engine.errorCode != int(ScriptError::BreakpointReached)) break;
    }
    return engine.currentLine >= 0 && engine.currentLine <= int32_t(lines.size()) + 1 &&
           engine.repeatDepth >= 0 && engine.repeatDepth <= kStackLimit &&
           engine.gosubDepth >= 0 && engine.gosubDepth <= kStackLimit && engine.errorCode >= 0;
}

}  // namespace fuzzing
