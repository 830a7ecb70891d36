// SPDX-License-Identifier: MIT
// @DDEITEM(item): the data of an item from the dialog's DDE conversation.
#include "functions/functions_library.h"

#include "functions/function_evaluator.h"
#include "platform/dde_client.h"

namespace {

// The status flag says whether a conversation is open: linked by DDE LINK and not ended
// since (TERMINATE, a closed dialog, a server that went away). It is taken after the
// request, so a request that finds the server gone reports the ended conversation. A
// request that fails gives the empty text.
void DdeItem(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    if (!engine.DialogShowing()) {
        call.Fail(ScriptError::NoDialogShowing);
        return;
    }
    const Text item = call.NextArgument();
    platform::DdeClient* conversation = engine.Dialog()->DdeConversation();
    const bool open = engine.DdeLinked() && conversation != nullptr && conversation->Linked();
    engine.SetStatus(open);
    if (!open) return;
    if (std::optional<std::string> data = conversation->RequestData(ToUtf8(item)))
        call.result = FromUtf8(*data);
    engine.SetStatus(conversation->Linked());
}

}  // namespace

void AttachDdeItemFunction(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::DdeItem, DdeItem);
}
