// SPDX-License-Identifier: MIT
// The list of the dialog runtime's families.
#include "dialogs/dialogs_library.h"

void OpenDialogs(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    AttachDialogRuntime(engine, evaluator);
    AttachDialogCommand(engine, evaluator);
    AttachDialogEvents(engine, evaluator);
}
