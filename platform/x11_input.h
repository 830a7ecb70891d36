// SPDX-License-Identifier: MIT
// Typing keys and clicking the mouse into other programs' windows on X11, through XTest.
// No X11 type crosses this header.
#pragma once

#include <memory>
#include <optional>

#include "platform/x11_windows.h"

namespace platform {

enum class ModifierKey { Shift, Ctrl, Alt, AltGr };

// Shift states as the keystroke sender counts them: 1 Shift, 6 the layout's third level
// (AltGr, which the design reaches with Ctrl and Alt), 7 both.
inline constexpr int kShiftStateShift = 1;
inline constexpr int kShiftStateAltGr = 6;

// One key of the keyboard and the shift state that makes it type what was asked.
struct KeyStroke {
    int keycode = 0;
    int shiftState = 0;
};

// Sends the key events of one run of keystrokes to whichever window has the keyboard
// focus, in the order asked. The keymap is read once per typer. A character that the
// keymap does not have is typed through a spare keycode (one with no symbols) that is
// remapped for it. A program looks a key up when it handles the event, which may be a
// good while later on a busy desktop, so a remapped keycode keeps its character at least
// 50 ms before it is given another one, and gets its empty mapping back when the program
// ends, a quarter of a second after its last use at the earliest.
class KeyTyper {
  public:
    // pause serves the caller's messages while the typer has to wait.
    explicit KeyTyper(Pause pause);
    ~KeyTyper();
    KeyTyper(const KeyTyper&) = delete;
    KeyTyper& operator=(const KeyTyper&) = delete;

    // False without a display or without the XTest extension: nothing can be typed.
    bool Ready() const;
    // The key of a virtual-key code below 32 (8 Backspace, 9 Tab, 12 Clear, 13 Enter,
    // 16 Shift, 17 Ctrl, 18 Alt, 19 Pause, 20 Caps Lock, 27 Escape, 3 Cancel), of the
    // function keys F1..F12 (228..239) and of the navigation keys (240..249: Home, End,
    // Up, Down, Left, Right, Page Up, Page Down, Insert, Delete); nothing for a code that
    // names no key.
    std::optional<KeyStroke> SpecialKey(int code);
    // The key that types character c with the shift state the keymap needs; for a
    // character the keymap lacks, a spare keycode mapped to it, with shift state 0.
    // Nothing when no keycode is spare.
    std::optional<KeyStroke> CharacterKey(char32_t c);
    void Press(ModifierKey modifier);
    void Release(ModifierKey modifier);
    // The key's down and up events.
    void Stroke(const KeyStroke& key);
    // Releases the modifiers the run left pressed and waits until the server has every
    // event.
    void Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

enum class MouseButton { Left, Right };

// Moves the mouse pointer to the screen pixel (x, y) and waits until the server has it.
void MovePointerTo(int x, int y);
// Presses or releases a mouse button where the pointer is, and waits until the server
// has the event.
void SendMouseButton(MouseButton button, bool down);

}  // namespace platform
