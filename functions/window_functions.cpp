// SPDX-License-Identifier: MIT
// The window and mouse functions: @WINEXISTS, @WINPOS, @WINTEXT, @WINCLASS, @WINACTIVE,
// @WINATPOINT and @MOUSEPOS.
#include "functions/functions_library.h"

#include <optional>
#include <string_view>

#include "engine/window_command.h"
#include "functions/function_evaluator.h"
#include "platform/x11_windows.h"

namespace {

// Answers the window and mouse functions by finding a window or the pointer through the platform
// layer and storing the outcome in the FunctionCall, either as a whole result or field by field.
// Handlers that take a window name treat 0 from FindWindowByName as no window and then leave the
// result as it was. Letter lists are worked through in the order given, so a repeated letter
// appends its value again. AttachWindowFunctions binds the handlers to their function ids.
constexpr std::u32string_view kPositionLetters = U"LTWHS";
// At most this many characters of a class name.
constexpr size_t kClassLength = 126;

Text ClassOf(platform::WindowId window) {
    Text name = FromUtf8(platform::WindowClass(window));
    // The cut comes after decoding, so it counts characters of the Text and cannot split a UTF-8
    // sequence.
    if (name.size() > kClassLength) name.resize(kClassLength);
    return name;
}

// The values of the window-information letters C, I and N; any other letter repeats the
// value before it (nothing before the first).
void AppendInformation(FunctionCall& call, platform::WindowId window, TextView letters) {
    // Declared outside the loop so that an unknown letter can repeat it: "CXN" appends the class,
    // the class again and then the title, while "XC" starts with an empty field.
    Text value;
    for (const char32_t letter : letters) {
        switch (UpperAscii(letter)) {
            case U'C':
                value = ClassOf(window);
                break;
            case U'I':
                value = IntegerText(int64_t(window));
                break;
            case U'N':
                value = FromUtf8(platform::WindowTitle(window));
                break;
            default:
                break;
        }
        call.AppendField(value);
    }
}

void WinExists(FunctionCall& call) {
    platform::WindowId window = FindWindowByName(call.NextArgument());
    const Text& child = call.NextArgument();
    // The child search replaces the window found by name. If it yields 0, no reference is returned
    // even though the outer window exists.
    if (window != 0 && !child.empty()) window = platform::FindChildWindow(window, ToUtf8(child));
    if (window != 0) call.result = WindowReference(window);
}

// Appends the position letters' values; the last value appended, or the non-numeric
// marker when there is none. A letter outside "LTWHS" is error 13 and ends the list.
int32_t AppendPosition(FunctionCall& call, platform::WindowId window, TextView letters) {
    // The frame is fetched once, so L, T, W and H in one call describe the same rectangle. Without
    // a frame nothing is appended, not even for S.
    std::optional<platform::ScreenRect> frame = platform::WindowFrame(window);
    int32_t value = kNonNumeric;
    if (!frame) return value;
    for (const char32_t letter : letters) {
        // The case numbers are indexes into kPositionLetters, so reordering that string means
        // reordering the cases. A letter not found gives npos and lands in default: "WQ" appends
        // the width, then fails at Q and returns the width.
        switch (kPositionLetters.find(letter)) {
            case 0:
                value = frame->left;
                break;
            case 1:
                value = frame->top;
                break;
            case 2:
                value = frame->width;
                break;
            case 3:
                value = frame->height;
                break;
            case 4:
                value = platform::WindowShowState(window);
                break;
            default:
                call.Fail(ScriptError::InvalidArgument);
                return value;
        }
        call.AppendField(IntegerText(value));
    }
    return value;
}

void WinPos(FunctionCall& call) {
    const platform::WindowId window = FindWindowByName(call.NextArgument());
    // AppendPosition compares letters exactly, so lower case has to be folded here.
    const Text letters = UpperAsciiCopy(call.NextArgument());
    int32_t value = kNonNumeric;
    if (window != 0 && !letters.empty()) value = AppendPosition(call, window, letters);
    // The status is taken from the last value appended. A missing window, an empty letter list or
    // a missing frame leaves the marker in place, which makes the comparison false.
    call.Engine().SetStatus(value > kNonNumeric);
}

void WinText(FunctionCall& call) {
    const platform::WindowId window = FindWindowByName(call.NextArgument());
    if (window != 0) call.result = FromUtf8(platform::WindowTitle(window));
}

void WinClass(FunctionCall& call) {
    const platform::WindowId window = FindWindowByName(call.NextArgument());
    if (window != 0) call.result = ClassOf(window);
}

void WinActive(FunctionCall& call) {
    const Text letters = call.NextArgumentOr(U"N");
    const platform::WindowId window = platform::ActiveWindow();
    if (window != 0) AppendInformation(call, window, letters);
}

void WinAtPoint(FunctionCall& call) {
    const int32_t x = call.NextIntegerArgument();
    const int32_t y = call.NextIntegerArgument();
    // Both coordinates are read before the check, and the marker in either one ends the call
    // before a window is looked up.
    if (x == kNonNumeric || y == kNonNumeric) {
        call.Fail(ScriptError::InvalidArgument);
        return;
    }
    call.result = WindowReference(platform::WindowAtPoint(x, y));
}

void MousePos(FunctionCall& call) {
    const Text letters = call.NextArgumentOr(U"XY");
    const std::optional<platform::ScreenPoint> point = platform::PointerPosition();
    // Without a pointer position the call ends with no fields and no error.
    if (!point) return;
    // Letters other than X and Y are skipped, unlike in AppendPosition where they are an error;
    // "yx" gives the vertical position first.
    for (const char32_t letter : letters) {
        switch (UpperAscii(letter)) {
            case U'X':
                call.AppendField(IntegerText(point->x));
                break;
            case U'Y':
                call.AppendField(IntegerText(point->y));
                break;
            default:
                break;
        }
    }
}

}  // namespace

// The engine parameter is not needed for binding; WinPos reaches the engine through its call
// instead.
void AttachWindowFunctions(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::WinExists, WinExists);
    evaluator.Attach(FunctionId::WinPos, WinPos);
    evaluator.Attach(FunctionId::WinText, WinText);
    evaluator.Attach(FunctionId::WinClass, WinClass);
    evaluator.Attach(FunctionId::WinActive, WinActive);
    evaluator.Attach(FunctionId::WinAtPoint, WinAtPoint);
    evaluator.Attach(FunctionId::MousePos, MousePos);
}
