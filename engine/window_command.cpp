// SPDX-License-Identifier: MIT
// WINDOW: acting on other programs' windows, typing keys into them and clicking them.
#include "engine/window_command.h"

#include <string_view>

#include "engine/engine_library.h"
#include "engine/script_engine.h"
#include "platform/x11_input.h"

namespace {

// Runs the WINDOW command by reading a sub-command and a window name, then dispatching on where
// the sub-command sits in this packed string. Handlers resolve the name through FindWindowByName,
// most of them by way of ApplyWindowCommand, and act through the platform layer. Waits go through
// the engine's message pump, so messages are served between steps. Words overlap in the string to
// share letters: ONTOP starts at 36 inside POSITION, SEND at 44 inside CLOSE, and CLICK at 60
// inside RCLICK. Any change to the string shifts the case numbers in Window.
constexpr std::string_view kWindowSubcommands =
    "ACTIVATEMAXIMIZEICONIZENORMALPOSITIONTOPCLOSENDHIDESETTEXTRCLICK";

// The pauses of a click: after moving the pointer, between the button's press and its
// release, and after the release, so that the next motion does not move the click.
constexpr int kAfterMoveMilliseconds = 80;
constexpr int kButtonHeldMilliseconds = 40;
constexpr int kAfterClickMilliseconds = 10;

// The returned pause holds a reference to the engine, so it must not be used after the engine is
// gone.
platform::Pause PauseOf(ScriptEngine& engine) {
    return [&engine](int ms) { engine.PumpMessagesFor(ms); };
}

void Apply(platform::WindowId window, WindowAction action, const platform::Pause& pause) {
    switch (action) {
        case WindowAction::Activate:
            platform::ActivateWindow(window, pause);
            break;
        case WindowAction::Maximise:
            platform::MaximiseWindow(window, pause);
            break;
        case WindowAction::Iconize:
            platform::IconifyWindow(window, pause);
            break;
        case WindowAction::Normal:
            platform::RestoreWindow(window, pause);
            break;
        case WindowAction::Hide:
            platform::HideWindow(window, pause);
            break;
        case WindowAction::OnTop:
            platform::SetWindowOnTop(window, pause);
            break;
        case WindowAction::Close:
            platform::CloseWindow(window, pause);
            break;
    }
}

// --- Keys ---

constexpr char32_t kShiftDown = 250;
constexpr char32_t kAltUp = 255;
constexpr char32_t kFirstKeyCode = 228;  // F1; the key codes run to 249 (Delete)
constexpr char32_t kLastKeyCode = 249;

// Each modifier has a pair of codes, down then up: 250 and 251 are Shift, 252 and 253 Ctrl, 254
// and 255 Alt. The caller has already checked that the code lies in this range.
platform::ModifierKey ModifierOfCode(char32_t code) {
    if (code <= 251) return platform::ModifierKey::Shift;
    if (code <= 253) return platform::ModifierKey::Ctrl;
    return platform::ModifierKey::Alt;
}

// One character that is no modifier code: the key and its shift state, then, unless a
// modifier code is holding one already, the modifiers that state needs around the key.
// The design reaches AltGr with Ctrl and Alt; on X11 the layout's third-level key is
// AltGr itself, and Ctrl held with it would turn the character into a shortcut.
void TypeCharacter(platform::KeyTyper& typer, char32_t c, bool modifierHeld) {
    // Control characters below 32 and the codes 228 to 249 are looked up as special keys;
    // everything else goes through the layout as a character. When the lookup gives no key, the
    // character is skipped and typing goes on.
    std::optional<platform::KeyStroke> key = c < 32 || (c >= kFirstKeyCode && c <= kLastKeyCode)
                                                 ? typer.SpecialKey(int(c))
                                                 : typer.CharacterKey(c);
    if (!key) return;
    // With a modifier code in force the stroke goes out bare, so that Ctrl held around "A" does
    // not turn into Ctrl+Shift+A.
    const int state = modifierHeld ? 0 : key->shiftState;
    // The AltGr constant is compared as a whole mask: a state with only part of its bits is not
    // AltGr. With AltGr set, Shift is added only if its own bit is set too.
    const bool altGr = (state & platform::kShiftStateAltGr) == platform::kShiftStateAltGr;
    const bool shift = state != 0 && (!altGr || (state & platform::kShiftStateShift) != 0);
    if (altGr) typer.Press(platform::ModifierKey::AltGr);
    if (shift) typer.Press(platform::ModifierKey::Shift);
    typer.Stroke(*key);
    if (shift) typer.Release(platform::ModifierKey::Shift);
    if (altGr) typer.Release(platform::ModifierKey::AltGr);
}

// --- The sub-commands ---

void SetFound(ScriptEngine& engine, bool found) {
    engine.SetStatus(found);
}

// The four geometry values are passed on as top, left, width and height, in that order. A failed
// read leaves the window and the status untouched.
void Position(ScriptEngine& engine, TextView name) {
    engine.ReadGeometry();
    if (engine.Failed()) return;
    const auto& g = engine.Geometry();
    SetFound(engine, MoveWindowTo(engine, name, g[0], g[1], g[2], g[3]));
}

void Send(ScriptEngine& engine, TextView name) {
    const Text keys = engine.RequiredParameter();
    if (engine.Failed()) return;
    SetFound(engine, SendKeys(engine, name, keys));
}

// Sets no status, so a script cannot tell from it whether the window was found. The new title may
// be empty, as the parameter is not a required one.
void SetText(ScriptEngine& engine, TextView name) {
    const Text text = engine.NextParameter();
    if (engine.Failed()) return;
    if (platform::WindowId window = FindWindowByName(name))
        platform::SetWindowTitle(window, ToUtf8(text));
}

// x and y count from the top left corner of the window's frame: with a frame at left 100, top 50,
// the point 10,20 is clicked at 110,70. Like SetText, it reports no status.
void Click(ScriptEngine& engine, TextView name, platform::MouseButton button) {
    const int32_t x = ToInteger(engine.RequiredParameter());
    const int32_t y = ToInteger(engine.RequiredParameter());
    if (engine.Failed()) return;
    const platform::WindowId window = ApplyWindowCommand(engine, name, WindowAction::Activate);
    if (window == 0) return;
    // The frame is read only after activation, because activating may restore or move the window
    // and an earlier position would be stale.
    std::optional<platform::ScreenRect> frame = platform::WindowFrame(window);
    if (!frame) return;
    platform::MovePointerTo(frame->left + x, frame->top + y);
    engine.PumpMessagesFor(kAfterMoveMilliseconds);
    // Nothing returns between press and release, so the button is not left held down.
    platform::SendMouseButton(button, true);
    engine.PumpMessagesFor(kButtonHeldMilliseconds);
    platform::SendMouseButton(button, false);
    engine.PumpMessagesFor(kAfterClickMilliseconds);
}

void ApplyAndReport(ScriptEngine& engine, TextView name, WindowAction action) {
    SetFound(engine, ApplyWindowCommand(engine, name, action) != 0);
}

void Window(ScriptEngine& engine) {
    const Text subcommand = engine.RequiredParameter();
    const Text name = engine.RequiredParameter();
    if (engine.Failed()) return;
    // The position is 1-based, and each case is the offset at which its word begins in
    // kWindowSubcommands.
    switch (engine.SubcommandPosition(subcommand, kWindowSubcommands)) {
        case 1:
            ApplyAndReport(engine, name, WindowAction::Activate);
            break;
        case 9:
            ApplyAndReport(engine, name, WindowAction::Maximise);
            break;
        case 17:
            ApplyAndReport(engine, name, WindowAction::Iconize);
            break;
        case 24:
            ApplyAndReport(engine, name, WindowAction::Normal);
            break;
        case 30:
            Position(engine, name);
            break;
        case 36:
            ApplyAndReport(engine, name, WindowAction::OnTop);
            break;
        case 41:
            ApplyAndReport(engine, name, WindowAction::Close);
            break;
        case 44:
            Send(engine, name);
            break;
        case 48:
            ApplyAndReport(engine, name, WindowAction::Hide);
            break;
        case 52:
            SetText(engine, name);
            break;
        case 59:
            Click(engine, name, platform::MouseButton::Right);
            break;
        case 60:
            Click(engine, name, platform::MouseButton::Left);
            break;
        default:
            // The lookup may already have recorded an error of its own, which must not be replaced
            // by this one.
            if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
            break;
    }
}

}  // namespace

