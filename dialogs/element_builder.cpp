// SPDX-License-Identifier: MIT
// The element builder: one element description becomes a control of the dialog form.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "dialogs/dlg_form.h"
#include "dialogs/element_keywords.h"
#include "dialogs/load_picture.h"
#include "dialogs/task_icon.h"
#include "engine/script_engine.h"
#include "platform/paths.h"

namespace {

// The one style field of BUTTON, TEXT and STATUS, or the empty text.
Text FirstStyleField(const ElementModel& e) {
    const std::vector<Text> fields = e.StyleFieldsRead();
    return fields.empty() ? Text() : fields.front();
}

}  // namespace

void TDlgForm::BuildElement(TextView description) {
    if (description.empty()) return;
    BuildElement(ParseElement(description));
}

void TDlgForm::BuildElement(const ElementModel& element) {
    if (element.Empty()) return;
    // A long field list is read as the builder has always read it (see FieldReader).
    const ElementModel e = element.AsRead();
    // Kinds with build are controls and go through BuildControl, which keeps the component list,
    // first focus, buddy and design hook. Kinds with buildOther do their own bookkeeping. A kind
    // with neither is reported as an invalid parameter.
    const ControlKind& kind = ControlKindOf(e.type);
    if (kind.build != nullptr)
        BuildControl(kind, e);
    else if (kind.buildOther != nullptr)
        (this->*kind.buildOther)(e);
    else
        Fail(ScriptError::InvalidParameter);
}

// The type is compared as well because names are shared by all types. The form's reserved names
// are in the same table, but their components have no object.
QObject* TDlgForm::ControlOf(const ElementModel& element) {
    if (!KindOf(element.type).control || element.name.empty()) return nullptr;
    const Component* c = FindComponent(element.name);
    return c != nullptr && c->type == element.type ? c->object.data() : nullptr;
}

bool TDlgForm::ShowElement(const ElementModel& element) {
    QObject* control = ControlOf(element);
    if (control == nullptr) return false;
    const ControlKind& kind = ControlKindOf(element.type);
    // Runs the kind's show step alone: style fields and events are not read again, so a change to
    // those needs the element to be built anew.
    kind.show(*control, element.AsRead(), {baseHeight_, context_.scriptFolder});
    // Showing may have replaced inner parts of the control, and new parts have no filter yet, so
    // the hook is attached again.
    if (auto* widget = qobject_cast<QWidget*>(control); widget != nullptr && mode_ == Mode::Design)
        AttachDesignHook(*widget, kind.designSelect);
    return true;
}

// Expects the fields as AsRead returns them, which BuildElement has already seen to. Does nothing
// while the component has no object.
void TDlgForm::ShowControl(const Component& c, const ElementModel& e) {
    if (QObject* control = c.object.data())
        ControlKindOf(e.type).show(*control, e, {baseHeight_, context_.scriptFolder});
}

// Styles are looked up while an element is being built, so a definition serves the elements built
// after it and does not change earlier ones.
void TDlgForm::BuildStyle(const ElementModel& e) {
    styles_.DefineStyles(e.FieldList(), context_.fail);
}

// Reports and returns. Building goes on after it, so one element can report several errors.
void TDlgForm::Fail(ScriptError error) {
    if (context_.fail) context_.fail(error);
}

// Every option field read is one of the six options; an empty one is an error too.
void TDlgForm::BuildDlgType(const ElementModel& e) {
    for (const Text& field : e.StyleFieldsRead()) {
        DialogOption option{};
        // An unknown option is reported and skipped; the remaining options of the element still
        // take effect.
        if (!kDialogOptions.Find(UpperAsciiCopy(field), option)) {
            Fail(ScriptError::InvalidParameter);
            continue;
        }
        switch (option) {
            case DialogOption::DragDrop:
                // A design copy records the event name and leaves dropFiles_ false, so it neither
                // accepts files nor catches drag events.
                if (mode_ == Mode::Design)
                    designEvents_->push_back(Ascii("DRAGDROP"));
                else
                    dropFiles_ = true;
                break;
            case DialogOption::NoSys:
                noSystemMenu_ = true;
                break;
            case DialogOption::NoMin:
                noMinimise_ = true;
                break;
            case DialogOption::OnTop:
                // The option is kept twice: onTop_ sets this window's flags, and the session's
                // flag remains after the form is gone. A design copy touches neither.
                if (mode_ == Mode::Run) {
                    onTop_ = true;
                    if (session_ != nullptr) session_->stayOnTop = true;
                }
                break;
            case DialogOption::SavePos:
                if (mode_ == Mode::Run) {
                    // Cancels the centring asked for by an earlier Place with a negative top. The
                    // dialog then starts at the stored top and left, which are still 154 and 27 if
                    // no other placement was given, unless a saved position replaces them. A later
                    // Place with a negative top would centre it again.
                    savePos_ = true;
                    centred_ = false;
                }
                break;
            case DialogOption::SmallCap:
                smallCaption_ = true;
                break;
        }
    }
}

