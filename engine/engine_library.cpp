// SPDX-License-Identifier: MIT
// The list of the engine library's command families.
#include "engine/engine_library.h"

// A family missing from this sequence leaves its command words without handlers, so a new one
// needs its declaration in engine_library.h and its call here.
void OpenEngineCommands(ScriptEngine& engine) {
    AttachVariableCommands(engine);
    AttachControlFlowCommands(engine);
    AttachMessageCommands(engine);
    AttachSoundCommands(engine);
    AttachProgramCommands(engine);
    AttachClipboardCommand(engine);
    AttachExitWinCommand(engine);
    AttachIniCommands(engine);
    AttachWindowCommand(engine);
    AttachWinHelpCommand(engine);
    AttachExternalCommand(engine);
    AttachDdeCommand(engine);
}
