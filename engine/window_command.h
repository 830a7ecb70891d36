// SPDX-License-Identifier: MIT
// WINDOW and the window naming it shares with the window functions.
#pragma once

#include "base/text.h"
#include "platform/x11_windows.h"

class ScriptEngine;

// The window a script names: "#" and a class name (either part of WM_CLASS, any case),
// "%" and a window id in decimal by the integer rule (an existing window of any depth),
// otherwise the title of a top-level window (any case). 0 when it names none; an empty
// name names none.
platform::WindowId FindWindowByName(TextView name);

// A window as the window functions give it back: "%" and the id in decimal.
Text WindowReference(platform::WindowId id);

// What ApplyWindowCommand does to a window it finds.
enum class WindowAction { Activate, Maximise, Iconize, Normal, Hide, OnTop, Close };

// Finds the named window and, when it is there, applies the action, waiting (while
// serving messages) until the window manager shows the change or half a second has
// passed. Gives the window, or 0.
platform::WindowId ApplyWindowCommand(ScriptEngine& engine, TextView name, WindowAction action);

// Moves and sizes the named window's frame: a top or left below 0, and a width or height
// of 0 or less, keeps the current value. False when the window is not found.
bool MoveWindowTo(ScriptEngine& engine, TextView name, int32_t top, int32_t left, int32_t width,
                  int32_t height);

// Activates the named window and types keys into whichever window then has the focus:
// the key codes of @KEY, @SHIFT, @CTRL and @ALT, and every other character with the
// shift state the keymap needs. Messages are served for the SKDELAY option before each
// character. False, and nothing typed, when the window is not found.
bool SendKeys(ScriptEngine& engine, TextView name, TextView keys);
