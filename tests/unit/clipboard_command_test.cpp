// SPDX-License-Identifier: MIT
// Guards engine/clipboard_command.cpp: what CLEAR, APPEND and SET leave on the host's
// clipboard, and the sub-command words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "tests/unit/test_libraries.h"

namespace {

// A host whose clipboard records whether it was cleared, as the desktop's can tell
// "empty" from "no text at all".
class ClipboardHost : public EngineHost {
  public:
    void ProcessMessages() override {}
    int ShowMessage(TextView, TextView, int) override { return 1; }
    int MessageBoxPause() const override { return 0; }
    void Beep() override {}
    Text ScriptCaption() override { return U"/tmp/clip.gvc"; }
    Text ClipboardText() override { return text; }
    // Setting resets the flag even when the value is empty. That is how the second test tells a
    // SET without text from CLEAR, since both leave text empty.
    void SetClipboardText(TextView value) override {
        text = value;
        cleared = false;
    }
    void ClearClipboard() override {
        text.clear();
        cleared = true;
    }
    Text text;
    bool cleared = false;
};

// The lines of a row run as one script, and after and error are what the clipboard and the engine
// hold once the last of them has run.
struct Case {
    const char* before;
    std::vector<const char*> lines;
    const char* after;
    int error;
};

TEST(ClipboardCommand, SubcommandsAndTheirText) {
    const Case cases[] = {
        {"line1", {"CLIPBOARD APPEND,line2"}, "line1\nline2", 0},
        {"", {"CLIPBOARD APPEND,line2"}, "line2", 0},
        {"old", {"CLIPBOARD SET,new"}, "new", 0},
        {"old", {"CLIPBOARD SET"}, "", 0},
        {"old", {"CLIPBOARD S,\"a, b\""}, "a, b", 0},
        {"old", {"CLIPBOARD AP,x", "CLIPBOARD ap,y"}, "old\nx\ny", 0},
        {"old", {"CLIPBOARD C"}, "", 0},
        {"old", {"clipboard clear", "CLIPBOARD APPEND,z"}, "z", 0},
        // "A" first occurs inside CLEAR; "LEAR" and "PEND" are fragments too.
        {"old", {"CLIPBOARD A,x"}, "old", 14},
        {"old", {"CLIPBOARD LEAR"}, "old", 14},
        {"old", {"CLIPBOARD PEND,x"}, "old", 14},
        {"old", {"CLIPBOARD COPY,x"}, "old", 14},
        {"old", {"CLIPBOARD"}, "old", 2},
        {"old", {"CLIPBOARD ,x"}, "old", 2},
        // A failing text parameter changes nothing.
        {"old", {"CLIPBOARD SET,@nosuch(1)"}, "old", 7},
    };
    for (const Case& c : cases) {
        ClipboardHost host;
        ScriptEngine engine(host);
        FunctionEvaluator evaluator(engine);
        OpenTestLibraries(engine, evaluator);
        host.text = FromUtf8(c.before);
        std::vector<Text> lines;
        for (const char* line : c.lines)
            lines.push_back(FromUtf8(line));
        engine.PrepareRun(U"");
        engine.RunScript(lines);
        EXPECT_EQ(ToUtf8(host.text), c.after) << c.lines.back();
        EXPECT_EQ(engine.LastError().code, c.error) << c.lines.back();
    }
}

TEST(ClipboardCommand, ClearEmptiesTheClipboardRatherThanSettingEmptyText) {
    ClipboardHost host;
    ScriptEngine engine(host);
    OpenEngineCommands(engine);
    host.text = U"old";
    engine.PrepareRun(U"");
    engine.RunScript({U"CLIPBOARD CLEAR"});
    EXPECT_TRUE(host.cleared);
    // Same host and engine as before, so cleared is still true here. A SET that never reached
    // SetClipboardText would leave it true and fail the check below, where comparing texts would
    // show no difference.
    engine.PrepareRun(U"");
    engine.RunScript({U"CLIPBOARD SET"});
    EXPECT_FALSE(host.cleared);
}

}  // namespace