// The whole field list, semicolons included, split at "|": one item per part. A part
// that is a single "-" is a separator line, as menus have always drawn it.
void TDlgForm::BuildPopup(const ElementModel& e) {
    auto* menu = new QMenu(this);
    // The index is taken before the component is added. With several POPUP elements the last one
    // wins, since PopupMenu looks at this index alone. The component has no name and is not
    // entered in names_, so FindComponent cannot reach it.
    popup_ = int(components_.size());
    components_.push_back({Text(), ElementType::Popup, menu});
    for (const Text& caption : e.SplitValues()) {
        if (caption == U"-") {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(ToQString(caption));
        // The design list keeps the caption as written, while the event at run time is
        // upper-cased: the item Open is listed as OpenMENU and raises OPENMENU.
        if (mode_ == Mode::Design) {
            designEvents_->push_back(caption + U"MENU");
        } else {
            // The text is made here and captured by value, because caption is gone by the time the
            // item is chosen.
            Text event = UpperAsciiCopy(caption) + U"MENU";
            connect(item, &QAction::triggered, this, [this, event] { RaiseEvent(event); });
        }
    }
}

void TDlgForm::BuildControl(const ControlKind& kind, const ElementModel& e) {
    // Takes the index the new component is about to get. It is set before the build, so an element
    // whose build fails still counts as the first.
    if (kind.element.takesFirstFocus && firstFocus_ < 0) firstFocus_ = int(components_.size());
    // The component goes into the list before its builder runs, because the builders take size() -
    // 1 as its index and SetName works out the index from its address. The reference stays valid
    // since no control builder adds a component of its own.
    components_.push_back({Text(), e.type, nullptr});
    Component& c = components_.back();
    // After a failure the component stays in the list. Removing it would upset the indices already
    // held in names_, exitComponents_ and the event connections.
    if (!(this->*kind.build)(c, e)) {
        Fail(ScriptError::CannotCreateControl);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(c.object.data());
    if (widget == nullptr) return;
    // The LABEL must be the component directly before this one. STYLE and DLGTYPE elements add no
    // component and may stand between the two; a POPUP adds one and breaks the pair. With a buddy,
    // the shortcut letter in the label's text moves the focus to the control.
    if (kind.element.labelled && components_.size() >= 2) {
        const Component& before = components_[components_.size() - 2];
        if (before.type == ElementType::Label)
            if (auto* label = qobject_cast<QLabel*>(before.object.data())) label->setBuddy(widget);
    }
    // A control added to a form already on the screen (the dialog editor's Add Item) is
    // shown at once, unless building it hid it.
    if (isVisible() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) widget->show();
    if (mode_ == Mode::Design) AttachDesignHook(*widget, kind.designSelect);
}

// The component must be an element of components_, as its index is worked out from its address.
// The table key is upper-cased while the component keeps the name as written, so after okBtn the
// name OKBTN is refused and the first owner keeps it.
bool TDlgForm::SetName(Component& c, TextView name) {
    const size_t index = size_t(&c - components_.data());
    if (!names_.emplace(UpperAsciiCopy(name), index).second) return false;
    c.name = Text(name);
    if (c.object) c.object->setObjectName(ToQString(name));
    return true;
}

// The two name errors differ in effect. An invalid name is reported and the element goes on
// without one, so a button would raise plain BUTTON. A taken name returns false, and BuildControl
// then reports that the control cannot be created.
bool TDlgForm::ReadHead(Component& c, const ElementModel& e, bool show) {
    if (!IsValidIdentifier(e.name))
        Fail(ScriptError::InvalidControlName);
    else if (!SetName(c, e.name))
        return false;
    if (show) ShowControl(c, e);
    return true;
}

std::optional<StyleKeyword> TDlgForm::StyleField(QWidget& control, TextView field, StylePart part,
                                                 std::initializer_list<StyleKeyword> keywords) {
    // Named styles are tried first, so a style defined under the name of a keyword takes the field
    // and the keyword has no effect.
    if (const NamedStyle* style = styles_.FindStyle(field)) {
        ApplyStyle(control, *style, part);
        return std::nullopt;
    }
    for (StyleKeyword keyword : keywords)
        if (EqualsIgnoringAsciiCase(field, Ascii(StyleKeywordName(keyword)))) return keyword;
    // No value is returned both here and after a named style was applied; callers treat either as
    // nothing more to do for this field.
    Fail(ScriptError::InvalidStyle);
    return std::nullopt;
}

void TDlgForm::ForEachStyleField(const ElementModel& e,
                                 const std::function<void(const Text&)>& apply) {
    // Empty fields are passed over, so leaving out a style is no error here, unlike an empty
    // option in DLGTYPE.
    for (const Text& field : e.StyleFieldsRead())
        if (!field.empty()) apply(field);
}

// Keeps the name's own case, where EventName would upper-case it: okBtn is listed as okBtnBUTTON
// and raises OKBTNBUTTON.
void TDlgForm::RecordDesignEvent(const Component& c, const char* suffix) {
    designEvents_->push_back(c.name + Ascii(suffix));
}

bool TDlgForm::BuildButton(Component& c, const ElementModel& e) {
    auto* button = new QPushButton(this);
    // The object is stored before ReadHead, as SetName gives it its object name and ShowControl
    // needs it to show the fields.
    c.object = button;
    if (!ReadHead(c, e)) return false;
    // The first button whose name was not refused becomes the default one. A button that failed in
    // ReadHead returned above and leaves the place free for the next.
    if (!defaultButtonAssigned_) {
        button->setDefault(true);
        defaultButtonAssigned_ = true;
    }
    // No keywords are offered, so the field has to be a named style; anything else is reported as
    // an invalid style.
    if (const Text field = FirstStyleField(e); !field.empty())
        StyleField(*button, field, StylePart::Font, {});
    // The handler captures the index and not the component, because components_ may move its
    // elements when it grows. The other event connections do the same.
    const size_t index = components_.size() - 1;
    if (mode_ == Mode::Design)
        RecordDesignEvent(c, "BUTTON");
    else
        connect(button, &QPushButton::clicked, this,
                [this, index] { RaiseEvent(EventName(components_[index], "BUTTON")); });
    return true;
}

bool TDlgForm::BuildEdit(Component& c, const ElementModel& e) {
    auto* edit = new QLineEdit(this);
    c.object = edit;
    if (!ReadHead(c, e)) return false;
    bool exit = false;
    ForEachStyleField(e, [&](const Text& field) {
        const auto keyword = StyleField(*edit, field, StylePart::ColoursAndFont,
                                        {StyleKeyword::Password, StyleKeyword::Exit});
        if (!keyword) return;
        switch (*keyword) {
            case StyleKeyword::Password:
                // The style sheet sets the masking character by its code, 42, which is an
                // asterisk, in place of the desktop style's own.
                edit->setEchoMode(QLineEdit::Password);
                edit->setStyleSheet(
                    QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
                break;
            case StyleKeyword::Exit:
                exit = true;
                break;
            default:
                break;
        }
    });
    // The box on the design surface shows its text but takes no typing.
    if (mode_ == Mode::Design) edit->setReadOnly(true);
    // No signal is connected for EXIT: OnFocusChanged searches exitComponents_ when the focus
    // moves. Adding the index after the loop enters it once even if EXIT is given twice.
    if (exit) {
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "EXIT");
        else
            exitComponents_.push_back(components_.size() - 1);
    }
    return true;
}

bool TDlgForm::BuildLabel(Component& c, const ElementModel& e) {
    auto* label = new QLabel(this);
    c.object = label;
    // Plain text keeps Qt from reading markup in a script's text as formatting.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label paints its own background unless it is TRANSPARENT.
    label->setAutoFillBackground(true);
    if (!ReadHead(c, e)) return false;
    if (const Text field = FirstStyleField(e); !field.empty()) {
        // A named style or an unknown word gives no keyword, so the comparison fails and the label
        // keeps its background.
        if (StyleField(*label, field, StylePart::ColoursFontAndAlignment,
                       {StyleKeyword::Transparent}) == StyleKeyword::Transparent)
            label->setAutoFillBackground(false);
    }
    // Comes last because the text and the font must both be settled before the label is fitted to
    // them.
    AutoSizeLabel(*label);
    return true;
}

bool TDlgForm::BuildCheck(Component& c, const ElementModel& e) {
    auto* check = new TCheckBox(this);
    c.object = check;
    if (!ReadHead(c, e)) return false;
    // The flag is gathered over all fields and used once afterwards, so a repeated CLICK does not
    // connect the signal twice and raise two events.
    bool click = false;
    ForEachStyleField(e, [&](const Text& field) {
        if (StyleField(*check, field, StylePart::ColoursAndFont, {StyleKeyword::Click}) ==
            StyleKeyword::Click)
            click = true;
    });
    if (click) {
        const size_t index = components_.size() - 1;
        // clicked() follows the user's action and not setChecked(), so changing the state from the
        // program raises no event.
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "CLICK");
        else
            connect(check, &QCheckBox::clicked, this,
                    [this, index] { RaiseEvent(EventName(components_[index], "CLICK")); });
    }
    return true;
}

bool TDlgForm::BuildProgress(Component& c, const ElementModel& e) {
    auto* bar = new QProgressBar(this);
    c.object = bar;
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    // There are no style fields or events to handle, so the outcome of the head is the outcome of
    // the element.
    return ReadHead(c, e);
}

bool TDlgForm::BuildStatus(Component& c, const ElementModel& e) {
    auto* panel = new QLabel(this);
    c.object = panel;
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setIndent(3);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Listed and placed before the name is checked, so the panel takes its strip of the form even
    // if the name is refused below. The strip fixes its geometry; later resizes move it again.
    statusPanels_.push_back(panel);
    PlaceStatusPanels();
    // Names work differently here than in ReadHead: a panel may have no name without an error, the
    // name is stored upper-cased, and an invalid one fails the whole element instead of leaving it
    // unnamed.
    const Text name = UpperAsciiCopy(e.name);
    if (!name.empty() && (!IsValidIdentifier(name) || !SetName(c, name))) return false;
    ShowControl(c, e);
    if (const Text field = FirstStyleField(e); !field.empty())
        StyleField(*panel, field, StylePart::Font, {});
    return true;
}

bool TDlgForm::BuildList(Component& c, const ElementModel& e) {
    auto* list = new TListBox(this);
    c.object = list;
    if (!ReadHead(c, e)) return false;
    bool click = false;
    ForEachStyleField(e, [&](const Text& field) {
        const auto keyword = StyleField(*list, field, StylePart::ColoursAndFont,
                                        {StyleKeyword::Sorted, StyleKeyword::Click});
        if (!keyword) return;
        // SORTED is a property of the list itself, while CLICK is remembered until the loop ends
        // and the event can be connected once.
        switch (*keyword) {
            case StyleKeyword::Sorted:
                list->sorted = true;
                break;
            case StyleKeyword::Click:
                click = true;
                break;
            default:
                break;
        }
    });
    if (click) {
        const size_t index = components_.size() - 1;
        // The event says that the list was clicked, not which item; it is the list's name followed
        // by CLICK, so files gives FILESCLICK.
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "CLICK");
        else
            connect(list, &TListBox::UserClicked, this,
                    [this, index] { RaiseEvent(EventName(components_[index], "CLICK")); });
    }
    return true;
}

