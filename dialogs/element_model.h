// SPDX-License-Identifier: MIT
// The model of one dialog element description, without widgets: its fields as written,
// the field rules the builder reads them by, and writing the description back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/text.h"
#include "dialogs/element_kinds.h"
#include "dialogs/element_spec.h"

// A numeric field: the fallback when it is empty or not an integer (decimal, or "$" and
// hexadecimal digits), else its value.
int32_t NumberField(TextView field, int32_t fallback);

// One element description TYPE(field;field;...) as a model. Every part keeps the text as
// written, so that WriteElement gives back the description it was parsed from, byte for
// byte; the accessors apply the field rules the builder applies.
//
// The type text is what stands before the first "(" (the whole description without one):
// its case and blanks are kept, and its upper-cased form selects the type. The fields lie
// between the first "(" and the last ")", separated by ";"; what follows the last ")" is
// kept as the tail. A description with "(" but no ")" after it has no fields: everything
// after the "(" is its tail.
struct ElementModel {
    enum class Brackets : uint8_t {
        None,      // TYPE
        Unclosed,  // TYPE(text without a closing bracket
        Closed     // TYPE(fields)tail
    };

    ElementType type = ElementType::Invalid;
    Text typeText;
    Brackets brackets = Brackets::None;

    Text name;
    std::array<Text, 4> position;  // top, left, width, height
    Text caption;
    Text fileName;
    Text values;  // "|" separates the values (RADIO buttons, POPUP items)
    Text value;
    // Every field after the type's own fields, as written, empty ones included. For a type
    // whose layout has no style fields these are fields the builder never reads; they are
    // kept so that the description is written back as it was.
    std::vector<Text> styles;
    // How many of the type's own fields the description held. Writing gives at least these
    // (empty ones as ";;"), more when a later own field is not empty or styles follow.
    int ownFieldsWritten = 0;
    Text tail;

    // The empty description, which builds nothing.
    bool Empty() const { return typeText.empty() && brackets == Brackets::None; }

    // The position with the builder's defaults: 10 for top and left; for width and
    // height the type's default size at baseHeight.
    int32_t Top() const { return NumberField(position[0], 10); }
    int32_t Left() const { return NumberField(position[1], 10); }
    int32_t Width(int32_t baseHeight) const;
    int32_t Height(int32_t baseHeight) const;
    // The values split at "|": the text after the last "|" is the last value, and an empty
    // text gives one empty value.
    std::vector<Text> SplitValues() const;
    // The style fields the builder reads: none, the first (when there is one) or all of
    // them but an empty last one after others. DLGTYPE reads one empty field when it has
    // none, so DLGTYPE and DLGTYPE() are errors while DLGTYPE(NOMIN;) is not.
    std::vector<Text> StyleFieldsRead() const;

    // The field list between the brackets, as the description holds it.
    Text FieldList() const;

    // The model the builder reads: after the first field of a long field list the rest
    // is cut to its first 1024 characters (see FieldReader), which can shorten a field and
    // drop the ones after it. Equal to this model for every list that is not that long.
    ElementModel AsRead() const;

    // The form the dialog editor writes an element in once it changed it: brackets always,
    // no tail, and no empty fields at the end, so TEXT(T1;10;10;;;Hi;;) becomes
    // TEXT(T1;10;10;;;Hi) and an element that has only a name is TYPE(NAME).
    void Compact();
};

// Parses one element description (the text of one DIALOG CREATE parameter).
ElementModel ParseElement(TextView description);
// The description of a model; ParseElement's input for every model it made.
Text WriteElement(const ElementModel& model);
