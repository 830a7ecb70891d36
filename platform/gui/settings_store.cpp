// SPDX-License-Identifier: MIT
// SettingsStore: typed reads and writes of the environment's registry settings.
#include "platform/gui/settings_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <errno.h>

#include <algorithm>
#include <cstdio>

using platform::RegistryRoot;
using platform::RegistryValue;

namespace {

// Lays a number out lowest byte first, whatever the machine's byte order: 10 becomes 0A 00 00 00.
// The shifts work on unsigned bits, so -1 becomes four FF bytes.
std::string NumberBytes(int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((bits >> (8 * i)) & 0xFF);
    return bytes;
}

// The reverse of NumberBytes. Both the type and the length of exactly four bytes must match, so a
// value of another shape counts as no number instead of being read in part.
std::optional<int32_t> NumberOf(const RegistryValue& value) {
    if (value.type != platform::kRegNumber || value.data.size() != 4) return std::nullopt;
    uint32_t bits = 0;
    // Starts at the highest byte and shifts it up; the unsigned char cast keeps a byte such as
    // 0xFF from being sign-extended over the others.
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(value.data[i]);
    return static_cast<int32_t>(bits);
}

// The first count code points of UTF-8 text.
std::string FirstCharacters(std::string text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. For "aéb" (61 C3 A9
        // 62) and a count of 2, the third character starts at index 3, so the cut leaves 61 C3 A9
        // and never splits a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen++ == count) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// "Top" when a section holds no placement: below any screen, so nothing is applied.
constexpr int32_t kTopWhenAbsent = 9999;

// The bit set of "Style".
constexpr int kBold = 1;
constexpr int kItalic = 2;
constexpr int kUnderline = 4;
constexpr int kStrikeOut = 8;

}  // namespace

SettingsStore::SettingsStore(platform::RegistryStore& registry) : registry_(registry) {}

// Only the waiting time is renewed. The message of a lock already reported stays, so the same lock
// is not reported a second time during exit.
void SettingsStore::BeginExit() {
    patience_ = kPatience;
}

// Every read goes through here, and every write through Store. The registry gets a deadline of now
// plus the patience left, which is already due when none is left, and Account then charges the
// time used.
std::optional<RegistryValue> SettingsStore::Fetch(std::string_view section,
                                                  std::string_view name) const {
    const Clock::time_point start = Clock::now();
    std::optional<RegistryValue> value =
        registry_.ReadValue(RegistryRoot::CurUser, KeyOf(section), name, start + patience_);
    Account(start, value.has_value(), false);
    return value;
}

bool SettingsStore::Store(std::string_view section, std::string_view name, uint32_t type,
                          std::string_view data) {
    const Clock::time_point start = Clock::now();
    const bool stored = registry_.WriteValue(RegistryRoot::CurUser, KeyOf(section), name, type,
                                             data, start + patience_);
    Account(start, stored, true);
    return stored;
}

// Keeps the shared waiting budget. With 2000 ms left, a call that took 300 ms leaves 1700, while
// one of 5 ms leaves it untouched. It is const because reads spend the budget too, hence the
// mutable members.
void SettingsStore::Account(Clock::time_point start, bool succeeded, bool write) const {
    const auto now = Clock::now();
    const Ms waited = std::chrono::duration_cast<Ms>(now - start);
    // The budget the call started with; the tests below need this value, since patience_ may
    // shrink on the next lines.
    const Ms before = patience_;
    // Only waiting counts: an answer in a few milliseconds is no lock.
    if (waited >= kWaitThatCounts) patience_ = std::max(before - waited, Ms(0));
    if (succeeded) {
        // Readers go on while another program holds a write transaction; only a write
        // shows that the lock has gone.
        if (before.count() == 0 && write) {
            // The next lock gets a bound and a message of its own.
            patience_ = kPatience;
            lockedMessage_.clear();
        }
        return;
    }
    // A failure within the bound is no lock (a missing value, a damaged file); one that
    // used the whole bound is.
    if (before.count() == 0 || now < start + before) return;
    // Needed when the budget was under 20 ms: a wait of 15 ms out of 15 is too short to be charged
    // above, yet it used up the whole bound.
    patience_ = Ms(0);
    // A message still set means this lock was already announced; it is cleared only by a write
    // that succeeds with no patience left.
    if (!lockedMessage_.isEmpty()) return;
    lockedMessage_ = QStringLiteral(
                         "The settings are locked by another program (%1): defaults are used "
                         "and changed settings are not saved")
                         .arg(QString::fromStdString(registry_.Path()));
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                 lockedMessage_.toLocal8Bit().constData());
    // The signal is not const, but reads are, so the cast is needed to emit from here. Patience
    // and message are set first, so a slot that reads settings does not wait again and finds
    // LockedMessage filled.
    emit const_cast<SettingsStore*>(this)->Locked(lockedMessage_);
}

std::string SettingsStore::KeyOf(std::string_view section) const {
    return std::string(kBaseKey) + std::string(section);
}

// A missing value and one that could not be read in time look the same here: both give the
// default.
std::string SettingsStore::ReadString(std::string_view section, std::string_view name,
                                      std::string_view defaultText) const {
    std::optional<RegistryValue> value = Fetch(section, name);
    if (!value) return std::string(defaultText);
    if (value->type == platform::kRegString) {
        std::string text = std::move(value->data);
        // Drops the terminating zero that WriteString adds, and whatever follows the first zero.
        if (size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
        return text;
    }
    if (std::optional<int32_t> number = NumberOf(*value)) return std::to_string(*number);
    return std::string(defaultText);
}

// The result of Store is not looked at: followers hear of the new text even when the write was
// dropped. The signal carries the text without the added zero.
void SettingsStore::WriteString(std::string_view section, std::string_view name,
                                std::string_view text) {
    std::string data(text);
    data.push_back('\0');
    Store(section, name, platform::kRegString, data);
    emit StringChanged(QString::fromUtf8(section.data(), qsizetype(section.size())),
                       QString::fromUtf8(name.data(), qsizetype(name.size())),
                       QString::fromUtf8(text.data(), qsizetype(text.size())));
}

int32_t SettingsStore::ReadInt(std::string_view section, std::string_view name,
                               int32_t defaultValue) const {
    std::optional<RegistryValue> value = Fetch(section, name);
    if (!value) return defaultValue;
    return NumberOf(*value).value_or(defaultValue);
}

void SettingsStore::WriteInt(std::string_view section, std::string_view name, int32_t value) {
    Store(section, name, platform::kRegNumber, NumberBytes(value));
    emit NumberChanged(QString::fromUtf8(section.data(), qsizetype(section.size())),
                       QString::fromUtf8(name.data(), qsizetype(name.size())), value);
}

// Each part is fetched on its own and falls back to its own default, so a section with only some
// of the values still gives a usable font.
StoredFont SettingsStore::ReadFont(std::string_view section) const {
    StoredFont stored;
    stored.font.setFamily(
        QString::fromStdString(FirstCharacters(ReadString(section, "Name", "MS Sans Serif"), 255)));
    // QFont accepts only positive point sizes, so 0 or a negative number is not passed on.
    if (int32_t size = ReadInt(section, "Size", 10); size > 0) stored.font.setPointSize(size);
    stored.color = ColorFromWindowsRgb(ReadInt(section, "Color", 0));
    int32_t style = ReadInt(section, "Style", 0);
    stored.font.setBold((style & kBold) != 0);
    stored.font.setItalic((style & kItalic) != 0);
    stored.font.setUnderline((style & kUnderline) != 0);
    stored.font.setStrikeOut((style & kStrikeOut) != 0);
    return stored;
}

void SettingsStore::WriteFont(std::string_view section, const StoredFont& stored) {
    const QFont& font = stored.font;
    int points = font.pointSize();
    // A font set in pixels reports a point size of -1. Adding 48, half of 96, rounds to the
    // nearest point: 13 pixels give (936 + 48) / 96 = 10, where plain division would give 9.
    if (points <= 0 && font.pixelSize() > 0) points = (font.pixelSize() * 72 + 48) / 96;
    // The styles add up as bits: bold and underlined is 1 + 4 = 5.
    int style = (font.bold() ? kBold : 0) | (font.italic() ? kItalic : 0) |
                (font.underline() ? kUnderline : 0) | (font.strikeOut() ? kStrikeOut : 0);
    WriteString(section, "Name", font.family().toStdString());
    WriteInt(section, "Size", points);
    WriteInt(section, "Color", WindowsRgbFromColor(stored.color));
    WriteInt(section, "Style", style);
    // Comes after the four single writes, which emit their own signals, so a follower of the whole
    // font is called once, when all parts have been written.
    emit FontChanged(QString::fromUtf8(section.data(), qsizetype(section.size())), stored);
}

int32_t SettingsStore::Read(const IntSetting& setting) const {
    return ReadInt(setting.section, setting.name, setting.defaultValue);
}

std::string SettingsStore::Read(const StringSetting& setting) const {
    return ReadString(setting.section, setting.name, setting.defaultText);
}

// "Color" acts as the marker because a section can be shared: "Sourcewin" also holds a placement
// and the tab interval. A "Color" that is not a number counts as no font.
std::optional<StoredFont> SettingsStore::Read(const FontSetting& setting) const {
    std::optional<RegistryValue> color = Fetch(setting.section, "Color");
    if (!color || !NumberOf(*color)) return std::nullopt;
    return ReadFont(setting.section);
}

// Checks only that "Top" is a number, not that it lies on the screen, so ReadFormPos can still
// decline a placement reported here.
bool SettingsStore::HasPlacement(const PlacementSetting& setting) const {
    std::optional<RegistryValue> top = Fetch(setting.section, "Top");
    return top && NumberOf(*top);
}

void SettingsStore::Write(const IntSetting& setting, int32_t value) {
    WriteInt(setting.section, setting.name, value);
}

void SettingsStore::Write(const StringSetting& setting, std::string_view text) {
    WriteString(setting.section, setting.name, text);
}

void SettingsStore::Write(const FontSetting& setting, const StoredFont& font) {
    WriteFont(setting.section, font);
}

// Ignores case, as registry key and value names do, so a write under another spelling still
// reaches the followers.
bool SettingsStore::Names(const IntSetting& setting, const QString& section, const QString& name) {
    return section.compare(QString::fromStdString(setting.section), Qt::CaseInsensitive) == 0 &&
           name.compare(QString::fromStdString(setting.name), Qt::CaseInsensitive) == 0;
}

bool SettingsStore::Names(const FontSetting& setting, const QString& section) {
    return section.compare(QString::fromStdString(setting.section), Qt::CaseInsensitive) == 0;
}

// Changes only the fields that have a usable stored value, so placement must come in filled. After
// false nothing in it has changed.
bool SettingsStore::ReadFormPos(std::string_view section, FormPos& placement, bool withSize,
                                QSize screen) const {
    int32_t top = ReadInt(section, "Top", kTopWhenAbsent);
    // Tested before "State", so a section without "Top" does not even maximise: the default 9999
    // is past a 1080-pixel screen. Negative values pass.
    if (top >= screen.height()) return false;
    int state = ReadInt(section, "State", 0) & 0xFF;
    // A stored 1 leaves the caller's state in place but goes on to apply the position; values such
    // as 3 count as normal.
    if (state != 1) placement.state = state == 2 ? 2 : 0;
    if (state == 2) return true;
    placement.top = top;
    if (int32_t left = ReadInt(section, "Left", 0); left < screen.width()) placement.left = left;
    if (withSize) {
        // A width of 100 or less, or a missing one, keeps the current width; the height is judged
        // separately.
        if (int32_t width = ReadInt(section, "Width", 0); width > 100) placement.width = width;
        if (int32_t height = ReadInt(section, "Height", 0); height > 100) placement.height = height;
    }
    return true;
}

void SettingsStore::WriteFormPos(std::string_view section, const FormPos& placement,
                                 bool withSize) {
    WriteInt(section, "State", placement.state);
    // Stopping here is what preserves the last normal position: a maximised window's coordinates
    // would otherwise overwrite it.
    if (placement.state != 0) return;
    WriteInt(section, "Top", placement.top);
    WriteInt(section, "Left", placement.left);
    if (!withSize) return;
    WriteInt(section, "Width", placement.width);
    WriteInt(section, "Height", placement.height);
}

namespace {

// Minimised is tested first, since a window can be minimised and maximised at once. x and y
// include the frame, width and height do not, which matches what move and resize expect on the way
// back.
FormPos PlacementOf(const QWidget& window) {
    Qt::WindowStates states = window.windowState();
    FormPos placement;
    placement.state = (states & Qt::WindowMinimized)                            ? 1
                      : (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 2
                                                                                : 0;
    placement.top = window.y();
    placement.left = window.x();
    placement.width = window.width();
    placement.height = window.height();
    return placement;
}

// The right and bottom edges of the desktop, as a size from the origin.
QSize ScreenExtent(const QWidget& window) {
    QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return QSize(0, 0);
    QRect desktop = screen->virtualGeometry();
    // QRect's right and bottom are the last pixels inside: two 1920-pixel screens side by side end
    // at 3839, which gives 3840.
    return QSize(desktop.right() + 1, desktop.bottom() + 1);
}

// Puts the corner of a window's frame at corner, as WriteFormPos stores it. A window
// that exists on the screen but has not been framed by the window manager yet (it is
// being shown, or was created hidden) would get its client area there instead, as Qt
// knows no frame to subtract: that made a window creep up by its title bar at each
// start. Its native window is told that the position includes the frame.
void MoveFrame(QWidget& window, QPoint corner) {
    window.move(corner);
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created)) return;
    QWindow* native = window.windowHandle();
    // Equal corners mean Qt knows no frame for the window yet; once the frame is known, the move
    // above is enough.
    if (native != nullptr && window.frameGeometry().topLeft() == window.geometry().topLeft())
        native->setFramePosition(corner);
}

}  // namespace

bool SettingsStore::ReadFormPos(std::string_view section, QWidget& window, bool withSize) const {
    // Starting from the window's own values means that parts without a usable stored value are put
    // back unchanged.
    FormPos placement = PlacementOf(window);
    if (!ReadFormPos(section, placement, withSize, ScreenExtent(window))) return false;
    if (placement.state == 2) {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return true;
    }
    // The window is made normal before it is moved and resized, so the geometry applies to its
    // normal state. A placement left at state 1 also ends up here and is shown normal.
    window.setWindowState(window.windowState() &
                          ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    MoveFrame(window, QPoint(placement.left, placement.top));
    if (withSize) window.resize(placement.width, placement.height);
    return true;
}

void SettingsStore::WriteFormPos(std::string_view section, const QWidget& window, bool withSize) {
    WriteFormPos(section, PlacementOf(window), withSize);
}

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is
// ignored.
QColor ColorFromWindowsRgb(int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

// Converts to RGB first, since a QColor may be kept in another model such as HSV. Alpha is not
// stored, so a translucent colour comes back opaque.
int32_t WindowsRgbFromColor(const QColor& color) {
    QColor rgb = color.toRgb();
    return int32_t(uint32_t(rgb.red()) | (uint32_t(rgb.green()) << 8) |
                   (uint32_t(rgb.blue()) << 16));
}