bool TDlgForm::BuildBitmap(Component& c, const ElementModel& e) {
    auto* picture = new TImage(this);
    c.object = picture;
    // The false holds back showing the fields, which the other builders using ReadHead leave to
    // it.
    if (!ReadHead(c, e, false)) return false;
    ForEachStyleField(e, [&](const Text& field) {
        BitmapStyle style{};
        // The words of a picture come from their own table. Named styles are not looked up, so the
        // name of a STYLE element is reported as an invalid style here.
        if (!kBitmapStyles.Find(UpperAsciiCopy(field), style)) {
            Fail(ScriptError::InvalidStyle);
            return;
        }
        switch (style) {
            case BitmapStyle::Click:
                picture->clickable = true;
                break;
            case BitmapStyle::Hand:
                picture->clickable = true;
                // HAND and CROSS imply CLICK. The cursor is kept in the form, not in the picture,
                // so it carries over: after a picture with HAND, a later one with plain CLICK also
                // gets the hand, until CROSS changes it.
                clickCursor_ = Qt::PointingHandCursor;
                break;
            case BitmapStyle::Cross:
                picture->clickable = true;
                clickCursor_ = Qt::CrossCursor;
                break;
            case BitmapStyle::Stretch:
                picture->stretch = true;
                break;
        }
    });
    // Shown once the style fields are read: STRETCH decides how the picture loads.
    ShowControl(c, e);
    if (!picture->clickable) return true;
    const size_t index = components_.size() - 1;
    // A design copy lists the event and stops here, so its pictures keep the ordinary cursor and
    // report no button.
    if (mode_ == Mode::Design) {
        RecordDesignEvent(c, "CLICK");
        return true;
    }
    picture->setCursor(clickCursor_);
    connect(picture, &TImage::MouseDown, this, [this, index](Qt::MouseButton button, QPoint at) {
        const char* name = button == Qt::LeftButton     ? "LEFT"
                           : button == Qt::RightButton  ? "RIGHT"
                           : button == Qt::MiddleButton ? "CENTER"
                                                        : nullptr;
        // Other buttons, such as the back and forward buttons of a mouse, raise no event and leave
        // the details of the last click as they were.
        if (name == nullptr) return;
        RaiseEvent(EventName(components_[index], "CLICK"));
        if (session_ != nullptr) session_->click = {Ascii(name), at.x(), at.y()};
    });
    return true;
}

