// SPDX-License-Identifier: MIT
// What the engine needs from the program that runs it: the host boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/text.h"
#include "engine/string_list.h"

namespace platform {
class DdeClient;
}
class ScriptEngine;

// What RUN, SHELL and the runtime launcher ask a host to start; the fields are the
// parameters of StartProgram (engine/program_starting.h).
struct ProgramLaunch {
    TextView verb;
    TextView file;
    TextView parameters;
    TextView directory;
    int priorityClass = 32;
    bool wait = false;
    int show = 5;
};

// What EXITWIN asks for.
enum class PowerRequest { Halt, PowerOff, Reboot };

// The program installs one host at start-up. Everything the engine needs from above
// (message boxes, pumping window messages, prompts, the clipboard, the script window's
// caption) comes through it, so the engine links QtCore at most. What a traced run shows
// in the environment's windows goes through the engine's trace hook instead.
class EngineHost {
  public:
    virtual ~EngineHost() = default;

    // Serves the window messages that are pending now, once, without waiting.
    virtual void ProcessMessages() = 0;

    // Whether someone outside the windows asked the run to stop (Ctrl+C in the terminal
    // that started gvrun); the engine asks after serving messages and stops as for Stop.
    virtual bool InterruptRequested() { return false; }

    // Shows a modal message box with the Windows style value flags (buttons, icon,
    // default button) and returns the Windows number of the button pressed (1 OK,
    // 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
    virtual int ShowMessage(TextView title, TextView text, int flags) = 0;

    // A message box that asks the user (ASK, QUERY, MSGBOX): the same box on the
    // desktop; the console host prompts on the terminal instead of only printing.
    virtual int AskMessage(TextView title, TextView text, int flags) {
        return ShowMessage(title, text, flags);
    }

    // The input box: title as caption, prompt as label, an edit field holding initial
    // (at most 255 characters). True when the user confirmed, with the text in answer.
    virtual bool InputBox(TextView /*title*/, TextView /*prompt*/, TextView /*initial*/,
                          Text& /*answer*/) {
        return false;
    }

    // The file-open dialog. filters is a list of "description (pattern pattern ...)"
    // entries separated by ";;". True when the user chose a file, with its full path.
    virtual bool ChooseFile(TextView /*title*/, TextView /*filters*/, Text& /*path*/) {
        return false;
    }

    // The folder dialog. True when the user chose a folder, with its full path.
    virtual bool ChooseFolder(TextView /*title*/, Text& /*path*/) { return false; }

    // Milliseconds of message serving after every message box: one second on the desktop,
    // none where nothing is shown.
    virtual int MessageBoxPause() const = 0;

    // The desktop's standard beep.
    virtual void Beep() = 0;

    // Shows the help collection file (the full path of an existing .qch) in the program's
    // help window, at the page whose topic identifier is key (byIdentifier) or at the index
    // keyword key. True when such a page was found and shown; false where no help window
    // exists, which is the default.
    virtual bool ShowHelp(TextView /*file*/, TextView /*key*/, bool /*byIdentifier*/) {
        return false;
    }

    // The caption of the script window: the path of the open script, "Untitled.GVC" for
    // a script never saved. %0 and the script's directory and keys come from it.
    virtual Text ScriptCaption() = 0;

    // The X11 window id of the program's main window, handed to an extension library's
    // Init; 0 when there is none (no window, or not on X11).
    virtual unsigned long MainWindowId() { return 0; }

    // The primary screen for @SYSINFO: its size in device-independent pixels and its
    // logical dots per inch (96 at 100 % scaling). Without a desktop these are the figures
    // of Qt's offscreen screen, on which the console host builds its dialogs.
    struct ScreenFigures {
        int width = 800;
        int height = 800;
        int dotsPerInch = 96;
    };
    virtual ScreenFigures PrimaryScreen() { return {}; }

    // The clipboard's text. Without a desktop the clipboard is the process's own.
    virtual Text ClipboardText() { return ownClipboard_; }
    virtual void SetClipboardText(TextView text) { ownClipboard_ = text; }
    // Empties the clipboard: afterwards it holds nothing at all, not even empty text.
    virtual void ClearClipboard() { ownClipboard_.clear(); }

    // Starts a program and gives its exit code as StartProgram does (-1: nothing could be
    // started). The default really starts it; a host that must start nothing (the fuzz
    // host) answers -1.
    virtual int32_t StartProgram(ScriptEngine& engine, const ProgramLaunch& launch);

    // Asks the system to halt, power off or reboot the machine (EXITWIN); the answer is
    // not recorded. The default asks the login manager.
    virtual void RequestPowerAction(ScriptEngine& engine, PowerRequest request);

  private:
    Text ownClipboard_;
};

// The dialog runtime's side of the engine. Attached by the dialog runtime when it is
// part of the program; without it no dialog is ever showing.
class DialogRuntime {
  public:
    virtual ~DialogRuntime() = default;
    virtual bool Showing() = 0;
    // Closes and destroys the dialog form.
    virtual void Close() = 0;
    // Sets the value of the named control; false when the dialog does not accept it.
    virtual bool SetControlValue(TextView name, TextView value) = 0;
    // Sets the screen cursor back to the default cursor.
    virtual void RestoreCursor() = 0;
    // Clears the ONTOP style flag for a new run.
    virtual void ClearOnTop() = 0;
    // The list box or combo box of the showing dialog whose name equals name without
    // regard to case, seen as a string list for as long as the dialog shows; null when
    // there is none (no dialog, a name that is not an element name, no such element, or
    // one of another type).
    virtual std::unique_ptr<StringList> FindList(TextView /*name*/) { return nullptr; }
    // Takes the full paths of the local files most recently dropped on the dialog, in the
    // order of the drop; nothing when no drop arrived since the last call.
    virtual std::optional<std::vector<Text>> TakeDroppedFiles() { return std::nullopt; }
    // The DDE client conversation of the showing dialog form; null when none is showing.
    virtual platform::DdeClient* DdeConversation() { return nullptr; }
};

// A call of a script line in the form the evaluator decoded it to; only the evaluator
// knows what it holds.
struct DecodedArguments;

// Evaluates the @ function call at the scan position (see FunctionEvaluator).
class CallEvaluator {
  public:
    virtual ~CallEvaluator() = default;
    // Entered with the scan position on the "@". Appends the call's result to out and
    // leaves the scan position on the first character after the call's text.
    virtual void Evaluate(Text& out) = 0;
    // The decoded form of the call whose "@" is at offset of line lineIndex, when it was
    // evaluated before and can run from that form (RunDecoded); null otherwise. Valid
    // until LinesReplaced.
    virtual const DecodedArguments* DecodedCallAt(int32_t /*lineIndex*/, int32_t /*offset*/) {
        return nullptr;
    }
    // What Evaluate does, for the call of a handle from DecodedCallAt with the scan
    // position on its "@"; false, with nothing changed, when Evaluate must run it.
    virtual bool RunDecoded(const DecodedArguments& /*call*/, Text& /*out*/) { return false; }
    // The engine replaced its ScriptLines by lineCount others: what the evaluator learned
    // about the old lines no longer holds.
    virtual void LinesReplaced(size_t lineCount) = 0;
};
