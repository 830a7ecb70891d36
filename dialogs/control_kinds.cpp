// SPDX-License-Identifier: MIT
// The table of control kinds: per element type its builder, how its fields are shown on
// the control, and DIALOG SET, CLEAR and @DLGTEXT on it.
#include "dialogs/control_kinds.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "dialogs/dialog_controls.h"
#include "dialogs/dlg_form.h"
#include "dialogs/task_icon.h"

namespace {

template <typename Control>
Control& As(QObject& object) {
    return static_cast<Control&>(object);
}
template <typename Control>
const Control& As(const QObject& object) {
    return static_cast<const Control&>(object);
}

QString Q(TextView text) {
    return ToQString(text);
}

// Top, left, width and height with the builder's defaults.
void PlaceHead(QObject& control, const ElementModel& e, const ShowContext& context) {
    As<QWidget>(control).setGeometry(e.Left(), e.Top(), e.Width(context.baseHeight),
                                     e.Height(context.baseHeight));
}

// CHECK's states: 1 checked, 2 greyed, anything else (an empty text, a text that is not
// a number) unchecked.
Qt::CheckState CheckStateOf(TextView value) {
    const int32_t state = ToInteger(value);
    return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// --- DIALOG SET ---

std::optional<bool> SetLabelText(QObject& control, TextView value, TextView) {
    auto& label = As<QLabel>(control);
    label.setText(Q(value));
    AutoSizeLabel(label);
    return std::nullopt;
}

std::optional<bool> SetEditText(QObject& control, TextView value, TextView) {
    As<QLineEdit>(control).setText(Q(value));
    return std::nullopt;
}

std::optional<bool> SetCheckState(QObject& control, TextView value, TextView) {
    As<TCheckBox>(control).setCheckState(CheckStateOf(value));
    return std::nullopt;
}

std::optional<bool> SetListItem(QObject& control, TextView value, TextView) {
    auto& list = As<TListBox>(control);
    const int row = list.SelectedRow();
    if (row >= 0)
        list.item(row)->setText(Q(value));
    else
        AddListItem(list, value);
    return std::nullopt;
}

// An editable box shows the text; a drop-down list (LIST style) shows only its items, so
// the text picks the matching item.
std::optional<bool> SetComboText(QObject& control, TextView value, TextView) {
    auto& combo = As<TComboBox>(control);
    if (combo.isEditable()) {
        combo.setEditText(Q(value));
        return std::nullopt;
    }
    int match = -1;
    for (int i = 0; i < combo.count() && match < 0; ++i)
        if (EqualsIgnoringAsciiCase(FromQString(combo.itemText(i)), value)) match = i;
    combo.setCurrentIndex(match);
    return std::nullopt;
}

std::optional<bool> SelectRadio(QObject& control, TextView value, TextView) {
    auto& group = As<TRadioGroup>(control);
    group.Select(group.IndexOf(value));
    return std::nullopt;
}

// The bar runs from 0 to 100: a position outside is shown at the nearer end.
std::optional<bool> SetProgress(QObject& control, TextView value, TextView) {
    auto& bar = As<QProgressBar>(control);
    bar.setValue(std::clamp<int32_t>(ToInteger(value), bar.minimum(), bar.maximum()));
    return std::nullopt;
}

std::optional<bool> SetPicture(QObject& control, TextView value, TextView scriptFolder) {
    return LoadPicture(As<TImage>(control), value, scriptFolder);
}

std::optional<bool> SetToolTip(QObject& control, TextView value, TextView) {
    As<TTaskIcon>(control).SetToolTip(Q(value));
    return std::nullopt;
}

std::optional<bool> SetCaption(QObject& control, TextView value, TextView) {
    As<QAbstractButton>(control).setText(Q(value));
    return std::nullopt;
}

// --- DIALOG CLEAR and CLEARSEL ---

void ClearLabel(QObject& control, bool) {
    auto& label = As<QLabel>(control);
    label.clear();
    AutoSizeLabel(label);
}

void ClearEdit(QObject& control, bool) {
    As<QLineEdit>(control).clear();
}

// A COMBO keeps its items.
void ClearCombo(QObject& control, bool) {
    auto& combo = As<TComboBox>(control);
    if (combo.isEditable())
        combo.clearEditText();
    else
        combo.setCurrentIndex(-1);
}

void ClearCheck(QObject& control, bool) {
    As<TCheckBox>(control).setCheckState(Qt::Unchecked);
}

void ClearRadio(QObject& control, bool) {
    As<TRadioGroup>(control).Select(-1);
}

void ClearProgress(QObject& control, bool) {
    As<QProgressBar>(control).setValue(0);
}

// CLEAR removes every item; CLEARSEL the selected one, and nothing without a selection.
void ClearList(QObject& control, bool selectedOnly) {
    auto& list = As<TListBox>(control);
    if (!selectedOnly) {
        list.clear();
    } else if (const int row = list.SelectedRow(); row >= 0) {
        delete list.takeItem(row);
        list.SelectRow(-1);
    }
}

void HidePicture(QObject& control, bool) {
    As<TImage>(control).hide();
}

// --- @DLGTEXT ---

Text EditText(const QObject& control) {
    return FromQString(As<QLineEdit>(control).text());
}

// Only a checked box reads "1"; unchecked and greyed read empty.
Text CheckText(const QObject& control) {
    return As<TCheckBox>(control).checkState() == Qt::Checked ? Ascii("1") : Text();
}

Text ComboText(const QObject& control) {
    return FromQString(As<TComboBox>(control).currentText());
}

Text ListText(const QObject& control) {
    const auto& list = As<TListBox>(control);
    const int row = list.SelectedRow();
    return row < 0 ? Text() : FromQString(list.item(row)->text());
}

Text RadioText(const QObject& control) {
    return As<TRadioGroup>(control).SelectedText();
}

// --- Showing an element's fields ---

// The caption, or the element's name when the caption is empty.
void ShowButton(QObject& control, const ElementModel& e, const ShowContext& context) {
    PlaceHead(control, e, context);
    const TextView name = IsValidIdentifier(e.name) ? TextView(e.name) : TextView();
    As<QPushButton>(control).setText(Q(e.caption.empty() ? name : TextView(e.caption)));
}

void ShowEdit(QObject& control, const ElementModel& e, const ShowContext& context) {
    PlaceHead(control, e, context);
    SetEditText(control, e.value, {});
}

// Width 0 sizes the label to its caption; a height of 30 or more wraps its words.
void ShowLabel(QObject& control, const ElementModel& e, const ShowContext& context) {
    PlaceHead(control, e, context);
    auto& label = As<QLabel>(control);
    label.setProperty("autoSize", label.width() == 0);
    label.setWordWrap(label.height() >= 30);
    SetLabelText(control, e.value, {});
}

void ShowCheck(QObject& control, const ElementModel& e, const ShowContext& context) {
    PlaceHead(control, e, context);
    As<TCheckBox>(control).setText(Q(e.caption));
    SetCheckState(control, e.value, {});
}

void ShowProgress(QObject& control, const ElementModel& e, const ShowContext& context) {
    PlaceHead(control, e, context);
    SetProgress(control, e.value, {});
}

void ShowStatus(QObject& control, const ElementModel& e, const ShowContext&) {
    SetLabelText(control, e.value, {});
}

void ShowList(QObject& control, const ElementModel& e, const ShowContext& context) {
    PlaceHead(control, e, context);
}

// Width 0 sizes the control to its picture. A picture that fails to load hides the
// control; no file name shows an empty one.
void ShowBitmap(QObject& control, const ElementModel& e, const ShowContext& context) {
    PlaceHead(control, e, context);
    auto& picture = As<TImage>(control);
    picture.autoSize = picture.width() == 0;
    if (!e.fileName.empty()) {
        LoadPicture(picture, e.fileName, context.scriptFolder);
    } else if (!picture.pixmap().isNull()) {
        picture.clear();
        picture.show();
    }
}

// One button per value; height 0 gives a row per button and one for the caption.
void ShowRadio(QObject& control, const ElementModel& e, const ShowContext& context) {
    PlaceHead(control, e, context);
    auto& group = As<TRadioGroup>(control);
    group.setTitle(Q(e.caption));
    group.SetValues(e.SplitValues());
    group.Select(group.IndexOf(e.value));
    if (group.height() == 0) group.resize(group.width(), 18 * (group.Count() + 1));
}

void ShowCombo(QObject& control, const ElementModel& e, const ShowContext& context) {
    PlaceHead(control, e, context);
    SetComboText(control, e.value, {});
}

void ShowTaskIcon(QObject& control, const ElementModel& e, const ShowContext&) {
    SetToolTip(control, e.value, {});
}

}  // namespace

const ControlKind& ControlKindOf(ElementType type) {
    using F = TDlgForm;
    using S = DesignSelect;
    // One entry per type, in the order of ElementType.
    static const ControlKind kinds[] = {
        {.element = KindOf(ElementType::Invalid)},
        {.element = KindOf(ElementType::Style), .buildOther = &F::BuildStyle},
        {.element = KindOf(ElementType::Button),
         .build = &F::BuildButton,
         .show = ShowButton,
         .designSelect = S::MouseDown,
         .setValue = SetCaption},
        {.element = KindOf(ElementType::Edit),
         .build = &F::BuildEdit,
         .show = ShowEdit,
         .designSelect = S::MouseDown,
         .setValue = SetEditText,
         .clear = ClearEdit,
         .text = EditText},
        {.element = KindOf(ElementType::Label),
         .build = &F::BuildLabel,
         .show = ShowLabel,
         .designSelect = S::MouseDown,
         .setValue = SetLabelText,
         .clear = ClearLabel},
        {.element = KindOf(ElementType::DlgType), .buildOther = &F::BuildDlgType},
        {.element = KindOf(ElementType::Check),
         .build = &F::BuildCheck,
         .show = ShowCheck,
         .designSelect = S::MouseDown,
         .setValue = SetCheckState,
         .clear = ClearCheck,
         .text = CheckText},
        {.element = KindOf(ElementType::Progress),
         .build = &F::BuildProgress,
         .show = ShowProgress,
         .designSelect = S::MouseDown,
         .setValue = SetProgress,
         .clear = ClearProgress},
        {.element = KindOf(ElementType::Status),
         .build = &F::BuildStatus,
         .show = ShowStatus,
         .designSelect = S::Click,
         .setValue = SetLabelText,
         .clear = ClearLabel},
        {.element = KindOf(ElementType::List),
         .build = &F::BuildList,
         .show = ShowList,
         .designSelect = S::MouseDown,
         .setValue = SetListItem,
         .clear = ClearList,
         .text = ListText},
        {.element = KindOf(ElementType::Bitmap),
         .build = &F::BuildBitmap,
         .show = ShowBitmap,
         .designSelect = S::Click,
         .setValue = SetPicture,
         .clear = HidePicture},
        {.element = KindOf(ElementType::Popup), .buildOther = &F::BuildPopup},
        {.element = KindOf(ElementType::Radio),
         .build = &F::BuildRadio,
         .show = ShowRadio,
         .designSelect = S::Click,
         .setValue = SelectRadio,
         .clear = ClearRadio,
         .text = RadioText},
        {.element = KindOf(ElementType::Combo),
         .build = &F::BuildCombo,
         .show = ShowCombo,
         .designSelect = S::Focus,
         .setValue = SetComboText,
         .clear = ClearCombo,
         .text = ComboText},
        {.element = KindOf(ElementType::TaskIcon),
         .build = &F::BuildTaskIcon,
         .show = ShowTaskIcon,
         .setValue = SetToolTip},
    };
    const size_t index = size_t(type);
    return index < std::size(kinds) && kinds[index].element.type == type ? kinds[index] : kinds[0];
}
