// SPDX-License-Identifier: MIT
// XTest key and mouse events for window automation: the keymap lookup of characters,
// spare keycodes for characters the keymap lacks, modifiers, and the pointer.
#include "platform/x11_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/x11_support.h"

namespace platform {

namespace {

// A remapped keycode keeps its character this long after its last use before it is
// restored or given another character.
constexpr int64_t kSpareHoldNanoseconds = 50'000'000;
// At the end of the program, remapped keycodes are restored this long after their use.
constexpr int64_t kExitHoldNanoseconds = 250'000'000;
// How long a button event may take the server before we go on regardless.
constexpr int kButtonWaitMilliseconds = 1000;

// The Unicode character a keysym types; 0 for keysyms that type none we look for (the
// keys whose symbol lies in a legacy range are found through a spare keycode instead).
char32_t KeysymCharacter(KeySym keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return char32_t(keysym);
    if ((keysym & 0xFF000000) == 0x01000000) return char32_t(keysym & 0x00FFFFFF);
    if (keysym >= 0x20A0 && keysym <= 0x20AC) return char32_t(keysym);  // currency signs
    return 0;
}

// The keysym that names character c.
KeySym CharacterKeysym(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return KeySym(c);
    return KeySym(0x01000000 | c);
}

KeySym SpecialKeysym(int code) {
    switch (code) {
        case 3:
            return XK_Cancel;
        case 8:
            return XK_BackSpace;
        case 9:
            return XK_Tab;
        case 12:
            return XK_Clear;
        case 13:
            return XK_Return;
        case 16:
            return XK_Shift_L;
        case 17:
            return XK_Control_L;
        case 18:
            return XK_Alt_L;
        case 19:
            return XK_Pause;
        case 20:
            return XK_Caps_Lock;
        case 27:
            return XK_Escape;
        default:
            break;
    }
    if (code >= 228 && code <= 239) return XK_F1 + KeySym(code - 228);
    static constexpr KeySym kNavigation[] = {XK_Home,   XK_End,   XK_Up,      XK_Down,
                                             XK_Left,   XK_Right, XK_Page_Up, XK_Page_Down,
                                             XK_Insert, XK_Delete};
    if (code >= 240 && code <= 249) return kNavigation[code - 240];
    return NoSymbol;
}

// The shift state of a position in the core keyboard mapping: group 1's levels 1 and 2
// come first, group 2's next, then group 1's levels 3 and 4.
int ShiftStateOfColumn(int column) {
    switch (column) {
        case 0:
            return 0;
        case 1:
            return kShiftStateShift;
        case 4:
            return kShiftStateAltGr;
        case 5:
            return kShiftStateAltGr | kShiftStateShift;
        default:
            return -1;
    }
}

// The spare keycodes of the process and what they type now. They keep their characters
// from one run of keystrokes to the next, so that a program that is slow to look a key
// up still finds the character there, and get their empty mapping back when the program
// ends, at least kExitHoldNanoseconds after their last use.
struct Spare {
    int keycode;
    KeySym keysym = NoSymbol;
    int64_t lastUse = 0;
};

struct SpareKeycodes {
    ~SpareKeycodes() {
        x11::Connection* c = x11::AutomationConnection();
        if (c == nullptr) return;
        for (Spare& spare : spares) {
            if (spare.keysym == NoSymbol) continue;
            const int64_t left = spare.lastUse + kExitHoldNanoseconds - MonotonicNanoseconds();
            if (left > 0) SleepMilliseconds(int(left / 1'000'000) + 1);
            std::vector<KeySym> empty(size_t(columns), NoSymbol);
            XChangeKeyboardMapping(c->display, spare.keycode, columns, empty.data(), 1);
        }
        XSync(c->display, False);
    }
    std::vector<Spare> spares;
    size_t next = 0;
    int columns = 0;
};

SpareKeycodes& Spares() {
    static SpareKeycodes spares;
    return spares;
}

}  // namespace

struct KeyTyper::State {
    Pause pause;
    x11::Connection* c = nullptr;
    bool ready = false;
    int minKeycode = 0;
    int columns = 0;
    std::vector<KeySym> keymap;  // (keycode - minKeycode) * columns + column
    std::unordered_map<char32_t, KeyStroke> characters;
    std::unordered_map<KeySym, int> keysymKeys;  // unshifted keys by their symbol