bool TDlgForm::BuildRadio(Component& c, const ElementModel& e) {
    auto* group = new TRadioGroup(QString(), this);
    // The whole group is one component, however many buttons it has, so its events carry the
    // group's name and not that of a button.
    c.object = group;
    if (!ReadHead(c, e)) return false;
    bool click = false;
    ForEachStyleField(e, [&](const Text& field) {
        if (StyleField(*group, field, StylePart::ColoursAndFont, {StyleKeyword::Click}) ==
            StyleKeyword::Click)
            click = true;
    });
    if (click) {
        const size_t index = components_.size() - 1;
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "CLICK");
        else
            connect(group, &TRadioGroup::UserClicked, this,
                    [this, index] { RaiseEvent(EventName(components_[index], "CLICK")); });
    }
    return true;
}

bool TDlgForm::BuildCombo(Component& c, const ElementModel& e) {
    auto* combo = new TComboBox(this);
    c.object = combo;
    // A COMBO can be typed into unless LIST is given, which turns this off again below. NoInsert
    // keeps Qt from adding typed text to the items when Enter is pressed.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (!ReadHead(c, e)) return false;
    bool click = false, exit = false;
    ForEachStyleField(e, [&](const Text& field) {
        const auto keyword = StyleField(
            *combo, field, StylePart::ColoursAndFont,
            {StyleKeyword::Sorted, StyleKeyword::List, StyleKeyword::Click, StyleKeyword::Exit});
        if (!keyword) return;
        switch (*keyword) {
            case StyleKeyword::Sorted:
                combo->sorted = true;
                break;
            case StyleKeyword::List:
                combo->setEditable(false);
                break;
            case StyleKeyword::Click:
                click = true;
                break;
            case StyleKeyword::Exit:
                exit = true;
                break;
            default:
                break;
        }
    });
    const size_t index = components_.size() - 1;
    if (click) {
        // activated() is sent when the user picks an item, even the one already chosen, and not
        // when the program changes the selection.
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "CLICK");
        else
            connect(combo, &QComboBox::activated, this,
                    [this, index] { RaiseEvent(EventName(components_[index], "CLICK")); });
    }
    // As with EDIT, the index is all that is needed at run time: OnFocusChanged finds the combo
    // through it when the focus leaves.
    if (exit) {
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "EXIT");
        else
            exitComponents_.push_back(index);
    }
    return true;
}

