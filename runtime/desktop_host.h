// SPDX-License-Identifier: MIT
// The desktop host: the one EngineHost of gvrun's windows and of the environment.
#pragma once

#include <QString>

#include <functional>

#include "engine/host.h"

// Message boxes, prompts and file dialogs as windows, the desktop's clipboard and
// screen, WINHELP in the help window, and the stop that an interrupt (Ctrl+C in the
// terminal that started the program) asks for. gvrun uses it as it is; the environment
// sets the script window's caption, its own message box and pause, and its main window,
// and shows a traced run through the engine's trace hook.
class DesktopHost : public EngineHost {
  public:
    using MessageBoxFunction =
        std::function<int(const QString& title, const QString& text, int flags)>;

    // Installs the font substitutes the dialogs' Windows font names need.
    DesktopHost();
    // Closes the help window; with KeepHelpOpen set, a visible one is first waited for.
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // --- Set-up by the program ---

    // The caption the engine asks for (%0, the script's folder and keys); a fixed text
    // for gvrun, the script window's caption for the environment.
    void SetScriptCaption(std::function<Text()> caption) { caption_ = std::move(caption); }
    void SetScriptCaption(Text caption) {
        caption_ = [caption = std::move(caption)] { return caption; };
    }
    // The box a script's INFO, WARN and asking functions show; the platform's by default.
    void SetMessageBox(MessageBoxFunction box) { messageBox_ = std::move(box); }
    // Milliseconds of message serving after every message box (1000 by default).
    void SetMessagePause(int ms) { messagePause_ = ms; }
    // The window handed to an extension library's Init; by default the first visible
    // top-level window on X11.
    void SetMainWindowId(std::function<unsigned long()> id) { mainWindowId_ = std::move(id); }
    // An interrupt (SIGINT, see InstallInterruptHandler) stops the run.
    void SetStopOnInterrupt(bool on) { stopOnInterrupt_ = on; }
    // A help window that a script opened stays when the run is over, until the user
    // closes it (gvrun: the program ends with the last window).
    void SetKeepHelpOpen(bool on) { keepHelpOpen_ = on; }

    // Reports a script error in the Script Error window: the line number, the line's
    // text, the error's detail when it has one, the message.
    void ReportError(int lineNumber, TextView lineText, int code, TextView detail);

    // --- EngineHost ---

    void ProcessMessages() override;
    bool InterruptRequested() override;
    int ShowMessage(TextView title, TextView text, int flags) override;
    int MessageBoxPause() const override { return messagePause_; }
    void Beep() override;
    Text ScriptCaption() override { return caption_ ? caption_() : Text(); }
    ScreenFigures PrimaryScreen() override;
    unsigned long MainWindowId() override;
    Text ClipboardText() override;
    void SetClipboardText(TextView text) override;
    void ClearClipboard() override;
    bool InputBox(TextView title, TextView prompt, TextView initial, Text& answer) override;
    // One file dialog for the whole run: it starts with the file chosen the last time.
    bool ChooseFile(TextView title, TextView filters, Text& path) override;
    bool ChooseFolder(TextView title, Text& path) override;
    // WINHELP: the help window.
    bool ShowHelp(TextView file, TextView key, bool byIdentifier) override;

  private:
    std::function<Text()> caption_;
    MessageBoxFunction messageBox_;
    std::function<unsigned long()> mainWindowId_;
    int messagePause_ = 1000;
    bool stopOnInterrupt_ = false;
    bool keepHelpOpen_ = false;
    QString lastFile_;  // the file dialog starts where the last choice was
};

// Installs the SIGINT handler that InterruptRequested reports; the first interrupt asks
// the run to stop, as Stop does in the environment.
void InstallInterruptHandler();
bool InterruptRequested();
// Lets the interrupt wake the event loop of the application there is now, so that a wait
// that blocks in it (WAIT EVENT) sees the interrupt at once. Done by the hosts whenever
// they serve window messages.
void WatchInterruptInEventLoop();
