// SPDX-License-Identifier: MIT
// CLIPBOARD: emptying the clipboard, setting its text and appending a line to it.
#include "engine/engine_library.h"
#include "engine/script_engine.h"

namespace {

enum class ClipboardSubcommand : uint8_t { Clear, Append, Set };

constexpr auto kClipboardSubcommands =
    KeywordTable<ClipboardSubcommand>("CLEARAPPENDSET", {{"CLEAR", ClipboardSubcommand::Clear},
                                                         {"APPEND", ClipboardSubcommand::Append},
                                                         {"SET", ClipboardSubcommand::Set}});

// APPEND and SET: the text parameter, after the clipboard's text and a line break for
// APPEND when the clipboard holds text. The line break is a line feed, as in every text
// the program writes.
void SetText(ScriptEngine& engine, bool append) {
    const Text text = engine.NextParameter();
    if (engine.Failed()) return;
    EngineHost& host = engine.Host();
    Text next = append ? host.ClipboardText() : Text();
    if (!next.empty()) next.push_back(U'\n');
    next += text;
    host.SetClipboardText(next);
}

void Clipboard(ScriptEngine& engine) {
    const int position =
        engine.SubcommandPosition(engine.RequiredParameter(), kClipboardSubcommands.packed);
    ClipboardSubcommand subcommand;
    if (!kClipboardSubcommands.FindAt(position, subcommand)) {
        if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
        return;
    }
    switch (subcommand) {
        case ClipboardSubcommand::Clear:
            engine.Host().ClearClipboard();
            break;
        case ClipboardSubcommand::Append:
            SetText(engine, true);
            break;
        case ClipboardSubcommand::Set:
            SetText(engine, false);
            break;
    }
}

}  // namespace

void AttachClipboardCommand(ScriptEngine& engine) {
    engine.AttachCommand(Command::Clipboard, Clipboard);
}