bool TDlgForm::BuildTaskIcon(Component& c, const ElementModel& e) {
    auto* icon = new TTaskIcon(this);
    c.object = icon;
    // Follows the name rules of ReadHead without calling it: the icon has to be set between naming
    // the element and showing its fields.
    if (!IsValidIdentifier(e.name))
        Fail(ScriptError::InvalidControlName);
    else if (!SetName(c, e.name))
        return false;
    if (e.fileName.empty()) {
        // Without a file the program's own icon is used, and the style's computer icon if the
        // program has none.
        QIcon own = QApplication::windowIcon();
        icon->SetIcon(own.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : own);
    } else {
        const Text file = ScriptEngine::ResolveScriptFileIn(e.fileName, context_.scriptFolder);
        // A file that cannot be loaded is reported, but the element is still finished: it keeps
        // its name, its fields are shown and its event is connected.
        if (std::optional<QIcon> loaded = LoadIconFile(platform::FileSystemPath(ToUtf8(file))))
            icon->SetIcon(*loaded);
        else
            Fail(ScriptError::FileDoesNotExist);
    }
    ShowControl(c, e);
    // Activated after the icon and the fields have been set, so that it does not appear half
    // prepared.
    icon->SetActive(true);
    const size_t index = components_.size() - 1;
    if (mode_ == Mode::Design)
        RecordDesignEvent(c, "ICON");
    else
        connect(icon, &TTaskIcon::Click, this,
                [this, index] { RaiseEvent(EventName(components_[index], "ICON")); });
    return true;
}