    SpareKeycodes& spares = Spares();
    std::vector<int> pressed;  // modifier keycodes held now

    void ReadKeymap() {
        int maxKeycode = 0;
        XDisplayKeycodes(c->display, &minKeycode, &maxKeycode);
        const int count = maxKeycode - minKeycode + 1;
        KeySym* syms = XGetKeyboardMapping(c->display, KeyCode(minKeycode), count, &columns);
        if (syms == nullptr) return;
        keymap.assign(syms, syms + size_t(count) * size_t(columns));
        XFree(syms);
        // Our spare keycodes stay spare; the keymap's other empty keycodes join them.
        std::vector<Spare> known;
        known.swap(spares.spares);
        spares.columns = columns;
        for (int key = 0; key < count; ++key) {
            auto ours = std::find_if(known.begin(), known.end(), [&](const Spare& spare) {
                return spare.keycode == key + minKeycode && spare.keysym != NoSymbol &&
                       keymap[size_t(key * columns)] == spare.keysym;
            });
            if (ours != known.end()) {
                spares.spares.push_back(*ours);
                continue;
            }
            bool empty = true;
            for (int column = 0; column < columns; ++column) {
                const KeySym sym = keymap[size_t(key * columns + column)];
                if (sym == NoSymbol) continue;
                empty = false;
                const int state = ShiftStateOfColumn(column);
                if (state < 0) continue;
                if (state == 0) keysymKeys.emplace(sym, key + minKeycode);
                const char32_t ch = KeysymCharacter(sym);
                if (ch == 0) continue;
                auto found = characters.find(ch);
                // The plainest way to type a character wins: fewer modifiers first.
                if (found == characters.end() || state < found->second.shiftState)
                    characters[ch] = KeyStroke{key + minKeycode, state};
            }
            if (empty) spares.spares.push_back(Spare{key + minKeycode});
        }
        // A third level needs a key that selects it.
        if (KeycodeOf(XK_ISO_Level3_Shift) == 0) {
            for (auto it = characters.begin(); it != characters.end();) {
                if (it->second.shiftState & kShiftStateAltGr)
                    it = characters.erase(it);
                else
                    ++it;
            }
        }
    }

    int KeycodeOf(KeySym keysym) const {
        auto found = keysymKeys.find(keysym);
        if (found != keysymKeys.end()) return found->second;
        return XKeysymToKeycode(c->display, keysym);
    }

    int ModifierKeycode(ModifierKey modifier) const {
        switch (modifier) {
            case ModifierKey::Shift:
                return KeycodeOf(XK_Shift_L);
            case ModifierKey::Ctrl:
                return KeycodeOf(XK_Control_L);
            case ModifierKey::Alt: {
                const int alt = KeycodeOf(XK_Alt_L);
                return alt != 0 ? alt : KeycodeOf(XK_Meta_L);
            }
            case ModifierKey::AltGr:
                return KeycodeOf(XK_ISO_Level3_Shift);
        }
        return 0;
    }

    void Wait(int64_t untilNanoseconds) {
        XFlush(c->display);
        for (;;) {
            const int64_t left = untilNanoseconds - MonotonicNanoseconds();
            if (left <= 0) return;
            const int ms = int(left / 1'000'000) + 1;
            if (pause)
                pause(ms);
            else
                SleepMilliseconds(ms);
        }
    }

    void MapSpare(Spare& spare, KeySym keysym) {
        std::vector<KeySym> syms(size_t(columns), keysym);
        XChangeKeyboardMapping(c->display, spare.keycode, columns, syms.data(), 1);
        spare.keysym = keysym;
    }

    // A spare keycode that types keysym: one that already does, or the one used longest
    // ago, once its last character has had its 50 ms.
    std::optional<KeyStroke> SpareFor(KeySym keysym) {
        std::vector<Spare>& list = spares.spares;
        if (list.empty()) return std::nullopt;
        for (Spare& spare : list)
            if (spare.keysym == keysym) return Use(spare);
        if (spares.next >= list.size()) spares.next = 0;
        Spare& spare = list[spares.next];
        spares.next = (spares.next + 1) % list.size();
        if (spare.keysym != NoSymbol) Wait(spare.lastUse + kSpareHoldNanoseconds);
        MapSpare(spare, keysym);
        return Use(spare);
    }

