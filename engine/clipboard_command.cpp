// CLIPBOARD: emptying the clipboard, setting its text and appending a line to it.
#include "engine/engine_library.h"
#include "engine/script_engine.h"

namespace {

constexpr std::string_view kClipboardSubcommands = "CLEARAPPENDSET";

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
    switch (engine.SubcommandPosition(engine.RequiredParameter(), kClipboardSubcommands)) {
        case 1:
            engine.Host().ClearClipboard();
            break;
        case 6:
            SetText(engine, true);
            break;
        case 12:
            SetText(engine, false);
            break;
        default:
            if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
            break;
    }
}

}  // namespace

void AttachClipboardCommand(ScriptEngine& engine) {
    engine.AttachCommand(Command::Clipboard, Clipboard);
}
