// SPDX-License-Identifier: MIT
// Named styles: the STYLE element, the colour names and ApplyStyle.
#include "dialogs/named_styles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "base/packed_keyword_table.h"
#include "dialogs/element_spec.h"

namespace {

// Reads STYLE field lists into a table of named fonts, colours and alignments, and puts such a
// style on a widget. DefineStyles takes name, font, size, attributes and two colours in turn from
// one FieldReader, and FindColour turns the colour names into colours. An unknown colour stays an
// empty optional and a size below 7 becomes 0; ApplyStyle takes both as "keep what the widget
// has", so the good parts of a faulty style still work. Errors go to the sink and do not stop the
// reading.
constexpr size_t kStyleNameLimit = 16;
constexpr size_t kFontNameLimit = 31;
constexpr int kSmallestSize = 7;

struct Rgb {
    int red, green, blue;
};

// Slots 1 to 15; slot 0 is the desktop's button face.
constexpr Rgb kSlotColours[16] = {{0, 0, 0},       {0, 0, 0},       {0, 0, 0},     {128, 0, 0},
                                  {0, 128, 0},     {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
                                  {128, 128, 128}, {192, 192, 192}, {255, 0, 0},   {0, 255, 0},
                                  {255, 255, 0},   {0, 0, 255},     {0, 255, 255}, {255, 255, 255}};

// Removes blanks only; tabs and other control characters stay.
Text Trimmed(TextView text) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == U' ')
        ++begin;
    while (end > begin && text[end - 1] == U' ')
        --end;
    return Text(text.substr(begin, end - begin));
}

}  // namespace

QColor ColourOfSlot(int slot) {
    if (slot == 0) {
        // The usual dialog background; without an application, the classic grey.
        if (QCoreApplication::instance() != nullptr)
            return QGuiApplication::palette().color(QPalette::Button);
        return QColor(192, 192, 192);
    }
    // The table is indexed without a check, so slot must lie between 0 and 15.
    const Rgb& c = kSlotColours[slot];
    return QColor(c.red, c.green, c.blue);
}

std::optional<QColor> FindColour(TextView nameIn) {
    const Text name = UpperAsciiCopy(nameIn);
    for (int slot = 0; slot < 16; ++slot) {
        // Each name fills eight characters, so slot 3 starts at character 24. The padding is cut
        // off to compare whole names, and this pass comes first because the search below stops at
        // the first occurrence, which may lie inside another name.
        std::string_view entry = kColourTable.substr(size_t(slot) * 8, 8);
        while (!entry.empty() && entry.back() == ' ')
            entry.remove_suffix(1);
        if (name == Ascii(entry)) return ColourOfSlot(slot);
    }
    const int position = PackedPosition(kColourTable, name);
    if (position <= 0) return std::nullopt;
    // The 1-based position divided by eight: the last letter of a slot's name selects the
    // next slot ("D" is found at the end of BACKGRND and gives FOREGRND), as it always has.
    return ColourOfSlot(position / 8);
}

// Gives a pointer to the table's own entry, not a copy, or null when no name matches.
const NamedStyle* StyleTable::FindStyle(TextView name) const {
    for (const NamedStyle& style : styles_)
        if (EqualsIgnoringAsciiCase(style.name, name)) return &style;
    return nullptr;
}

