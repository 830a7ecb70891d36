// SPDX-License-Identifier: MIT
// INFO, WARN, TITLE, BEEP and OPTION.
#include "engine/engine_library.h"
#include "engine/script_engine.h"

namespace {

// The commands here read their parameters from the engine in order and then act through the
// engine, its host or its options. Title and Option test Failed() before they store anything, so a
// bad parameter leaves the settings as they were. Option finds its setting by where the name first
// occurs in a packed text. AttachMessageCommands binds the handlers to their command ids, and
// until it has run the engine does not know them.
constexpr int kInformationIcon = 64;
constexpr int kExclamationIcon = 48;

void Info(ScriptEngine& engine) {
    Text text = engine.RequiredParameter();
    // No test of the error code: ShowMessageBox itself refuses an empty text.
    engine.ShowMessageBox(engine.MessageTitle(), text, kInformationIcon);
}

void Warn(ScriptEngine& engine) {
    Text text = engine.RequiredParameter();
    engine.ShowMessageBox(engine.MessageTitle(), text, kExclamationIcon);
}

void Title(ScriptEngine& engine) {
    Text text = engine.RequiredParameter();
    if (!engine.Failed()) engine.SetMessageTitle(text);
}

void Beep(ScriptEngine& engine) {
    engine.Host().Beep();
}

enum class OptionName : uint8_t { FileName, SleepTime, FieldSep, RegBuf, Priority, KeyDelay };

// Start positions are 1, 9, 18, 26, 32 and 40. "FI" first occurs at 1 and selects FILENAME, "FIE"
// at 18 selects FIELDSEP; "P" first occurs at 13, inside SLEEPTIME, and selects nothing, so
// PRIORITY needs "PR".
constexpr auto kOptionNames = KeywordTable<OptionName>(
    "FILENAMESLEEPTIMEFIELDSEPREGBUFPRIORITYSKDELAY", {{"FILENAME", OptionName::FileName},
                                                       {"SLEEPTIME", OptionName::SleepTime},
                                                       {"FIELDSEP", OptionName::FieldSep},
                                                       {"REGBUF", OptionName::RegBuf},
                                                       {"PRIORITY", OptionName::Priority},
                                                       {"SKDELAY", OptionName::KeyDelay}});

void Option(ScriptEngine& engine) {
    Text name = engine.RequiredParameter();
    Text value = engine.RequiredParameter();
    if (engine.Failed()) return;
    ScriptOptions& options = engine.Options();
    OptionName option;
    if (!kOptionNames.FindAt(engine.SubcommandPosition(name, kOptionNames.packed), option)) {
        // An error raised during the lookup is kept; an unknown name becomes InvalidParameter only
        // when there is none yet.
        if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
        return;
    }
    switch (option) {
        case OptionName::FileName:
            // Every value other than SHORT, in either letter case, turns short names off.
            options.shortFileNames = EqualsIgnoringAsciiCase(value, U"SHORT");
            break;
        case OptionName::SleepTime:
            options.sleepTime = ToInteger(value);
            break;
        case OptionName::FieldSep:
            // A longer value counts by its first character alone.
            options.fieldSeparator = value[0];
            break;
        case OptionName::RegBuf:
            options.registryBufferSize = ToInteger(value);
            break;
        case OptionName::Priority:
            break;  // accepted and changes nothing
        case OptionName::KeyDelay:
            options.keyDelay = ToInteger(value);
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
