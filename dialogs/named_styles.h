// SPDX-License-Identifier: MIT
// Named text styles (STYLE elements), the sixteen colour names and applying a style.
#pragma once

#include <QColor>

#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "dialogs/build_context.h"

class QWidget;

// One style of a STYLE element. The name is kept upper-cased and cut to 16 characters,
// the font name cut to 31; a size below 7 is kept as 0 (and was an error when defined).
struct NamedStyle {
    enum class Alignment { Left, Right, Centre };

    Text name;
    std::optional<QColor> background;  // none: the colour name was not found
    std::optional<QColor> foreground;
    Text fontName;
    int size = 0;
    bool bold = false;
    bool italic = false;
    Alignment alignment = Alignment::Left;
};

// The styles of one dialog, in definition order. Styles are never shared between dialogs.
class StyleTable {
  public:
    // The first style whose stored name equals name without regard to case. The whole
    // text counts, so a style defined with a name longer than 16 characters is never found.
    const NamedStyle* FindStyle(TextView name) const;

    // Reads the fields of a STYLE element and appends its styles: per style a name (upper-
    // cased, not trimmed; an empty name ends the element), font name, size, attributes
    // (B bold, I italic, L/R/C alignment), background and foreground colour names. A name
    // already defined is error 3 and the next field is read as the next name; an unknown
    // colour or a size below 7 is error 14, and the style is stored all the same. The
    // errors go to fail.
    void DefineStyles(TextView fields, const ErrorSink& fail);

    const std::vector<NamedStyle>& Styles() const { return styles_; }
    void Clear() { styles_.clear(); }

  private:
    std::vector<NamedStyle> styles_;
};

// The sixteen colour names in slots of eight characters.
inline constexpr std::string_view kColourTable =
    "BACKGRNDFOREGRNDBLACK   DKRED   DKGREEN BROWN   DKBLUE  MAGENTA GRAY    SILVER  RED     "
    "LTGREEN YELLOW  LTBLUE  CYAN    WHITE   ";

// The colour of a name: one of the sixteen names exactly (without regard to case), else
// the slot in which the name first occurs in the packed table, found as its 1-based
// position divided by 8 (so "DK" is dark red and "GREEN" dark green). None when the name
// does not occur. BACKGRND is the desktop's button-face colour.
std::optional<QColor> FindColour(TextView name);
// The colour of a slot (0..15) of the table.
QColor ColourOfSlot(int slot);

// The three ways an element applies a style.
enum class StylePart {
    Font,                    // font name and size; bold and italic added
    ColoursAndFont,          // and the background and text colours
    ColoursFontAndAlignment  // and, for a label, the text alignment
};

void ApplyStyle(QWidget& control, const NamedStyle& style, StylePart part);
