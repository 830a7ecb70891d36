// SPDX-License-Identifier: MIT
// WINHELP file,keyword and WINHELP file,=identifier.
#include "engine/winhelp_command.h"
#include "engine/engine_library.h"

#include "engine/script_engine.h"
#include "platform/paths.h"

namespace {

// The help collection a script names: a ".hlp" name means the ".qch" file beside it,
// since only Qt Help collections can be shown. Relative names count from the current
// directory, then from the script's folder. Empty when there is no such file.
Text HelpCollectionPath(ScriptEngine& engine, TextView name) {
    Text candidate(name);
    const size_t n = candidate.size();
    if (n >= 4 && EqualsIgnoringAsciiCase(TextView(candidate).substr(n - 4), U".HLP"))
        candidate.replace(n - 3, 3, U"qch");
    const Text resolved = engine.ResolveScriptFile(candidate);
    if (auto existing = platform::ExistingAbsolutePath(ToUtf8(resolved)))
        return FromUtf8(*existing);
    return {};
}

void WinHelp(ScriptEngine& engine) {
    const Text file = engine.RequiredParameter();
    Text key = engine.RequiredParameter();
    const bool byIdentifier = !key.empty() && key[0] == U'=';
    if (byIdentifier) key.erase(0, 1);
    if (engine.Failed()) return;
    const Text path = HelpCollectionPath(engine, file);
    engine.SetStatus(!path.empty() && engine.Host().ShowHelp(path, key, byIdentifier));
}

}  // namespace

void AttachWinHelpCommand(ScriptEngine& engine) {
    engine.AttachCommand(Command::WinHelp, WinHelp);
}

Text HelpMacro(TextView file, TextView key, bool byIdentifier) {
    Text macro = Ascii(byIdentifier ? "JI(\"" : "JK(\"");
    macro += file;
    macro += Ascii("\",\"");
    macro += key;
    macro += Ascii("\")");
    return macro;
}
