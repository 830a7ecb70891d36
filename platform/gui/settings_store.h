// SPDX-License-Identifier: MIT
// SettingsStore: the environment's settings, window placements and fonts in the registry.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/settings_keys.h"
#include "platform/registry_store.h"

class QWidget;

// A font as the settings keep it: the values "Name", "Size" (points), "Style" (1 bold,
// 2 italic, 4 underline, 8 strikeout) in the QFont, and "Color" (a Windows RGB value,
// 0x00BBGGRR) as a colour of its own, since a QFont has none.
struct StoredFont {
    QFont font;
    QColor color;
};

// A window placement as the settings keep it: "State" (0 normal, 1 minimised,
// 2 maximised), "Top" and "Left" of the window frame, and "Width" and "Height" of the
// window for resizable windows.
struct FormPos {
    int state = 0;
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

// Every setting of the environment, one registry key per section below CURUSER
// "Software\Tarnwell\Grovane\2.0\"; a section such as "Tools\Tool1" is a deeper key.
// Nothing is cached: each operation reads or writes the registry, so two processes see
// each other's changes at once. Registry failures are silent: a reader gets its default,
// a writer does nothing.
//
// The settings are declared in settings_keys.h; callers read and write them through the
// typed operations below, and whoever shows a setting follows it through the change
// signals, which every write of a number, a string or a font through this object emits
// (after the write, whether or not the registry took it, so what is shown is what the
// user chose).
class SettingsStore : public QObject {
    Q_OBJECT

  public:
    // The key below CURUSER that holds every section.
    static constexpr std::string_view kBaseKey = "Software\\Tarnwell\\Grovane\\2.0\\";

    explicit SettingsStore(platform::RegistryStore& registry = platform::RegistryStore::Shared());

    // Another program holding the registry locked never freezes the program: all the
    // waiting for its lock together, from the store's creation on, is bounded by
    // kPatience. When that is spent, readers get their defaults and writes are dropped
    // without waiting, and the store says so once, on stderr and through Locked (the
    // environment shows it in its status bar). When the lock is released the store works
    // again, with a fresh bound for the next lock. BeginExit gives the writes at exit a
    // fresh bound of their own.
    static constexpr std::chrono::milliseconds kPatience{2000};
    void BeginExit();
    // The message of the lock in force, or empty.
    QString LockedMessage() const { return lockedMessage_; }

    // The declared settings. A font reads as none when its section holds no "Color"
    // value; a placement is stored when its section holds a "Top" value.
    int32_t Read(const IntSetting& setting) const;
    bool IsOn(const IntSetting& setting) const { return Read(setting) != 0; }
    std::string Read(const StringSetting& setting) const;
    std::optional<StoredFont> Read(const FontSetting& setting) const;
    bool HasPlacement(const PlacementSetting& setting) const;
    void Write(const IntSetting& setting, int32_t value);
    void Write(const StringSetting& setting, std::string_view text);
    void Write(const FontSetting& setting, const StoredFont& font);
    bool ReadFormPos(const PlacementSetting& setting, QWidget& window) const {
        return ReadFormPos(setting.section, window, setting.withSize);
    }
    void WriteFormPos(const PlacementSetting& setting, const QWidget& window) {
        WriteFormPos(setting.section, window, setting.withSize);
    }

    // Calls apply with the value whenever the setting is written through this object,
    // for as long as context lives.
    template <typename Apply>
    void Follow(const IntSetting& setting, QObject* context, Apply apply) {
        connect(this, &SettingsStore::NumberChanged, context,
                [setting, apply](const QString& section, const QString& name, int32_t value) {
                    if (Names(setting, section, name)) apply(value);
                });
    }
    template <typename Apply>
    void Follow(const FontSetting& setting, QObject* context, Apply apply) {
        connect(this, &SettingsStore::FontChanged, context,
                [setting, apply](const QString& section, const StoredFont& font) {
                    if (Names(setting, section)) apply(font);
                });
    }

