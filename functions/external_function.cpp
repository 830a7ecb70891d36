// SPDX-License-Identifier: MIT
// The function side of an extension library: @WORD(...) calls its function entry.
#include "functions/functions_library.h"

#include <memory>
#include <new>

#include "engine/external_command.h"
#include "functions/function_evaluator.h"

namespace {

// Arguments are read until the library's number of them is reached or the block is
// full. Once the call's ")" is reached every further argument is empty, and the zero
// bytes already in the block stand for them.
void ExternalFunctionCall(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    ExtensionLibrary* library = engine.Extension().library.get();
    if (library == nullptr) {
        call.Fail(ScriptError::InvalidFunction);
        return;
    }
    std::unique_ptr<ArgumentBlock> block;
    try {
        block = std::make_unique<ArgumentBlock>(library->bufferSize);
        LineCursor& cursor = engine.Cursor();
        for (int32_t i = 0; i < library->ParameterCount(); ++i) {
            const int before = cursor.position;
            const Text& argument = call.NextArgument();
            if (argument.empty() && cursor.position == before) break;
            if (!block->Add(ToUtf8(argument))) break;
        }
    } catch (const std::bad_alloc&) {
        call.Fail(ScriptError::InsufficientMemory);
        return;
    }
    if (engine.Failed()) return;
    CallExtensionFunction(engine, *block, call.result);
}

void SetKeyword(ScriptEngine& engine, TextView keyword) {
    if (auto* evaluator = dynamic_cast<FunctionEvaluator*>(engine.Evaluator()))
        evaluator->extensionKeyword = Text(keyword);
}

}  // namespace

void AttachExternalFunction(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    evaluator.extensionFunction = ExternalFunctionCall;
    evaluator.extensionKeyword = engine.Extension().commandWord;
    SetExtensionKeywordHook(SetKeyword);
}
