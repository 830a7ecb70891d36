// INFO, WARN, TITLE, BEEP and OPTION.
#include "engine/engine_library.h"
#include "engine/script_engine.h"

namespace {

constexpr int kInformationIcon = 64;
constexpr int kExclamationIcon = 48;

void Info(ScriptEngine& engine) {
    Text text = engine.RequiredParameter();
    // No test of the error code: ShowMessageBox itself refuses an empty text.
    engine.ShowMessageBox(engine.messageTitle, text, kInformationIcon);
}

void Warn(ScriptEngine& engine) {
    Text text = engine.RequiredParameter();
    engine.ShowMessageBox(engine.messageTitle, text, kExclamationIcon);
}

void Title(ScriptEngine& engine) {
    Text text = engine.RequiredParameter();
    if (!engine.Failed()) engine.messageTitle = text;
}

void Beep(ScriptEngine& engine) { engine.Host().Beep(); }

constexpr std::string_view kOptionNames = "FILENAMESLEEPTIMEFIELDSEPREGBUFPRIORITYSKDELAY";

void Option(ScriptEngine& engine) {
    Text name = engine.RequiredParameter();
    Text value = engine.RequiredParameter();
    if (engine.Failed()) return;
    ScriptOptions& options = engine.options;
    switch (engine.SubcommandPosition(name, kOptionNames)) {
        case 1: options.shortFileNames = EqualsIgnoringAsciiCase(value, U"SHORT"); break;
        case 9: options.sleepTime = ToInteger(value); break;
        case 18: options.fieldSeparator = value[0]; break;
        case 26: options.registryBufferSize = ToInteger(value); break;
        case 32: break;  // PRIORITY is accepted and changes nothing
        case 40: options.keyDelay = ToInteger(value); break;
        default:
            if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
            break;
    }
}

}  // namespace

void AttachMessageCommands(ScriptEngine& engine) {
    engine.AttachCommand(Command::Info, Info);
    engine.AttachCommand(Command::Warn, Warn);
    engine.AttachCommand(Command::Title, Title);
    engine.AttachCommand(Command::Beep, Beep);
    engine.AttachCommand(Command::Option, Option);
}