platform::WindowId FindWindowByName(TextView name) {
    if (name.empty()) return 0;
    if (name[0] == U'#') return platform::FindWindowByClass(ToUtf8(name.substr(1)));
    if (name[0] == U'%') {
        const int32_t number = ToInteger(name.substr(1));
        if (number <= 0) return 0;  // the non-numeric marker is negative too
        const auto window = platform::WindowId(uint32_t(number));
        return platform::WindowExists(window) ? window : 0;
    }
    return platform::FindWindowByTitle(ToUtf8(name));
}

Text WindowReference(platform::WindowId id) {
    Text reference = U"%";
    AppendInteger(reference, int64_t(id));
    return reference;
}

platform::WindowId ApplyWindowCommand(ScriptEngine& engine, TextView name, WindowAction action) {
    const platform::WindowId window = FindWindowByName(name);
    // The window is returned whether or not the action took effect: a nonzero result means found,
    // not changed.
    if (window != 0) Apply(window, action, PauseOf(engine));
    return window;
}

bool MoveWindowTo(ScriptEngine& engine, TextView name, int32_t top, int32_t left, int32_t width,
                  int32_t height) {
    const platform::WindowId window = FindWindowByName(name);
    if (window == 0) return false;
    std::optional<platform::ScreenRect> rect = platform::WindowFrame(window);
    if (!rect) return false;
    // Starting from the current frame lets each value be replaced on its own: 0, -1, 300, 0 moves
    // the window to the top edge, makes it 300 wide and keeps left and height.
    if (width > 0) rect->width = width;
    if (height > 0) rect->height = height;
    if (top >= 0) rect->top = top;
    if (left >= 0) rect->left = left;
    platform::MoveWindowFrame(window, *rect, PauseOf(engine));
    return true;
}

bool SendKeys(ScriptEngine& engine, TextView name, TextView keys) {
    if (ApplyWindowCommand(engine, name, WindowAction::Activate) == 0) return false;
    platform::KeyTyper typer(PauseOf(engine));
    bool modifierHeld = false;
    for (const char32_t c : keys) {
        // The delay comes before modifier codes as well as ordinary characters.
        engine.PumpMessagesFor(engine.Options().keyDelay);
        if (c >= kShiftDown && c <= kAltUp) {
            // Even offsets from 250 are presses and odd ones releases: 252 gives 2, Ctrl down, and
            // 253 gives 3, Ctrl up.
            const bool down = (c - kShiftDown) % 2 == 0;
            if (down)
                typer.Press(ModifierOfCode(c));
            else
                typer.Release(ModifierOfCode(c));
            modifierHeld = down;
            continue;
        }
        TypeCharacter(typer, c, modifierHeld);
    }
    typer.Finish();
    return true;
}

void AttachWindowCommand(ScriptEngine& engine) {
    engine.AttachCommand(Command::Window, Window);
}