void StyleTable::DefineStyles(TextView fields, const ErrorSink& fail) {
    FieldReader reader(fields);
    for (;;) {
        const Text name = UpperAsciiCopy(reader.Next());
        // An empty name ends the reading. The reader gives empty texts once the list is used up,
        // so this is also the way out of the loop; an empty name in mid-list drops whatever
        // follows it.
        if (name.empty()) return;
        if (FindStyle(name) != nullptr) {
            if (fail) fail(ScriptError::StyleAlreadyDefined);
            continue;
        }
        NamedStyle style;
        style.name = name.substr(0, kStyleNameLimit);
        Text fontName = Trimmed(reader.Next());
        if (fontName.empty()) fontName = Ascii("MS Sans Serif");
        style.fontName = fontName.substr(0, kFontNameLimit);
        // An empty or non-numeric size becomes 8 and is no error, whereas a written 6 is stored as
        // 0 and reported below.
        const int32_t size = reader.NextNumber(8);
        const Text attributes = reader.Next();
        Text background = Trimmed(reader.Next());
        if (background.empty()) background = Ascii("BACKGRND");
        Text foreground = Trimmed(reader.Next());
        if (foreground.empty()) foreground = Ascii("FOREGRND");

        style.background = FindColour(background);
        style.foreground = FindColour(foreground);
        style.size = size >= kSmallestSize ? size : 0;
        for (char32_t c : attributes) {
            switch (UpperAscii(c)) {
                case U'B':
                    style.bold = true;
                    break;
                case U'I':
                    style.italic = true;
                    break;
                case U'L':
                    style.alignment = NamedStyle::Alignment::Left;
                    break;
                case U'R':
                    style.alignment = NamedStyle::Alignment::Right;
                    break;
                case U'C':
                    style.alignment = NamedStyle::Alignment::Centre;
                    break;
                default:
                    break;
            }
        }
        // Worked out before the style is moved into the table, and from the size as read, because
        // style.size may already be 0. The sink is called after the style is stored.
        const bool faulty = !style.background || !style.foreground || size < kSmallestSize;
        styles_.push_back(std::move(style));
        if (faulty && fail) fail(ScriptError::InvalidParameter);
    }
}

namespace {

void ApplyFont(QWidget& control, const NamedStyle& style) {
    // Starting from the control's present font keeps what the style does not set: a style without
    // B leaves a bold control bold.
    QFont font = control.font();
    font.setFamily(ToQString(style.fontName));
    if (style.size > 0) font.setPointSize(style.size);
    if (style.bold) font.setBold(true);
    if (style.italic) font.setItalic(true);
    control.setFont(font);
}

// The control's colour and its text colour. Boxes that hold text (edit, list and combo
// boxes) take the colour as their base; labels, check boxes and radio groups as their
// window background, painted by themselves.
void ApplyColours(QWidget& control, const NamedStyle& style) {
    QPalette palette = control.palette();
    const bool textBox = qobject_cast<QLineEdit*>(&control) != nullptr ||
                         qobject_cast<QAbstractItemView*>(&control) != nullptr ||
                         qobject_cast<QComboBox*>(&control) != nullptr;
    if (style.background) {
        if (textBox) {
            palette.setColor(QPalette::Base, *style.background);
            palette.setColor(QPalette::Button, *style.background);
        }
        palette.setColor(QPalette::Window, *style.background);
        // Without this a plain child widget such as a label does not paint its background, and the
        // Window colour would not show.
        control.setAutoFillBackground(true);
    }
    if (style.foreground) {
        // Which role colours the text depends on the widget: labels draw with WindowText, text
        // boxes with Text and buttons with ButtonText, so all three are set.
        palette.setColor(QPalette::WindowText, *style.foreground);
        palette.setColor(QPalette::Text, *style.foreground);
        palette.setColor(QPalette::ButtonText, *style.foreground);
    }
    control.setPalette(palette);
}

}  // namespace

void ApplyStyle(QWidget& control, const NamedStyle& style, StylePart part) {
    ApplyFont(control, style);
    // The parts build on each other: the font is set in every case, the colours unless only the
    // font is asked for, and the alignment last.
    if (part == StylePart::Font) return;
    ApplyColours(control, style);
    if (part != StylePart::ColoursFontAndAlignment) return;
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        Qt::Alignment horizontal = style.alignment == NamedStyle::Alignment::Right ? Qt::AlignRight
                                   : style.alignment == NamedStyle::Alignment::Centre
                                       ? Qt::AlignHCenter
                                       : Qt::AlignLeft;
        // setAlignment replaces both directions at once, so the label's vertical part is carried
        // over; a label aligned to the top stays there when its text moves to the right.
        label->setAlignment(horizontal | (label->alignment() & Qt::AlignVertical_Mask));
    }
}
