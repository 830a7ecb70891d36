// SPDX-License-Identifier: MIT
// A script engine with the dialog runtime, for the dialog tests: scripts run through the
// engine as gvrun runs them, and a dialog stays open while its script is paused.
#pragma once

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_runtime.h"
#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "tests/gui/gui_libraries.h"

class QuietHost : public EngineHost {
  public:
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    int ShowMessage(TextView, TextView text, int) override {
        messages.push_back(ToUtf8(text));
        const QCursor* cursor = QApplication::overrideCursor();
        cursorAtMessage.push_back(cursor != nullptr ? cursor->shape() : Qt::ArrowCursor);
        return 1;
    }
    int MessageBoxPause() const override { return 0; }
    void Beep() override {}
    Text ScriptCaption() override { return caption; }

    std::vector<std::string> messages;
    std::vector<Qt::CursorShape> cursorAtMessage;  // the program's cursor at each message
    Text caption = U"/tmp/dialog_test.gvc";
};

inline std::vector<Text> ScriptLines(std::initializer_list<std::string> lines) {
    std::vector<Text> out;
    for (const std::string& line : lines)
        out.push_back(FromUtf8(line));
    return out;
}

class DialogTest : public ::testing::Test {
  protected:
    DialogTest() : engine(host), evaluator(engine) { OpenGuiTestLibraries(engine, evaluator); }
    ~DialogTest() override { engine.PrepareRun(U""); }

    // Runs the lines from the top as a new run. A script that pauses at a BREAK before its
    // last line keeps its dialog open; the error code of the pass is returned (30 for
    // that pause).
    int Run(const std::vector<Text>& lines) {
        engine.PrepareRun(U"");
        engine.RunScript(lines);
        return engine.LastError().code;
    }
    int Run(std::initializer_list<std::string> lines) { return Run(ScriptLines(lines)); }

    // Runs one more line of the paused script, after appending it: the line runs in the
    // same run, with the dialog still there.
    int Then(const std::string& line) {
        current.push_back(FromUtf8(line));
        current.push_back(U"BREAK");
        current.push_back(U"REM the run goes on");
        engine.SetCurrentLine(int(current.size()) - 3);
        engine.RunScript(current);
        return engine.LastError().code;
    }

    // Creates a dialog from one DIALOG CREATE line (with its elements) and leaves it open.
    int Create(const std::string& createLine) {
        current = ScriptLines({createLine, "BREAK", "REM the run goes on"});
        return Run(current);
    }

    std::string Eval(const std::string& expression) {
        Then("%Z = " + expression);
        return ToUtf8(engine.Slot(35));
    }

    DialogRuntimeImpl& Runtime() { return *DialogRuntimeOf(engine); }
    TDlgForm* Form() {
        TDlgForm* form = Runtime().Form();
        EXPECT_NE(form, nullptr) << "no dialog is showing";
        return form;
    }
    template <typename T>
    T* Control(const char* name) {
        Component* c = Form() ? Form()->FindComponent(FromUtf8(name)) : nullptr;
        return c ? qobject_cast<T*>(c->object.data()) : nullptr;
    }
    std::string Pending() const { return ToUtf8(engine.PendingEvent()); }

    QuietHost host;
    ScriptEngine engine;
    FunctionEvaluator evaluator;
    std::vector<Text> current;
};
