// Command families attach their handlers to the engine from their own files.
#pragma once

class ScriptEngine;

using AttachCommandsFn = void (*)(ScriptEngine&);

// One static instance per family file registers the family; every ScriptEngine attaches
// all registered families when it is built, so a new family never touches the run loop:
//
//     static const CommandFamily kMessageCommands(AttachMessageCommands);
struct CommandFamily {
    explicit CommandFamily(AttachCommandsFn attach);
};

// Attaches every registered command family to engine.
void AttachEngineCommands(ScriptEngine& engine);
