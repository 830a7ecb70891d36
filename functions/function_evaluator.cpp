// Recognising @NAME( calls, reading their arguments and putting results in their place.
#include "functions/function_evaluator.h"

#include <algorithm>
#include <vector>

namespace {

// Calls nested deeper than this are refused with error 10, so that no script, however
// deep its nesting, can exhaust the stack.
constexpr int kMaxCallDepth = 1000;

std::vector<AttachFunctionsFn>& FunctionFamilies() {
    static std::vector<AttachFunctionsFn> families;
    return families;
}

}  // namespace


bool FindFunction(TextView name, FunctionId& id) {
    if (name.empty()) return false;
    const char32_t first = name[0];
    if (first <= U'C') return kFunctionsAtoC.Find(name, id);
    if (first == U'D') return kFunctionsD.Find(name, id);
    if (first <= U'G') return kFunctionsEtoG.Find(name, id);
    if (first <= U'M') return kFunctionsHtoM.Find(name, id);
    if (first <= U'O') return kFunctionsNtoO.Find(name, id);
    if (first <= U'R') return kFunctionsPtoR.Find(name, id);
    if (first <= U'T') return kFunctionsStoT.Find(name, id);
    return kFunctionsUandAbove.Find(name, id);
}

FunctionFamily::FunctionFamily(AttachFunctionsFn attach) { FunctionFamilies().push_back(attach); }

FunctionEvaluator::FunctionEvaluator(ScriptEngine& engine) : engine_(engine) {
    engine.SetEvaluator(this);
    for (AttachFunctionsFn attach : FunctionFamilies()) attach(engine, *this);
}

// Entered with the scan position on the "@". The name runs to the first "(" (searched
// from the second character after the "@", so a name has at least one character); a
// "(" that is missing or is the line's last character is error 8, and the line is then
// taken as it stands. Otherwise the function reads its arguments, the call text up to
// the terminator of the last argument it read is replaced by the result, and the scan
// goes on behind the call: the result itself is never scanned.
void FunctionEvaluator::Evaluate(Text& out) {
    LineCursor& c = engine_.cursor;
    const int at = c.position;
    const int n = c.length;
    int open = at + 2;
    while (open <= n && c.At(open) != U'(') ++open;
    if (open >= n) {
        engine_.Fail(ScriptError::FunctionSyntax);
        for (int p = at; p <= n; ++p) out.push_back(c.At(p));
        c.position = n + 1;
        return;
    }
    if (depth_ >= kMaxCallDepth) {
        engine_.Fail(ScriptError::NestedTooDeeply);
        out.push_back(U'@');
        c.position = at + 1;
        return;
    }

    Text name(c.text + at, size_t(open - at - 1));
    UpperAsciiInPlace(name);
    c.position = open;

    FunctionCall call(engine_);
    FunctionId id;
    FunctionHandler handler = nullptr;
    if (FindFunction(name, id))
        handler = handlers_[size_t(id)];
    else if (extensionFunction != nullptr && !extensionKeyword.empty() &&
             EqualsIgnoringAsciiCase(name, extensionKeyword))
        handler = extensionFunction;

    if (handler != nullptr) {
        ++depth_;
        handler(call);
        --depth_;
    } else {
        engine_.Fail(ScriptError::InvalidFunction);
    }
    out += call.result;
    c.position = std::min(c.position, c.length) + 1;
}

// Steps over the "(" or the "," before the argument (a ")" ends the call: this and every
// later argument are empty), skips leading blanks, then reads to the next "," or ")"
// outside quotes. Parentheses inside an argument are not counted. The line's last
// character is never part of an argument: a line that ends without "," or ")" is
// error 24.
Text FunctionCall::NextArgument() {
    Text arg;
    LineCursor& c = engine_.cursor;
    int& p = c.position;
    const int n = c.length;
    if (p <= n) {
        if (c.At(p) == U')') return arg;
        ++p;
    }
    while (p < n && c.At(p) == U' ') ++p;

    size_t lastBlank = Text::npos;
    while (p < n) {
        const char32_t ch = c.At(p);
        if (ch == U',' || ch == U')') break;
        switch (ch) {
            case U' ':
                lastBlank = arg.size();
                arg.push_back(U' ');
                ++p;
                break;
            case U'"': {
                int q = p + 1;
                while (q < n && c.At(q) != U'"') arg.push_back(c.At(q++));
                p = (q <= n && c.At(q) == U'"') ? q + 1 : q;
                break;
            }
            case U'%':
                engine_.ExpandVariable(arg);
                break;
            case U'@':
                engine_.EvaluateCall(arg);
                break;
            default:
                arg.push_back(ch);
                ++p;
                break;
        }
    }
    if (p >= n && !(n >= 1 && (c.At(n) == U',' || c.At(n) == U')')))
        engine_.Fail(ScriptError::MismatchedBrackets);
    if (lastBlank != Text::npos && lastBlank + 1 == arg.size()) arg.pop_back();
    return arg;
}

Text FunctionCall::NextArgumentOr(TextView fallback) {
    Text value = NextArgument();
    if (value.empty()) value = fallback;
    return value;
}

int32_t FunctionCall::NextIntegerArgument() {
    const int32_t value = ToInteger(NextArgument());
    engine_.statusFlag = value != kNonNumeric;
    return value;
}

void FunctionCall::AppendField(TextView value) {
    if (result.empty()) {
        result = value;
    } else {
        result.push_back(engine_.options.fieldSeparator);
        result += value;
    }
}

bool FunctionCall::HasMoreArguments() const {
    const LineCursor& c = engine_.cursor;
    return c.position <= c.length && c.At(c.position) != U')';
}
