// SPDX-License-Identifier: MIT
// The text functions: length, case, trimming, substrings, character codes, keys, paths.
#include <algorithm>

#include "functions/function_evaluator.h"
#include "functions/functions_library.h"

namespace {

// The ten key names of KEY, each padded to five characters.
constexpr std::u32string_view kKeyNames = U"HOME END  UP   DOWN LEFT RIGHTPGUP PGDN INS  DEL  ";

// HEX pads to at most this many digits, so a huge digit count cannot exhaust memory.
constexpr int32_t kMaxHexDigits = 1024;

// Applied by Name alone, before it looks for the dot; Ext searches the whole file name.
constexpr size_t kNameLimit = 255;

void Len(FunctionCall& call) {
    const size_t length = call.NextArgumentView().size();
    AppendInteger(call.result, int64_t(length));
    if (length <= size_t(INT32_MAX)) call.Engine().NoteIntegerResult(call.result, int32_t(length));
}

bool DirectLen(DirectCall& call) {
    const size_t length = call.View(0).size();
    if (length > size_t(INT32_MAX)) return false;
    call.AppendIntegerResult(int32_t(length));
    return true;
}

void Upper(FunctionCall& call) {
    call.result = call.NextArgument();
    UpperAsciiInPlace(call.result);
}

void Trim(FunctionCall& call) {
    call.result = TrimControl(call.NextArgument());
}

// The characters first..last of text (1-based; a last of 0 is first, a negative last
// counts from the end).
TextView Substring(TextView text, int64_t first, int64_t last) {
    if (last == 0) last = first;
    if (last < 0) last = int64_t(text.size()) + last;
    if (first > last) return {};
    int64_t count = last - first + 1;
    int64_t start = std::max<int64_t>(first, 1);
    if (start > int64_t(text.size())) return {};
    count = std::min<int64_t>(count, int64_t(text.size()) - start + 1);
    return text.substr(size_t(start - 1), size_t(count));
}

void SubStr(FunctionCall& call) {
    const TextView text = call.NextArgumentView();
    // ToInteger directly: these two conversions leave the status flag alone.
    const TextView firstText = call.NextArgumentView();
    int64_t first = firstText.empty() ? 1 : ToInteger(firstText);
    int64_t last = ToInteger(call.NextArgumentView());
    call.result = Substring(text, first, last);
}

bool DirectSubStr(DirectCall& call) {
    const int64_t first = call.View(1).empty() ? 1 : call.Integer(1);
    AppendText(call.out, Substring(call.View(0), first, call.Integer(2)));
    return true;
}

// The 1-based position of the first occurrence of part in text, ASCII case ignored; 0
// for none.
int PositionOf(TextView part, TextView text) {
    int position = 0;
    if (!part.empty() && part.size() <= text.size()) {
        const size_t last = text.size() - part.size();
        // Only where the first character matches, in either case, is the rest compared.
        const char32_t first = UpperAscii(part[0]);
        const char32_t firstLower = first >= U'A' && first <= U'Z' ? first + 32 : first;
        for (size_t start = 0; start <= last; ++start) {
            const char32_t ch = text[start];
            if (ch != first && ch != firstLower) continue;
            size_t k = 1;
            while (k < part.size() && UpperAscii(text[start + k]) == UpperAscii(part[k]))
                ++k;
            if (k == part.size()) {
                position = int(start) + 1;
                break;
            }
        }
    }
    return position;
}

void Pos(FunctionCall& call) {
    const TextView part = call.NextArgumentView();
    const TextView text = call.NextArgumentView();
    const int position = PositionOf(part, text);
    AppendInteger(call.result, position);
    call.Engine().NoteIntegerResult(call.result, position);
}

bool DirectPos(DirectCall& call) {
    call.AppendIntegerResult(PositionOf(call.View(0), call.View(1)));
    return true;
}

// Gives the full code of the first character, which can exceed the 255 that Chr can produce.
void Asc(FunctionCall& call) {
    const Text& text = call.NextArgument();
    if (text.empty()) {
        call.Fail(ScriptError::MissingArgument);
        return;
    }
    AppendInteger(call.result, int64_t(text[0]));
}

// Keeps the low eight bits, so 321 gives "A" (65) and -1 gives character 255.
void Chr(FunctionCall& call) {
    call.result.push_back(char32_t(uint32_t(call.NextIntegerArgument()) & 0xFF));
}

// The digit count pads but never shortens: 26 with 4 digits is "001A", 65536 with 2 is "10000".
// Negative values show their 32-bit pattern, so -1 is "FFFFFFFF".
void Hex(FunctionCall& call) {
    const uint32_t value = uint32_t(call.NextIntegerArgument());
    const int32_t digits =
        std::clamp<int32_t>(ToInteger(call.NextArgumentOr(U"4")), 0, kMaxHexDigits);
    Text hex;
    uint32_t rest = value;
    // Runs at least once so that zero still yields a digit. Digits come out lowest first, which is
    // why padding is appended and the whole then reversed.
    do {
        hex.push_back(U"0123456789ABCDEF"[rest & 0xF]);
        rest >>= 4;
    } while (rest != 0);
    while (int32_t(hex.size()) < digits)
        hex.push_back(U'0');
    std::reverse(hex.begin(), hex.end());
    call.result = std::move(hex);
}

void Cr(FunctionCall& call) {
    call.NextArgument();
    call.result = U"\r";
}

// Unlike Cr and Esc, keeps its argument, in front of the tab.
void Tab(FunctionCall& call) {
    call.result = call.NextArgument();
    call.result.push_back(U'\t');
}

void Esc(FunctionCall& call) {
    call.NextArgument();
    call.result = U"\x1B";
}

// F1..F12 give 228..239; a key name, or any part of a padded name, gives the key whose
// five-character slot holds its first occurrence (240..249).
void Key(FunctionCall& call) {
    const Text name = UpperAsciiCopy(call.NextArgument());
    int32_t value = 0;
    bool valid = true;
    if (name.size() >= 2 && name[0] == U'F') {
        // Reads at most two characters after the F: "F10" gives 10 + 227 = 237. "F13" would give
        // 240, the code of HOME, and is refused below.
        value = ToInteger(TextView(name).substr(1, 2)) + 227;
        if (value >= 240) valid = false;
    } else {
        // The position counts from 1, with 0 for no match. "END" is found at 6, and 6 / 5 + 240 is
        // 241; "DEL" at 46 gives 249.
        const int p = FindFirst(kKeyNames, name);
        if (p == 0)
            valid = false;
        else
            value = p / 5 + 240;
    }
    if (!valid || value < 1) {
        call.Fail(ScriptError::InvalidArgument);
        call.result = U" ";
        return;
    }
    call.result.push_back(char32_t(value));
}

// The codes 250 to 255 passed in lie above those Key produces, so the marks cannot be mistaken for
// a key.
void Wrap(FunctionCall& call, char32_t open, char32_t close) {
    call.result.push_back(open);
    call.result += call.NextArgument();
    call.result.push_back(close);
}

void Shift(FunctionCall& call) {
    Wrap(call, char32_t(250), char32_t(251));
}
void Ctrl(FunctionCall& call) {
    Wrap(call, char32_t(252), char32_t(253));
}
void Alt(FunctionCall& call) {
    Wrap(call, char32_t(254), char32_t(255));
}

// Paths split at the last "/" or "\"; ":" only in a leading drive prefix such as "C:".
void Name(FunctionCall& call) {
    const Text& path = call.NextArgument();
    TextView name = FileNamePart(path).substr(0, kNameLimit);
    // Cuts at the first dot, where Ext looks for the last: "archive.tar.gz" has the name "archive"
    // and the extension "gz". Without a dot the whole name stays.
    call.result = name.substr(0, name.find(U'.'));
}

void Path(FunctionCall& call) {
    call.result = DirectoryPart(call.NextArgument());
}

void Ext(FunctionCall& call) {
    const Text& path = call.NextArgument();
    // Searching only the file name keeps a dot in a directory from counting: "v1.2/readme" has no
    // extension.
    TextView name = FileNamePart(path);
    size_t dot = name.rfind(U'.');
    // At most three characters are kept, so "page.html" gives "htm".
    if (dot != TextView::npos) call.result = name.substr(dot + 1, 3);
}

}  // namespace

