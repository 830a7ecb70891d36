// SPDX-License-Identifier: MIT
// Integer and floating-point arithmetic, FORMAT, comparisons and tests.
#include <cmath>

#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "functions/number_format.h"

namespace {

// Integer arithmetic wraps around on overflow, in two's complement.
int32_t Wrap(int64_t value) {
    return int32_t(uint32_t(uint64_t(value)));
}

enum class IntOp { Sum, Diff, Prod, Div, Succ, Pred };

void IntegerFunction(FunctionCall& call, IntOp op) {
    ScriptEngine& engine = call.Engine();
    const bool twoOperands =
        op == IntOp::Sum || op == IntOp::Diff || op == IntOp::Prod || op == IntOp::Div;
    int32_t a = call.NextIntegerArgument();
    int32_t b = 0;
    if (engine.Status() && twoOperands) b = call.NextIntegerArgument();
    if (!engine.Status()) {
        call.Fail(ScriptError::NonNumericValue);
        return;
    }
    int32_t value = 0;
    switch (op) {
        case IntOp::Sum:
            value = Wrap(int64_t(a) + b);
            while (call.HasMoreArguments()) {
                int32_t more = call.NextIntegerArgument();
                if (!engine.Status()) {
                    call.Fail(ScriptError::NonNumericValue);
                    return;
                }
                value = Wrap(int64_t(value) + more);
            }
            break;
        case IntOp::Diff:
            value = Wrap(int64_t(a) - b);
            break;
        case IntOp::Prod:
            value = Wrap(int64_t(a) * b);
            break;
        case IntOp::Div:
            if (b == 0 || (a == INT32_MIN && b == -1)) {
                call.Fail(ScriptError::ArithmeticError);
                return;
            }
            value = a / b;
            break;
        case IntOp::Succ:
            value = Wrap(int64_t(a) + 1);
            break;
        case IntOp::Pred:
            value = Wrap(int64_t(a) - 1);
            break;
    }
    AppendInteger(call.result, value);
}

void Sum(FunctionCall& call) {
    IntegerFunction(call, IntOp::Sum);
}
void Diff(FunctionCall& call) {
    IntegerFunction(call, IntOp::Diff);
}
void Prod(FunctionCall& call) {
    IntegerFunction(call, IntOp::Prod);
}
void Div(FunctionCall& call) {
    IntegerFunction(call, IntOp::Div);
}
void Succ(FunctionCall& call) {
    IntegerFunction(call, IntOp::Succ);
}
void Pred(FunctionCall& call) {
    IntegerFunction(call, IntOp::Pred);
}

enum class FloatOp { Add, Sub, Mul, Div, Ln, Exp, Format };

void FloatFunction(FunctionCall& call, FloatOp op) {
    ScriptEngine& engine = call.Engine();
    const bool twoOperands =
        op == FloatOp::Add || op == FloatOp::Sub || op == FloatOp::Mul || op == FloatOp::Div;
    std::optional<double> x = ParseFloatRule(call.NextArgument());
    std::optional<double> y = 0.0;
    if (x && twoOperands) y = ParseFloatRule(call.NextArgument());
    engine.SetStatus(x.has_value() && y.has_value());
    if (!engine.Status()) {
        call.Fail(ScriptError::NonNumericValue);
        return;
    }
    double value = 0;
    switch (op) {
        case FloatOp::Add:
            value = *x + *y;
            break;
        case FloatOp::Sub:
            value = *x - *y;
            break;
        case FloatOp::Mul:
            value = *x * *y;
            break;
        case FloatOp::Div:
            value = *y == 0 ? NAN : *x / *y;
            break;
        case FloatOp::Ln:
            value = *x <= 0 ? NAN : std::log(*x);
            break;
        case FloatOp::Exp:
            value = std::exp(*x);
            break;
        case FloatOp::Format: {
            std::optional<Text> text = FixedFormat(*x, call.NextArgument());
            if (!text) {
                call.Fail(ScriptError::ArithmeticError);
                return;
            }
            call.result = TrimControl(*text);
            return;
        }
    }
    // Division by zero, overflow and invalid operations are arithmetic errors.
    if (!std::isfinite(value)) {
        call.Fail(ScriptError::ArithmeticError);
        return;
    }
    call.result = GeneralFormat(value);
}

void FAdd(FunctionCall& call) {
    FloatFunction(call, FloatOp::Add);
}
void FSub(FunctionCall& call) {
    FloatFunction(call, FloatOp::Sub);
}
void FMul(FunctionCall& call) {
    FloatFunction(call, FloatOp::Mul);
}
void FDiv(FunctionCall& call) {
    FloatFunction(call, FloatOp::Div);
}
void FLn(FunctionCall& call) {
    FloatFunction(call, FloatOp::Ln);
}
void FExp(FunctionCall& call) {
    FloatFunction(call, FloatOp::Exp);
}
void Format(FunctionCall& call) {
    FloatFunction(call, FloatOp::Format);
}

void SetTruth(FunctionCall& call, bool truth) {
    if (truth) call.result = U"1";
}

void Equal(FunctionCall& call) {
    const TextView a = call.NextArgumentView();
    const TextView b = call.NextArgumentView();
    SetTruth(call, EqualsIgnoringAsciiCase(a, b));
}

// Numbers compare as numbers; anything else compares as text after ASCII upper-casing,
// by character code, a longer text beating its own prefix.
void Greater(FunctionCall& call) {
    const Text& a = call.NextArgument();
    const Text& b = call.NextArgument();
    if (b.empty()) {
        call.Fail(ScriptError::MissingArgument);
        return;
    }
    std::optional<double> x = ParseFloatRule(a), y = ParseFloatRule(b);
    if (x && y) {
        SetTruth(call, *x > *y);
        return;
    }
    const Text ua = UpperAsciiCopy(a), ub = UpperAsciiCopy(b);
    SetTruth(call, ua > ub);
}

void Not(FunctionCall& call) {
    SetTruth(call, call.NextArgumentView().empty());
}

void Zero(FunctionCall& call) {
    SetTruth(call, call.NextIntegerArgument() == 0);
}

void Numeric(FunctionCall& call) {
    SetTruth(call, ParseFloatRule(call.NextArgument()).has_value());
}

void Ok(FunctionCall& call) {
    call.NextArgumentView();
    SetTruth(call, call.Engine().Status());
}

}  // namespace

void AttachArithmeticFunctions(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::Sum, Sum);
    evaluator.Attach(FunctionId::Diff, Diff);
    evaluator.Attach(FunctionId::Prod, Prod);
    evaluator.Attach(FunctionId::Div, Div);
    evaluator.Attach(FunctionId::Succ, Succ);
    evaluator.Attach(FunctionId::Pred, Pred);
    evaluator.Attach(FunctionId::FAdd, FAdd);
    evaluator.Attach(FunctionId::FSub, FSub);
    evaluator.Attach(FunctionId::FMul, FMul);
    evaluator.Attach(FunctionId::FDiv, FDiv);
    evaluator.Attach(FunctionId::FLn, FLn);
    evaluator.Attach(FunctionId::FExp, FExp);
    evaluator.Attach(FunctionId::Format, Format);
    evaluator.Attach(FunctionId::Equal, Equal);
    evaluator.Attach(FunctionId::Greater, Greater);
    evaluator.Attach(FunctionId::Not, Not);
    evaluator.Attach(FunctionId::Zero, Zero);
    evaluator.Attach(FunctionId::Numeric, Numeric);
    evaluator.Attach(FunctionId::Ok, Ok);
}
