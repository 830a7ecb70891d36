// @RETCODE: the exit code of the last program that RUN, RUNH, RUNM, RUNZ or SHELL started.
#include "functions/function_evaluator.h"

namespace {

void RetCode(FunctionCall& call) {
    call.NextArgument();  // ignored
    AppendInteger(call.result, call.Engine().lastExitCode);
}

void AttachRetCodeFunction(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::RetCode, RetCode);
}

const FunctionFamily kRetCodeFunction(AttachRetCodeFunction);

}  // namespace
