// SPDX-License-Identifier: MIT
// gvrun's terminal host, and how gvrun runs a script; the desktop host is
// runtime/desktop_host.h, shared with the environment.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "runtime/desktop_host.h"

class ScriptEngine;

// Runs a prepared script as a program outside the environment: BREAK and breakpoints
// pause a run only where someone can continue it, so here the run goes straight on.
// Gives the result of the pass that ended the run; the script is loaded once for all its
// passes.
RunResult RunAsProgram(ScriptEngine& engine, ScriptText script);

// One command line for PrepareRun from the program's parameters: a parameter holding a
// blank is quoted.
Text JoinParameters(const std::vector<std::string>& parameters);

// gvrun --console: INFO to standard output, WARN to standard error, no windows and no
// pause after a message; Qt, when a dialog needs it, runs on its offscreen platform.
class ConsoleHost : public EngineHost {
  public:
    explicit ConsoleHost(Text caption) : caption_(std::move(caption)) {}
    void ProcessMessages() override;
    // Ctrl+C stops the run.
    bool InterruptRequested() override;
    int ShowMessage(TextView title, TextView text, int flags) override;
    int MessageBoxPause() const override { return 0; }
    void Beep() override;
    Text ScriptCaption() override { return caption_; }

    // The terminal prompts: the text, then the choices, read as one line of standard
    // input; end of input answers Cancel (or No).
    int AskMessage(TextView title, TextView text, int flags) override;
    bool InputBox(TextView title, TextView prompt, TextView initial, Text& answer) override;
    bool ChooseFile(TextView title, TextView filters, Text& path) override;
    bool ChooseFolder(TextView title, Text& path) override;
    // No help window in a terminal: says so on standard error and reports failure.
    bool ShowHelp(TextView file, TextView key, bool byIdentifier) override;

  private:
    Text caption_;
};
