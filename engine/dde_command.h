// DDE: the client conversation of the running dialog.
#pragma once

class ScriptEngine;

// Attaches DDE (LINK, POKE, EXECUTE, TERMINATE) to engine.
void AttachDdeCommand(ScriptEngine& engine);
