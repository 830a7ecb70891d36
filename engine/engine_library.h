// SPDX-License-Identifier: MIT
// The engine library's command families and the call that opens them.
#pragma once

class ScriptEngine;

// Each family attaches the handlers of its command words to an engine.
void AttachVariableCommands(ScriptEngine& engine);
void AttachControlFlowCommands(ScriptEngine& engine);
void AttachMessageCommands(ScriptEngine& engine);
void AttachSoundCommands(ScriptEngine& engine);
void AttachProgramCommands(ScriptEngine& engine);
void AttachClipboardCommand(ScriptEngine& engine);
void AttachExitWinCommand(ScriptEngine& engine);
void AttachIniCommands(ScriptEngine& engine);
void AttachWindowCommand(ScriptEngine& engine);
void AttachWinHelpCommand(ScriptEngine& engine);
// EXTERNAL, and a line that starts with the loaded library's command word.
void AttachExternalCommand(ScriptEngine& engine);
void AttachDdeCommand(ScriptEngine& engine);

// Attaches every command family of the engine library. A program calls it once for its
// engine, before the first run, from the one place that lists what the program contains.
void OpenEngineCommands(ScriptEngine& engine);
