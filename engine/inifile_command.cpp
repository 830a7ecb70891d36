// SPDX-License-Identifier: MIT
// INIFILE OPEN and INIFILE WRITE: choosing the INI file of the run and writing values.
#include "engine/inifile_command.h"
#include "engine/engine_library.h"

#include "engine/script_engine.h"
#include "platform/ini_file.h"

namespace {

enum class IniSubcommand : uint8_t { Open, Write };

constexpr auto kIniSubcommands = KeywordTable<IniSubcommand>(
    "OPENWRITE", {{"OPEN", IniSubcommand::Open}, {"WRITE", IniSubcommand::Write}});

// A name without a folder lives in the configuration folder, where the INI reader puts
// every bare name; the name is kept as written and resolved when it is used.
void Open(ScriptEngine& engine) {
    Text file = engine.RequiredParameter();
    if (engine.Failed()) return;
    engine.Ini().fileName = std::move(file);
    engine.Ini().defaultFile = false;
}

// A refused write (a key holding "=", a folder that does not exist, no access) reports
// nothing: INIFILE never touches the status flag.
void Write(ScriptEngine& engine) {
    const Text section = IniSection(engine, engine.NextParameterOr(U"Default"));
    const Text key = engine.RequiredParameter();
    const Text value = engine.NextParameter();
    if (engine.Failed()) return;
    platform::WriteIniValue(ToUtf8(engine.Ini().fileName), ToUtf8(section), ToUtf8(key),
                            ToUtf8(value));
}

void IniFile(ScriptEngine& engine) {
    const Text subcommand = engine.RequiredParameter();
    IniSubcommand which;
    if (!kIniSubcommands.FindAt(engine.SubcommandPosition(subcommand, kIniSubcommands.packed),
                                which)) {
        if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
        return;
    }
    switch (which) {
        case IniSubcommand::Open:
            Open(engine);
            break;
        case IniSubcommand::Write:
            Write(engine);
            break;
    }
}

}  // namespace

void AttachIniCommands(ScriptEngine& engine) {
    engine.AttachCommand(Command::IniFile, IniFile);
}

Text IniSection(const ScriptEngine& engine, TextView section) {
    if (!engine.Ini().defaultFile) return Text(section);
    Text full = engine.Ini().sectionPrefix;
    full.push_back(U'\\');
    full += section;
    return full;
}
