// SPDX-License-Identifier: MIT
// Recognising @NAME( calls, reading their arguments and putting results in their place.
#include "functions/function_evaluator.h"

#include <algorithm>
#include <memory>
#include <utility>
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
    // A decoded call whose function has a direct form and whose arguments are literals
    // and variables runs without the frame of a FunctionCall.
    const LineCursor& c = engine_.Cursor();
    if (c.lineIndex >= 0) {
        const int32_t atOffset = int32_t(c.text - c.lineStart) + c.position - 1;
        for (const CallSite& site : sites_[size_t(c.lineIndex)]) {
            if (site.at != atOffset) continue;
            const DecodedArguments* decoded = site.decoded.get();
            if (decoded != nullptr && decoded->direct != nullptr && RunDecoded(*decoded, out))
                return;
            break;
        }
    }
    EvaluateScanned(out);
}

const DecodedArguments* FunctionEvaluator::DecodedCallAt(int32_t lineIndex, int32_t offset) {
    if (lineIndex < 0 || size_t(lineIndex) >= sites_.size()) return nullptr;
    for (const CallSite& site : sites_[size_t(lineIndex)])
        if (site.at == offset)
            return site.decoded != nullptr && site.decoded->direct != nullptr ? site.decoded.get()
                                                                               : nullptr;
    return nullptr;
}

bool FunctionEvaluator::RunDecoded(const DecodedArguments& decoded, Text& out) {
    LineCursor& c = engine_.Cursor();
    if (decoded.base != int32_t(c.text - c.lineStart) || decoded.length != c.length ||
        depth_ >= kMaxCallDepth || handlers_[size_t(decoded.function)] != decoded.directFor)
        return false;
    DirectCall direct(engine_, decoded, out);
    if (!decoded.direct(direct)) return false;
    c.position = std::min(decoded.close, c.length) + 1;
    return true;
}

