// The list of registered command families.
#include "engine/command_families.h"

#include <vector>

namespace {

// A function-local static is built on first use, so registration works whichever file's static
// objects are initialised first.
std::vector<AttachCommandsFn>& Families() {
    static std::vector<AttachCommandsFn> families;
    return families;
}

}  // namespace

CommandFamily::CommandFamily(AttachCommandsFn attach) { Families().push_back(attach); }

void AttachEngineCommands(ScriptEngine& engine) {
    for (AttachCommandsFn attach : Families()) attach(engine);
}
