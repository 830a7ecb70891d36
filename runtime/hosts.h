// The two hosts of gvrun: the terminal (console) and the desktop (GUI).
#pragma once

#include <QString>

#include <vector>

#include "engine/host.h"
#include "engine/run_control.h"

class ScriptEngine;

// Runs a prepared script as a program outside the environment: BREAK and breakpoints
// pause a run only where someone can continue it, so here the run goes straight on.
// Gives the result of the pass that ended the run.
RunResult RunAsProgram(ScriptEngine& engine, const std::vector<Text>& lines);

// Set by SIGINT; the hosts turn it into the engine's stop request.
void InstallInterruptHandler();
bool InterruptRequested();
// Lets the interrupt wake the event loop of the application there is now, so that a wait
// that blocks in it (WAIT EVENT) sees the interrupt at once. Done by the hosts whenever
// they serve window messages.
void WatchInterruptInEventLoop();

// gvrun --console: INFO to standard output, WARN to standard error, no windows and no
// pause after a message; Qt, when a dialog needs it, runs on its offscreen platform.
class ConsoleHost : public EngineHost {
  public:
    ConsoleHost(ScriptEngine*& engine, Text caption)
        : engine_(engine), caption_(std::move(caption)) {}
    void ProcessMessages() override;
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
    ScriptEngine*& engine_;
    Text caption_;
};

// gvrun without --console: real message boxes with the one-second pause after each.
class GuiHost : public EngineHost {
  public:
    GuiHost(ScriptEngine*& engine, Text caption) : engine_(engine), caption_(std::move(caption)) {}
    // A help window that the script opened stays until the user closes it (or gvrun is
    // interrupted), as a help window of its own would; then it goes with the host.
    ~GuiHost() override;
    void ProcessMessages() override;
    int ShowMessage(TextView title, TextView text, int flags) override;
    int MessageBoxPause() const override { return 1000; }
    void Beep() override;
    Text ScriptCaption() override { return caption_; }
    ScreenFigures PrimaryScreen() override;
    // The first visible top-level window on X11 (the script's dialog), else 0.
    unsigned long MainWindowId() override;
    // The desktop's clipboard (the X11 CLIPBOARD selection, through QClipboard).
    Text ClipboardText() override;
    void SetClipboardText(TextView text) override;
    void ClearClipboard() override;
    bool InputBox(TextView title, TextView prompt, TextView initial, Text& answer) override;
    bool ChooseFile(TextView title, TextView filters, Text& path) override;
    bool ChooseFolder(TextView title, Text& path) override;
    // WINHELP: the same help window as the environment's.
    bool ShowHelp(TextView file, TextView key, bool byIdentifier) override;

    // Reports a script error in a window: the line number, the line's text, the error's
    // detail when it has one, the message.
    void ReportError(int lineNumber, TextView lineText, int code, TextView detail);

  private:
    ScriptEngine*& engine_;
    Text caption_;
    QString lastFile_;  // the file dialog starts where the last choice was
};