    KeyStroke Use(Spare& spare) {
        spare.lastUse = MonotonicNanoseconds();
        return KeyStroke{spare.keycode, 0};
    }

    void Key(int keycode, bool down) {
        if (keycode == 0) return;
        XTestFakeKeyEvent(c->display, unsigned(keycode), down ? True : False, CurrentTime);
        XFlush(c->display);
    }
};

KeyTyper::KeyTyper(Pause pause) : state_(std::make_unique<State>()) {
    state_->pause = std::move(pause);
    state_->c = x11::AutomationConnection();
    if (state_->c == nullptr) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(state_->c->display, &event, &error, &major, &minor)) return;
    state_->ReadKeymap();
    state_->ready = !state_->keymap.empty();
}

KeyTyper::~KeyTyper() {
    Finish();
}

bool KeyTyper::Ready() const {
    return state_->ready;
}

std::optional<KeyStroke> KeyTyper::SpecialKey(int code) {
    if (!state_->ready) return std::nullopt;
    const KeySym keysym = SpecialKeysym(code);
    if (keysym == NoSymbol) return std::nullopt;
    if (const int keycode = state_->KeycodeOf(keysym)) return KeyStroke{keycode, 0};
    return state_->SpareFor(keysym);
}

std::optional<KeyStroke> KeyTyper::CharacterKey(char32_t c) {
    if (!state_->ready) return std::nullopt;
    auto found = state_->characters.find(c);
    if (found != state_->characters.end()) return found->second;
    return state_->SpareFor(CharacterKeysym(c));
}

void KeyTyper::Press(ModifierKey modifier) {
    if (!state_->ready) return;
    const int keycode = state_->ModifierKeycode(modifier);
    state_->Key(keycode, true);
    if (keycode != 0) state_->pressed.push_back(keycode);
}

void KeyTyper::Release(ModifierKey modifier) {
    if (!state_->ready) return;
    const int keycode = state_->ModifierKeycode(modifier);
    state_->Key(keycode, false);
    auto it = std::find(state_->pressed.begin(), state_->pressed.end(), keycode);
    if (it != state_->pressed.end()) state_->pressed.erase(it);
}

void KeyTyper::Stroke(const KeyStroke& key) {
    if (!state_->ready) return;
    state_->Key(key.keycode, true);
    state_->Key(key.keycode, false);
}

void KeyTyper::Finish() {
    State& s = *state_;
    if (!s.ready) return;
    while (!s.pressed.empty()) {
        s.Key(s.pressed.back(), false);
        s.pressed.pop_back();
    }
    XSync(s.c->display, False);
}

void MovePointerTo(int x, int y) {
    x11::Connection* c = x11::AutomationConnection();
    if (c == nullptr) return;
    XTestFakeMotionEvent(c->display, DefaultScreen(c->display), x, y, CurrentTime);
    XSync(c->display, False);
}

void SendMouseButton(MouseButton button, bool down) {
    x11::Connection* c = x11::AutomationConnection();
    if (c == nullptr) return;
    XTestFakeButtonEvent(c->display, button == MouseButton::Left ? 1 : 3, down ? True : False,
                         CurrentTime);
    XSync(c->display, False);
    // While a window manager holds the pointer (its click-to-focus grab), the server
    // queues button events but still moves the pointer at once, so a motion sent too early
    // would carry the click along: wait until the button's state shows the event handled.
    const unsigned int mask = button == MouseButton::Left ? Button1Mask : Button3Mask;
    const int64_t deadline = MonotonicMilliseconds() + kButtonWaitMilliseconds;
    for (;;) {
        Window rootReturn, child;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int state = 0;
        if (XQueryPointer(c->display, c->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY,
                          &state) == 0 ||
            ((state & mask) != 0) == down || MonotonicMilliseconds() >= deadline)
            return;
        SleepMilliseconds(1);
    }
}

}  // namespace platform