    // A string value's text up to its first zero byte, or the decimal text of a 32-bit
    // number value; the default for a missing value and for any other type. Long values
    // come back whole.
    std::string ReadString(std::string_view section, std::string_view name,
                           std::string_view defaultText) const;

    // Stores the text as a string value (the text and a terminating zero byte).
    void WriteString(std::string_view section, std::string_view name, std::string_view text);

    // A 32-bit number value, or the default for a missing value and for any other type.
    int32_t ReadInt(std::string_view section, std::string_view name, int32_t defaultValue) const;

    // Stores a 32-bit number value.
    void WriteInt(std::string_view section, std::string_view name, int32_t value);

    // The font of a section: "Name" (default "MS Sans Serif", at most 255 characters),
    // "Size" (default 10 points; a size that is not positive keeps Qt's default), "Color"
    // (default 0, black) and "Style" (default 0). Callers that have a default font of their
    // own read a FontSetting instead, which gives none for a section without a font.
    StoredFont ReadFont(std::string_view section) const;

    // Stores "Name", "Size" (points; a pixel-sized font is converted at 96 dots per
    // inch), "Color" and "Style", in this order.
    void WriteFont(std::string_view section, const StoredFont& font);

    // Applies a stored placement to a window and says whether one was applied:
    //  - no placement when "Top" (default 9999) is at or below the screen's bottom edge;
    //  - "State" (taken as one byte) 2 maximises the window and leaves its position and
    //    size alone; 1 (minimised) leaves the window's state as it is, since a window that
    //    opens minimised is easily lost; any other value makes it normal;
    //  - otherwise "Top" is applied, "Left" when it is left of the screen's right edge
    //    (negative values included) and, with size, "Width" and "Height" each when it is
    //    greater than 100.
    // The screen is the virtual desktop of the primary screen's group, so a window closed
    // on a second monitor comes back there.
    bool ReadFormPos(std::string_view section, QWidget& window, bool withSize) const;

    // Stores "State"; for a normal window also "Top" and "Left" and, with size, "Width"
    // and "Height". A minimised or maximised window keeps the last normal placement.
    void WriteFormPos(std::string_view section, const QWidget& window, bool withSize);

    // The placement rules of the two operations above on a FormPos instead of a window.
    // placement holds the window's current (designed) placement and gets the stored parts
    // that apply; the screen's right and bottom edges are screen.width() and
    // screen.height().
    bool ReadFormPos(std::string_view section, FormPos& placement, bool withSize,
                     QSize screen) const;
    void WriteFormPos(std::string_view section, const FormPos& placement, bool withSize);

  signals:
    // A number, a string or a font was written through this object.
    void NumberChanged(const QString& section, const QString& name, int32_t value);
    void StringChanged(const QString& section, const QString& name, const QString& text);
    void FontChanged(const QString& section, const StoredFont& font);
    // The registry is locked and the settings are not kept: message says so, for the user.
    void Locked(const QString& message);

  private:
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::milliseconds;
    static constexpr Ms kWaitThatCounts{20};

    std::optional<platform::RegistryValue> Fetch(std::string_view section,
                                                 std::string_view name) const;
    bool Store(std::string_view section, std::string_view name, uint32_t type,
               std::string_view data);
    void Account(Clock::time_point start, bool succeeded, bool write) const;
    static bool Names(const IntSetting& setting, const QString& section, const QString& name);
    static bool Names(const FontSetting& setting, const QString& section);

    std::string KeyOf(std::string_view section) const;

    platform::RegistryStore& registry_;
    mutable Ms patience_ = kPatience;
    mutable QString lockedMessage_;
};

// Conversions between Windows RGB values (0x00BBGGRR) and colours. A system colour value
// (high byte 0x80) has no meaning here and reads as the RGB value of its low bytes.
QColor ColorFromWindowsRgb(int32_t value);
int32_t WindowsRgbFromColor(const QColor& color);
