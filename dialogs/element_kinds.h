// SPDX-License-Identifier: MIT
// The element kinds: one entry per element type with everything about the type that is
// not a widget (its fields, default size, style keywords, the starting description and
// name of a new element, where the editor puts it). The widget half is control_kinds.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/text.h"
#include "dialogs/element_spec.h"

// The properties an element type has, in the order in which they stand in its
// description after the type; the fields after them are its style fields. The dialog
// editor shows exactly these, and the builder reads the style fields as `styles` says.
struct ElementLayout {
    // How many of the style fields the builder reads. Options: all of them, and one
    // empty field when there is none (DLGTYPE, whose empty option is an error).
    enum class Styles : uint8_t { None, First, All, Options };

    bool name = false;
    bool position = false;  // four fields: top, left, width, height
    bool caption = false;
    bool fileName = false;
    bool values = false;
    bool value = false;
    Styles styles = Styles::None;
    // The whole field list is the values, not split at ";" (POPUP).
    bool wholeList = false;

    // The number of fields before the style fields.
    constexpr int OwnFieldCount() const {
        return int(name) + 4 * int(position) + int(caption) + int(fileName) + int(values) +
               int(value);
    }
};

// The default width and height of a type's control: fixed pixels plus a number of
// one-line heights (the dialog's base height). RADIO's height 0 means "one row per button
// and one for the caption".
struct ElementSize {
    int32_t width;
    int32_t height;
};

// How the Add Dialog Element dialog proposes a name for a new element.
enum class NameRule : uint8_t {
    None,         // the type takes no name (DLGTYPE, POPUP)
    TypeName,     // the type's name itself (STATUS)
    StyleNumber,  // the type's name and the number of named styles plus one (STYLE)
    FirstFree,    // the type's name and the smallest number from 1 that no component has
};

// Where the dialog editor inserts a new element of the type.
enum class Placement : uint8_t {
    End,          // after every element
    Top,          // before every element (STYLE)
    AfterStyles,  // after the leading STYLE elements (DLGTYPE)
};

struct ElementKind {
    ElementType type = ElementType::Invalid;
    ElementLayout layout;
    // The default size: width pixels; height pixels plus heightLines one-line heights.
    int32_t width = 0;
    int32_t height = 0;
    int32_t heightLines = 0;
    // The style keywords the dialog editor offers, in the order it lists them.
    std::span<const std::string_view> offeredStyles;
    // A new element's description is the type's name, "(", the name (when the type takes
    // one), startingFields and ")".
    std::string_view startingFields;
    NameRule nameRule = NameRule::None;
    Placement placement = Placement::End;
    // At most one element of the type per dialog; the text names it in the message that
    // refuses a second ("Popup menu has already been defined"). Empty: no limit.
    std::string_view onePerDialog;
    // The type builds a control of its own on the dialog (with a head or a name); STYLE,
    // DLGTYPE and POPUP do not.
    bool control = false;
    // The first element of these types built on a dialog gets the focus when it is shown.
    bool takesFirstFocus = false;
    // DIALOG FOCUS gives it the keyboard focus (every control but TEXT and BITMAP).
    bool focusable = false;
    // The design copy shows the move and size handles on it.
    bool handles = false;
    // Edited on the element page's "Styles" page instead of "Controls" (STYLE).
    bool stylesPage = false;
    // A field without a caption of its own: a TEXT element built just before it is its
    // label, which names it for assistive technologies (EDIT, LIST, COMBO, PROGRESS).
    bool labelled = false;

    // The name of the type ("TEXT" for ElementType::Label); empty for Invalid.
    constexpr std::string_view Name() const { return ElementTypeName(type); }
    constexpr ElementSize DefaultSize(int32_t baseHeight) const {
        return {width, height + heightLines * baseHeight};
    }
    // The starting description of a new element named name (ignored without a name).
    Text StartingDescription(TextView name) const;
};

// The entry of a type; Invalid has an entry without properties.
const ElementKind& KindOf(ElementType type);
// Every valid type's entry, in the order of the type names (the Add Dialog Element
// dialog's list).
std::span<const ElementKind* const> KindsByName();
