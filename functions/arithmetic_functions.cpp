// SPDX-License-Identifier: MIT
// Integer and floating-point arithmetic, FORMAT, comparisons and tests.
#include <cmath>

#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "functions/number_format.h"

namespace {

// Integer arithmetic wraps around on overflow, in two's complement.
int32_t Wrap(int64_t value) {
    // The casts keep the low 32 bits. Callers widen an operand to 64 bits first, so the sum or
    // product itself cannot overflow: 2147483647 + 1 is 2147483648 there and comes back as
    // -2147483648.
    return int32_t(uint32_t(uint64_t(value)));
}

enum class IntOp { Sum, Diff, Prod, Div, Succ, Pred };

constexpr bool TwoOperands(IntOp op) {
    return op == IntOp::Sum || op == IntOp::Diff || op == IntOp::Prod || op == IntOp::Div;
}

// The value of op on a and b (SUM's further operands are added by the caller); false for
// an arithmetic error.
bool Combine(IntOp op, int32_t a, int32_t b, int32_t& value) {
    switch (op) {
        case IntOp::Sum:
            value = Wrap(int64_t(a) + b);
            return true;
        case IntOp::Diff:
            value = Wrap(int64_t(a) - b);
            return true;
        case IntOp::Prod:
            value = Wrap(int64_t(a) * b);
            return true;
        case IntOp::Div:
            if (b == 0 || (a == INT32_MIN && b == -1)) return false;
            value = a / b;
            return true;
        case IntOp::Succ:
            value = Wrap(int64_t(a) + 1);
            return true;
        case IntOp::Pred:
            value = Wrap(int64_t(a) - 1);
            return true;
    }
    return false;
}

void IntegerFunction(FunctionCall& call, IntOp op) {
    ScriptEngine& engine = call.Engine();
    int32_t a = call.NextIntegerArgument();
    int32_t b = 0;
    if (engine.Status() && TwoOperands(op)) b = call.NextIntegerArgument();
    if (!engine.Status()) {
        call.Fail(ScriptError::NonNumericValue);
        return;
    }
    int32_t value = 0;
    if (!Combine(op, a, b, value)) {
        call.Fail(ScriptError::ArithmeticError);
        return;
    }
    if (op == IntOp::Sum) {
        while (call.HasMoreArguments()) {
            int32_t more = call.NextIntegerArgument();
            if (!engine.Status()) {
                call.Fail(ScriptError::NonNumericValue);
                return;
            }
            value = Wrap(int64_t(value) + more);
        }
    }
    AppendInteger(call.result, value);
    engine.NoteIntegerResult(call.result, value);
}

// IntegerFunction for a call of literals and variables; the handler runs instead when an
// operand is not a number or the operation fails, and raises the error.
template <IntOp op>
bool DirectInteger(DirectCall& call) {
    const int32_t a = call.Integer(0);
    if (a == kNonNumeric) return false;
    int32_t b = 0;
    if constexpr (TwoOperands(op)) {
        b = call.Integer(1);
        if (b == kNonNumeric) return false;
    }
    int32_t value = 0;
    if (!Combine(op, a, b, value)) return false;
    if constexpr (op == IntOp::Sum) {
        for (size_t i = 2; i < call.Count(); ++i) {
            const int32_t more = call.Integer(i);
            if (more == kNonNumeric) return false;
            value = Wrap(int64_t(value) + more);
        }
    }
    call.engine.SetStatus(true);
    call.AppendIntegerResult(value);
    return true;
}

// The wrappers fix the operation, so that each function has the signature Attach takes.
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

// False writes nothing, leaving the result as it was.
void SetTruth(FunctionCall& call, bool truth) {
    if (truth) call.result = U"1";
}

void Equal(FunctionCall& call) {
    const TextView a = call.NextArgumentView();
    const TextView b = call.NextArgumentView();
    SetTruth(call, EqualsIgnoringAsciiCase(a, b));
}

bool DirectEqual(DirectCall& call) {
    if (EqualsIgnoringAsciiCase(call.View(0), call.View(1))) call.out.push_back(U'1');
    return true;
}

// Numbers compare as numbers; anything else compares as text after ASCII upper-casing,
// by character code, a longer text beating its own prefix.
void Greater(FunctionCall& call) {
    const Text& a = call.NextArgument();
    const Text& b = call.NextArgument();
    // Only an empty second operand is refused; an empty first one goes on to the comparison.
    if (b.empty()) {
        call.Fail(ScriptError::MissingArgument);
        return;
    }
    // Both must parse for a numeric comparison. As numbers 10 beats 9, while as text "10" would
    // sort before "9".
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

bool DirectNot(DirectCall& call) {
    if (call.View(0).empty()) call.out.push_back(U'1');
    return true;
}

// Tests the value alone and raises no error of its own when the status flag is cleared.
void Zero(FunctionCall& call) {
    SetTruth(call, call.NextIntegerArgument() == 0);
}

bool DirectZero(DirectCall& call) {
    const int32_t value = call.Integer(0);
    call.engine.SetStatus(value != kNonNumeric);
    if (value == 0) call.out.push_back(U'1');
    return true;
}

// Applies the same parsing rule as FloatFunction, but a text that does not parse is simply false,
// not an error.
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

    constexpr int kAny = INT32_MAX;
    evaluator.AttachDirect(FunctionId::Sum, Sum, DirectInteger<IntOp::Sum>, kAny);
    evaluator.AttachDirect(FunctionId::Diff, Diff, DirectInteger<IntOp::Diff>, 2);
    evaluator.AttachDirect(FunctionId::Prod, Prod, DirectInteger<IntOp::Prod>, 2);
    evaluator.AttachDirect(FunctionId::Div, Div, DirectInteger<IntOp::Div>, 2);
    evaluator.AttachDirect(FunctionId::Succ, Succ, DirectInteger<IntOp::Succ>, 1);
    evaluator.AttachDirect(FunctionId::Pred, Pred, DirectInteger<IntOp::Pred>, 1);
    evaluator.AttachDirect(FunctionId::Equal, Equal, DirectEqual, 2);
    evaluator.AttachDirect(FunctionId::Not, Not, DirectNot, 1);
    evaluator.AttachDirect(FunctionId::Zero, Zero, DirectZero, 1);
}