[[gnu::noinline]] void FunctionEvaluator::EvaluateScanned(Text& out) {
    LineCursor& c = engine_.Cursor();
    const int at = c.position;
    const int n = c.length;
    std::vector<CallSite>* calls = nullptr;
    const int siteIndex = RememberedSite(c, at, calls);
    int open;
    FunctionHandler handler;
    const DecodedArguments* decoded = nullptr;
    if (siteIndex >= 0) {
        // The "(" is the first one after the name's first character in the whole line;
        // it counts only within the text under the cursor.
        CallSite& site = (*calls)[size_t(siteIndex)];
        const int base = int(c.text - c.lineStart);
        open = site.open < 0 ? n + 1 : std::min(site.open - base + 1, n + 1);
        if (site.function >= 0)
            handler = handlers_[size_t(site.function)];
        else
            handler =
                open < n ? ExtensionHandler(TextView(c.text + at, size_t(open - at - 1))) : nullptr;
        if (open < n && decoding_) {
            if (!site.decodeTried) DecodeSite(site, c, open);
            if (site.decoded != nullptr && site.decoded->base == base && site.decoded->length == n)
                decoded = site.decoded.get();
        }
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
    FunctionCall call(engine_, *this, inPlace ? &out : nullptr, calls, siteIndex, decoded);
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
    calls.push_back(std::move(site));
    return int(calls.size() - 1);
}

namespace {

// Calls nested deeper than this inside one argument list are not decoded.
constexpr int kMaxDecodedNesting = 64;

bool IsTerminator(char32_t ch) {
    return ch == U',' || ch == U')';
}

// The position of the "(" of the call whose "@" is at position at, as Evaluate finds it
// (text[p] is the character at position p of a text of n characters); -1 when the call
// has none before the text's last character.
int OpenOf(const char32_t* text, int n, int at) {
    for (int p = at + 2; p < n; ++p)
        if (text[p] == U'(') return p;
    return -1;
}

// Goes over the arguments of the call whose "(" is at position open the way ReadArgument
// reads them, and gives the position of the call's ")", or -1 when the text does not
// end them plainly (a line that ends inside the call, a nested call that does). args,
// when given, receives what each argument is. A nested call counts as read to its ")":
// whether it really reads that far is only known when it runs, and is checked then.
int ScanArguments(const char32_t* text, int n, int open, std::vector<DecodedArgument>* args,
                  int depth) {
    if (depth > kMaxDecodedNesting) return -1;
    int p = open;
    for (;;) {
        int q = p + 1;
        while (q < n && text[q] == U' ')
            ++q;
        const int first = q;
        int callEnd = -1;  // the position behind a call that starts the argument
        bool plain = true;
        while (q < n) {
            const char32_t ch = text[q];
            if (IsTerminator(ch)) break;
            if (IsArgumentStop(ch)) plain = false;
            if (ch == U' ') {
                ++q;
            } else if (ch == U'"') {
                int r = q + 1;
                while (r < n && text[r] != U'"')
                    ++r;
                q = (r <= n && text[r] == U'"') ? r + 1 : r;
            } else if (ch == U'%') {
                const char32_t name = UpperAscii(text[q + 1]);
                q += (name == U'0' || ValueSlotOf(name) >= 0) ? 2 : 1;
            } else if (ch == U'@') {
                const int nestedOpen = OpenOf(text, n, q);
                if (nestedOpen < 0) return -1;
                const int close = ScanArguments(text, n, nestedOpen, nullptr, depth + 1);
                if (close < 0) return -1;
                if (q == first) callEnd = close + 1;
                q = close + 1;
            } else {
                ++q;
                while (q < n && !IsArgumentStop(text[q]))
                    ++q;
            }
        }
        if (q > n || !IsTerminator(text[q])) return -1;
        if (args != nullptr) {
            DecodedArgument argument;
            argument.terminator = q;
            if (q == first) {
                argument.kind = DecodedArgument::Empty;
            } else if (text[first] == U'%' && q == first + 2 &&
                       ValueSlotOf(UpperAscii(text[first + 1])) >= 0) {
                argument.kind = DecodedArgument::Variable;
                argument.slot = int8_t(ValueSlotOf(UpperAscii(text[first + 1])));
            } else if (callEnd == q) {
                argument.kind = DecodedArgument::Call;
                argument.start = first;
            } else if (plain) {
                argument.kind = DecodedArgument::Plain;
                argument.start = first;
                argument.length = q - first;
                argument.integer = ToInteger(TextView(text + first, size_t(q - first)));
            }
            args->push_back(argument);
        }
        if (text[q] == U')') return q;
        p = q;
    }
}

}  // namespace

// Kept out of the call path: it runs once per call site.
[[gnu::noinline]] void FunctionEvaluator::DecodeSite(CallSite& site, const LineCursor& c,
                                                     int open) {
    site.decodeTried = true;
    auto decoded = std::make_unique<DecodedArguments>();
    decoded->close = ScanArguments(c.text - 1, c.length, open, &decoded->arguments, 0);
    if (decoded->close < 0) return;
    decoded->base = int32_t(c.text - c.lineStart);
    decoded->length = c.length;
    if (site.function >= 0) {
        const DirectForm& form = directs_[size_t(site.function)];
        const bool simple = std::all_of(
            decoded->arguments.begin(), decoded->arguments.end(),
            [](const DecodedArgument& argument) { return argument.kind < DecodedArgument::Call; });
        if (form.direct != nullptr && simple &&
            decoded->arguments.size() <= size_t(form.maxArguments)) {
            decoded->direct = form.direct;
            decoded->directFor = form.handler;
            decoded->function = site.function;
        }
    }
    site.decoded = std::move(decoded);
}

void FunctionEvaluator::LinesReplaced(size_t lineCount) {
    sites_.clear();
    sites_.resize(lineCount);
}

void FunctionEvaluator::Grow() {
    pool_.push_back(std::make_unique<Text>());
}

FunctionCall::FunctionCall(ScriptEngine& engine, FunctionEvaluator& evaluator, Text* target,
                           std::vector<CallSite>* calls, int site,
                           const DecodedArguments* decoded)
    : result(target != nullptr ? *target : evaluator.Acquire()),
      engine_(engine),
      evaluator_(evaluator),
      mark_(evaluator.Mark() - (target != nullptr ? 0 : 1)),
      calls_(calls),
      site_(site),
      decoded_(decoded) {}

FunctionCall::~FunctionCall() {
    evaluator_.Release(mark_);
}

const Text& FunctionCall::NextArgument() {
    return ArgumentInBuffer();
}

Text& FunctionCall::ArgumentInBuffer() {
    TextView view;
    if (decoded_ != nullptr) {
        if (Text* built = NextDecodedArgument(view)) return *built;
        Text& arg = evaluator_.Acquire();
        AppendText(arg, view);
        return arg;
    }
    Text& arg = evaluator_.Acquire();
    if (ViewSimpleArgument(view))
        AppendText(arg, view);
    else
        ReadArgument(arg);
    return arg;
}

TextView FunctionCall::NextArgumentView() {
    TextView view;
    if (decoded_ != nullptr) {
        if (Text* built = NextDecodedArgument(view)) return *built;
        return view;
    }
    if (ViewSimpleArgument(view)) return view;
    Text& arg = evaluator_.Acquire();
    ReadArgument(arg);
    return arg;
}

// The next argument of a decoded call: a view of where it lies, or null and the buffer it
// was built in. The scan position ends where the scanner would leave it, on the
// argument's terminator; when it does not (a nested call read fewer arguments than it
// was given, and the scanner went on reading the rest of its text as this argument's),
// the call reads its remaining arguments with the scanner.
Text* FunctionCall::NextDecodedArgument(TextView& view) {
    LineCursor& c = engine_.Cursor();
    const std::vector<DecodedArgument>& arguments = decoded_->arguments;
    if (argument_ >= arguments.size()) {
        // Behind the ")": empty, and the scan position stays on it.
        ++argument_;
        view = {};
        return nullptr;
    }
    const DecodedArgument& argument = arguments[argument_++];
    switch (argument.kind) {
        case DecodedArgument::Empty:
        case DecodedArgument::Plain:
        case DecodedArgument::Variable:
            view = DirectCall::ViewOf(engine_, argument);
            break;
        case DecodedArgument::Call: {
            Text& arg = evaluator_.Acquire();
            c.position = argument.start;
            engine_.EvaluateCall(arg);
            if (c.position != argument.terminator) {
                ScanArgument(arg, argument.start);
                if (c.position != argument.terminator) decoded_ = nullptr;
            }
            return &arg;
        }
        case DecodedArgument::Scanned: {
            Text& arg = evaluator_.Acquire();
            ReadArgument(arg);
            if (c.position != argument.terminator) decoded_ = nullptr;
            return &arg;
        }
    }
    c.position = argument.terminator;
    return nullptr;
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
    c.position = p;
    ScanArgument(arg, p);
}

// The rest of ReadArgument from the scan position on, for an argument that began at
// position start and has put what is in arg so far.
void FunctionCall::ScanArgument(Text& arg, int start) {
    LineCursor& c = engine_.Cursor();
    const char32_t* const text = c.text - 1;  // text[p] is the character at position p
    const int n = c.length;
    int p = c.position;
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

// A literal argument of a decoded call was converted when the call was decoded, and a
// variable remembers the number its text gives; false for any other argument.
bool FunctionCall::NextDecodedInteger(int32_t& value) {
    if (decoded_ == nullptr || argument_ >= decoded_->arguments.size()) return false;
    const DecodedArgument& argument = decoded_->arguments[argument_];
    switch (argument.kind) {
        case DecodedArgument::Empty:
            value = 0;
            break;
        case DecodedArgument::Plain:
            value = argument.integer;
            break;
        case DecodedArgument::Variable:
            value = engine_.IntegerOfSlot(argument.slot);
            break;
        default:
            return false;
    }
    ++argument_;
    engine_.Cursor().position = argument.terminator;
    return true;
}

int32_t FunctionCall::NextIntegerArgument() {
    int32_t value;
    if (NextDecodedInteger(value)) {
        engine_.SetStatus(value != kNonNumeric);
        return value;
    }
    // The text is not kept, so its buffer goes straight back: SUM over a long list of
    // arguments holds one buffer, not one per argument.
    const size_t mark = evaluator_.Mark();
    value = ToInteger(NextArgumentView());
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
