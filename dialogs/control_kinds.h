// SPDX-License-Identifier: MIT
// The widget half of the element kinds: per element type, how its control is built,
// shown, set, cleared and read, and how the design surface selects it. The other half
// (fields, sizes, keywords, new elements) is element_kinds.h.
#pragma once

#include <cstdint>
#include <optional>

#include "base/text.h"
#include "dialogs/element_kinds.h"
#include "dialogs/element_model.h"

class QObject;
class TDlgForm;
struct Component;

// How the design surface selects a control of a design copy: a click on it, its
// receiving the focus, or a mouse button going down on it.
enum class DesignSelect : uint8_t { None, Click, Focus, MouseDown };

// What showing an element's fields on its control takes from the dialog form.
struct ShowContext {
    int32_t baseHeight = 18;
    // Where picture files named in the element are looked for (see LoadPicture).
    TextView scriptFolder;
};

struct ControlKind {
    const ElementKind& element;
    // Builds an element that is a control: creates it on the form, names it, reads its
    // fields and style fields and wires it. False when the control cannot be made (its
    // name is taken), which the caller reports as error 21.
    bool (TDlgForm::*build)(Component& c, const ElementModel& e) = nullptr;
    // Builds an element that is no control: STYLE, DLGTYPE, POPUP.
    void (TDlgForm::*buildOther)(const ElementModel& e) = nullptr;
    // Shows the element's own fields on its control: position and size with the type's
    // sizing rules, caption, picture, values and value (style fields are the builder's).
    // The builder shows every new control with it, and the dialog editor every change of
    // an element on its design copy, so that both show a description alike.
    void (*show)(QObject& control, const ElementModel& e, const ShowContext& context) = nullptr;
    DesignSelect designSelect = DesignSelect::None;
    // DIALOG SET. Gives the status the script's @OK() then reads (BITMAP: whether the
    // picture loaded), none when the status flag stays. Null: the type takes no value.
    std::optional<bool> (*setValue)(QObject& control, TextView value,
                                    TextView scriptFolder) = nullptr;
    // DIALOG CLEAR (selectedOnly false) and CLEARSEL. Null: the type cannot be cleared.
    void (*clear)(QObject& control, bool selectedOnly) = nullptr;
    // @DLGTEXT. Null: the type cannot be read.
    Text (*text)(const QObject& control) = nullptr;
};

// The entry of a type; Invalid has an entry that builds nothing.
const ControlKind& ControlKindOf(ElementType type);
