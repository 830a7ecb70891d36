// SPDX-License-Identifier: MIT
// Recognising @NAME( calls, reading their arguments and putting results in their place.
#include "functions/function_evaluator.h"

#include <algorithm>
#include <vector>

namespace {

// Calls nested deeper than this are refused with error 10, so that no script, however
// deep its nesting, can exhaust the stack.
constexpr int kMaxCallDepth = 1000;

// The characters that end a run of ordinary characters inside an argument.
constexpr uint64_t kArgumentStops = (uint64_t(1) << U',') | (uint64_t(1) << U')') |
                                    (uint64_t(1) << U' ') | (uint64_t(1) << U'"') |
                                    (uint64_t(1) << U'%');
constexpr bool IsArgumentStop(char32_t ch) {
    return ch <= U'@' && (ch == U'@' || ((kArgumentStops >> ch) & 1) != 0);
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

FunctionEvaluator::FunctionEvaluator(ScriptEngine& engine) : engine_(engine) {
    engine.SetEvaluator(this);
}

// Entered with the scan position on the "@". The name runs to the first "(" (searched
// from the second character after the "@", so a name has at least one character); a
// "(" that is missing or is the line's last character is error 8, and the line is then
// taken as it stands. Otherwise the function reads its arguments, the call text up to
// the terminator of the last argument it read is replaced by the result, and the scan
// goes on behind the call: the result itself is never scanned.
void FunctionEvaluator::Evaluate(Text& out) {
    LineCursor& c = engine_.Cursor();
    const int at = c.position;
    const int n = c.length;
    std::vector<CallSite>* calls = nullptr;
    const int siteIndex = RememberedSite(c, at, calls);
    int open;
    FunctionHandler handler;
    if (siteIndex >= 0) {
        // The "(" is the first one after the name's first character in the whole line;
        // it counts only within the text under the cursor.
        const CallSite& site = (*calls)[size_t(siteIndex)];
        const int base = int(c.text - c.lineStart);
        open = site.open < 0 ? n + 1 : std::min(site.open - base + 1, n + 1);
        if (site.function >= 0)
            handler = handlers_[size_t(site.function)];
        else
            handler =
                open < n ? ExtensionHandler(TextView(c.text + at, size_t(open - at - 1))) : nullptr;
    } else {
        open = at + 2;
        while (open <= n && c.At(open) != U'(')
            ++open;
        handler = open < n ? HandlerNamed(TextView(c.text + at, size_t(open - at - 1))) : nullptr;
    }
    if (open >= n) {
        engine_.Fail(ScriptError::FunctionSyntax);
        for (int p = at; p <= n; ++p)
            out.push_back(c.At(p));
        c.position = n + 1;
        return;
    }
    if (depth_ >= kMaxCallDepth) {
        engine_.Fail(ScriptError::NestedTooDeeply);
        out.push_back(U'@');
        c.position = at + 1;
        return;
    }
    c.position = open;

    // A call that starts its parameter or argument writes its result in place.
    const bool inPlace = out.empty();
    FunctionCall call(engine_, *this, inPlace ? &out : nullptr, calls, siteIndex);
    if (handler != nullptr) {
        ++depth_;
        handler(call);
        --depth_;
    } else {
        engine_.Fail(ScriptError::InvalidFunction);
    }
    if (!inPlace) AppendText(out, call.result);
    c.position = std::min(c.position, c.length) + 1;
}

namespace {

// The built-in function a call's name (as written) selects. No built-in name is longer
// than its packed string, so a longer name selects none.
bool BuiltInFunctionNamed(TextView rawName, FunctionId& id) {
    constexpr size_t kLongestPacked = 96;
    if (rawName.size() > kLongestPacked) return false;
    char32_t upper[kLongestPacked];
    for (size_t i = 0; i < rawName.size(); ++i)
        upper[i] = UpperAscii(rawName[i]);
    return FindFunction(TextView(upper, rawName.size()), id);
}

}  // namespace

[[gnu::noinline]] FunctionHandler FunctionEvaluator::HandlerNamed(TextView rawName) const {
    FunctionId id;
    if (BuiltInFunctionNamed(rawName, id)) return handlers_[size_t(id)];
    return ExtensionHandler(rawName);
}

FunctionHandler FunctionEvaluator::ExtensionHandler(TextView rawName) const {
    if (extensionFunction != nullptr && !extensionKeyword.empty() &&
        EqualsIgnoringAsciiCase(rawName, extensionKeyword))
        return extensionFunction;
    return nullptr;
}

int FunctionEvaluator::RememberedSite(const LineCursor& c, int at, std::vector<CallSite>*& calls) {
    calls = CallsOfLine(c);
    if (calls == nullptr) return -1;
    const int32_t atOffset = int32_t(c.text - c.lineStart) + at - 1;
    for (size_t i = 0; i < calls->size(); ++i)
        if ((*calls)[i].at == atOffset) return int(i);
    if (calls->size() >= CallSite::kRememberedCalls) return -1;
    return RememberSite(*calls, engine_.ScriptLines()[size_t(c.lineIndex)], atOffset);
}

// Kept out of the call path: it runs once per call site.
[[gnu::noinline]] int FunctionEvaluator::RememberSite(std::vector<CallSite>& calls,
                                                      const Text& line, int32_t atOffset) {
    CallSite site{atOffset, -1, -1};
    for (int32_t i = atOffset + 2; i < int32_t(line.size()); ++i) {
        if (line[i] == U'(') {
            site.open = i;
            break;
        }
    }
    FunctionId id;
    if (site.open >= 0 &&
        BuiltInFunctionNamed(TextView(line.data() + atOffset + 1, size_t(site.open - atOffset - 1)),
                             id))
        site.function = int16_t(id);
    calls.push_back(site);
    return int(calls.size() - 1);
}

void FunctionEvaluator::LinesReplaced(size_t lineCount) {
    sites_.assign(lineCount, {});
}

void FunctionEvaluator::Grow() {
    pool_.push_back(std::make_unique<Text>());
}

FunctionCall::FunctionCall(ScriptEngine& engine, FunctionEvaluator& evaluator, Text* target,
                           std::vector<CallSite>* calls, int site)
    : result(target != nullptr ? *target : evaluator.Acquire()),
      engine_(engine),
      evaluator_(evaluator),
      mark_(evaluator.Mark() - (target != nullptr ? 0 : 1)),
      calls_(calls),
      site_(site) {}

FunctionCall::~FunctionCall() {
    evaluator_.Release(mark_);
}

const Text& FunctionCall::NextArgument() {
    return ArgumentInBuffer();
}

Text& FunctionCall::ArgumentInBuffer() {
    Text& arg = evaluator_.Acquire();
    TextView view;
    if (ViewSimpleArgument(view))
        AppendText(arg, view);
    else
        ReadArgument(arg);
    return arg;
}

TextView FunctionCall::NextArgumentView() {
    TextView view;
    if (ViewSimpleArgument(view)) return view;
    Text& arg = evaluator_.Acquire();
    ReadArgument(arg);
    return arg;
}

// What ReadArgument does, for the arguments of nearly every call: nothing, one %1..%9 or
// %A..%Z reference, or one run of characters that need no handling, each directly
// followed by its "," or ")". False, with the cursor unmoved, for anything else. The
// shape of the first arguments of a remembered call is worked out once.
bool FunctionCall::ViewSimpleArgument(TextView& view) {
    using Shape = ArgumentShape;
    LineCursor& c = engine_.Cursor();
    const int base = int(c.text - c.lineStart);
    Shape worked;
    const Shape* shape = &worked;
    if (site_ >= 0 && argument_ < CallSite::kRememberedArguments) {
        // The same text is read from the same position each time the line runs; the
        // end is checked because a label jump reads the line untrimmed.
        Shape& entry = (*calls_)[size_t(site_)].arguments[argument_];
        if (entry.from != base + c.position - 1 || entry.end != base + c.length)
            entry = ShapeAt(c, base);
        shape = &entry;
    } else {
        worked = ShapeAt(c, base);
    }
    ++argument_;
    switch (shape->kind) {
        case Shape::Empty:
            view = {};
            break;
        case Shape::Plain:
            view = TextView(c.lineStart + shape->start, size_t(shape->to - shape->start));
            break;
        case Shape::Variable:
            view = engine_.ValueOfSlot(shape->slot);
            break;
        case Shape::Other:
            return false;
    }
    c.position = shape->to - base + 1;
    return true;
}

// The shape of the argument at the cursor's scan position (Other when it is none of
// the simple ones); a position p of the cursor is the line offset base + p - 1.
ArgumentShape FunctionCall::ShapeAt(const LineCursor& c, int base) const {
    using Shape = ArgumentShape;
    const char32_t* const text = c.text - 1;
    const int n = c.length;
    Shape shape;
    shape.kind = Shape::Other;
    shape.from = base + c.position - 1;
    shape.end = base + n;
    int p = c.position;
    if (p > n) return shape;
    const auto found = [&](Shape::Kind kind, int to) {
        shape.kind = kind;
        shape.to = base + to - 1;
        return shape;
    };
    if (text[p] == U')') return found(Shape::Empty, p);
    ++p;
    while (p < n && text[p] == U' ')
        ++p;
    if (p > n) return shape;
    const auto isTerminator = [](char32_t ch) { return ch == U',' || ch == U')'; };
    const char32_t ch = text[p];
    if (isTerminator(ch)) return found(Shape::Empty, p);
    if (p == n) return shape;
    if (ch == U'%') {
        if (p + 2 > n || !isTerminator(text[p + 2])) return shape;
        const int slot = ValueSlotOf(UpperAscii(text[p + 1]));
        if (slot < 0) return shape;
        shape.slot = int8_t(slot);
        return found(Shape::Variable, p + 2);
    }
    if (IsArgumentStop(ch)) return shape;
    int q = p + 1;
    while (q < n && !IsArgumentStop(text[q]))
        ++q;
    if (!isTerminator(text[q])) return shape;
    shape.start = base + p - 1;
    return found(Shape::Plain, q);
}

// Steps over the "(" or the "," before the argument (a ")" ends the call: this and every
// later argument are empty), skips leading blanks, then reads to the next "," or ")"
// outside quotes. Parentheses inside an argument are not counted. The line's last
// character is never part of an argument: a line that ends without "," or ")" is
// error 24.
void FunctionCall::ReadArgument(Text& arg) {
    LineCursor& c = engine_.Cursor();
    const char32_t* const text = c.text - 1;  // text[p] is the character at position p
    const int n = c.length;
    // The position lives in a local while the scan runs and goes back to the cursor
    // around everything that reads it there.
    int p = c.position;
    if (p <= n) {
        if (text[p] == U')') return;
        ++p;
    }
    while (p < n && text[p] == U' ')
        ++p;
    const int start = p;

    size_t lastBlank = Text::npos;
    while (p < n) {
        const char32_t ch = text[p];
        if (ch == U',' || ch == U')') break;
        switch (ch) {
            case U' ':
                lastBlank = arg.size();
                arg.push_back(U' ');
                ++p;
                break;
            case U'"': {
                int q = p + 1;
                while (q < n && text[q] != U'"')
                    arg.push_back(text[q++]);
                p = (q <= n && text[q] == U'"') ? q + 1 : q;
                break;
            }
            case U'%':
                c.position = p;
                engine_.ExpandVariable(arg);
                p = c.position;
                break;
            case U'@':
                c.position = p;
                engine_.EvaluateCall(arg);
                p = c.position;
                break;
            default: {
                // A run of ordinary characters goes over in one piece; the line's last
                // character is never part of an argument.
                int q = p + 1;
                while (q < n && !IsArgumentStop(text[q]))
                    ++q;
                AppendChars(arg, text + p, size_t(q - p));
                p = q;
                break;
            }
        }
    }
    c.position = p;
    // The line's last character decides whether it ended inside the argument. Once the
    // scan has run past the end, the line's last character is the last one this argument
    // put in place (an inserted value or call result), or, when it put nothing, the
    // character before the argument; a last character that is not "," or ")" is then
    // left out of the argument, as when the scan stops on it.
    const auto isTerminator = [](char32_t ch) { return ch == U',' || ch == U')'; };
    if (p == n) {
        if (!isTerminator(c.At(n))) engine_.Fail(ScriptError::MismatchedBrackets);
    } else if (p > n) {
        const char32_t last = !arg.empty() ? arg.back() : (start > 1 ? c.At(start - 1) : U'\0');
        if (!isTerminator(last)) {
            engine_.Fail(ScriptError::MismatchedBrackets);
            if (!arg.empty()) arg.pop_back();
        }
    }
    if (lastBlank != Text::npos && lastBlank + 1 == arg.size()) arg.pop_back();
}

const Text& FunctionCall::NextArgumentOr(TextView fallback) {
    Text& arg = ArgumentInBuffer();
    if (arg.empty()) arg = fallback;
    return arg;
}

int32_t FunctionCall::NextIntegerArgument() {
    // The text is not kept, so its buffer goes straight back: SUM over a long list of
    // arguments holds one buffer, not one per argument.
    const size_t mark = evaluator_.Mark();
    const int32_t value = ToInteger(NextArgumentView());
    evaluator_.Release(mark);
    engine_.SetStatus(value != kNonNumeric);
    return value;
}

void FunctionCall::AppendField(TextView value) {
    if (result.empty()) {
        result = value;
    } else {
        result.push_back(engine_.Options().fieldSeparator);
        result += value;
    }
}

bool FunctionCall::HasMoreArguments() const {
    const LineCursor& c = engine_.Cursor();
    return c.position <= c.length && c.At(c.position) != U')';
}