void AttachStringFunctions(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::Len, Len);
    evaluator.Attach(FunctionId::Upper, Upper);
    evaluator.Attach(FunctionId::Trim, Trim);
    evaluator.Attach(FunctionId::SubStr, SubStr);
    evaluator.Attach(FunctionId::Pos, Pos);
    evaluator.Attach(FunctionId::Asc, Asc);
    evaluator.Attach(FunctionId::Chr, Chr);
    evaluator.Attach(FunctionId::Hex, Hex);
    evaluator.Attach(FunctionId::Cr, Cr);
    evaluator.Attach(FunctionId::Tab, Tab);
    evaluator.Attach(FunctionId::Esc, Esc);
    evaluator.Attach(FunctionId::Key, Key);
    evaluator.Attach(FunctionId::Shift, Shift);
    evaluator.Attach(FunctionId::Ctrl, Ctrl);
    evaluator.Attach(FunctionId::Alt, Alt);
    evaluator.Attach(FunctionId::Name, Name);
    evaluator.Attach(FunctionId::Path, Path);
    evaluator.Attach(FunctionId::Ext, Ext);

    evaluator.AttachDirect(FunctionId::Len, Len, DirectLen, 1);
    evaluator.AttachDirect(FunctionId::SubStr, SubStr, DirectSubStr, 3);
    evaluator.AttachDirect(FunctionId::Pos, Pos, DirectPos, 2);
}
