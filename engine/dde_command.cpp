// SPDX-License-Identifier: MIT
// DDE LINK, POKE, EXECUTE and TERMINATE over the dialog form's conversation.
#include "engine/engine_library.h"

#include "engine/script_engine.h"
#include "platform/dde_client.h"

namespace {

constexpr std::string_view kDdeSubcommands = "LINKPOKEXECUTERMINATE";

// The command's result goes into the status flag. The conversation lives on the dialog
// form; the link flag outlives it, so after a new DIALOG CREATE a POKE or EXECUTE
// without a new LINK reaches a conversation that is not linked and fails.
bool DdeResult(ScriptEngine& engine) {
    if (!engine.DialogShowing()) {
        engine.Fail(ScriptError::NoDialogShowing);
        return false;
    }
    const Text subcommand = engine.RequiredParameter();
    const int position = engine.SubcommandPosition(subcommand, kDdeSubcommands);
    // A word that the table does not hold still asks for two more parameters.
    Text second;
    Text third;
    if (position < 13) second = engine.RequiredParameter();
    if (position < 8) third = engine.RequiredParameter();
    if (engine.Failed()) return false;

    platform::DdeClient* conversation = engine.Dialog()->DdeConversation();
    if (conversation == nullptr) return false;
    switch (position) {
        case 1:
            engine.SetDdeLinked(conversation->SetLink(ToUtf8(second), ToUtf8(third)));
            return engine.DdeLinked();
        case 5:
            return engine.DdeLinked() && conversation->PokeData(ToUtf8(second), ToUtf8(third));
        case 8:
            return engine.DdeLinked() && conversation->ExecuteMacro(ToUtf8(second));
        case 13:
            if (engine.DdeLinked()) conversation->CloseLink();
            engine.SetDdeLinked(false);
            return true;
        default:
            if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
            return false;
    }
}

void Dde(ScriptEngine& engine) {
    engine.SetStatus(DdeResult(engine));
}

}  // namespace

void AttachDdeCommand(ScriptEngine& engine) {
    engine.AttachCommand(Command::Dde, Dde);
}
