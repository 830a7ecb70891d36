// The element builder: one element description becomes a control of the dialog form.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "dialogs/dlg_form.h"
#include "dialogs/load_picture.h"
#include "dialogs/task_icon.h"
#include "engine/script_engine.h"
#include "platform/paths.h"

namespace {

// DLGTYPE options and BITMAP styles are found by where they first occur.
constexpr std::string_view kDialogOptions = "DRAGDROP;NOSYS;NOMIN;ONTOP;SAVEPOS;SMALLCAP;";
constexpr std::string_view kBitmapStyles = "CLICK;HAND;CROSS;STRETCH;";

bool TakesFirstFocus(ElementType type) {
    switch (type) {
        case ElementType::Button:
        case ElementType::TaskIcon:
        case ElementType::Edit:
        case ElementType::Check:
        case ElementType::Radio:
        case ElementType::List:
        case ElementType::Combo:
            return true;
        default:
            return false;
    }
}

std::vector<Text> SplitAtBar(TextView text) {
    std::vector<Text> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find(U'|', start);
        parts.emplace_back(
            text.substr(start, bar == TextView::npos ? TextView::npos : bar - start));
        if (bar == TextView::npos) return parts;
        start = bar + 1;
    }
}

}  // namespace

void TDlgForm::BuildElement(TextView description) {
    if (description.empty()) return;
    const ElementSpec spec = ElementSpec::Parse(description);
    FieldReader fields(spec.fields);
    switch (spec.type) {
        case ElementType::Invalid:
            engine_.Fail(ScriptError::InvalidParameter);
            return;
        case ElementType::Style:
            styles_.DefineStyles(spec.fields, engine_);
            return;
        case ElementType::DlgType:
            BuildDlgType(fields);
            return;
        case ElementType::Popup:
            BuildPopup(spec.fields);
            return;
        default:
            BuildControl(spec.type, fields);
            return;
    }
}

void TDlgForm::BuildDlgType(FieldReader& fields) {
    do {
        const Text option = UpperAsciiCopy(fields.Next());
        switch (PackedPosition(kDialogOptions, option)) {
            case 1:
                if (mode_ == Mode::Design)
                    designEvents_.push_back(Ascii("DRAGDROP"));
                else
                    dropFiles_ = true;
                break;
            case 10:
                noSystemMenu_ = true;
                break;
            case 16:
                noMinimise_ = true;
                break;
            case 22:
                if (mode_ == Mode::Run) {
                    onTop_ = true;
                    if (session_ != nullptr) session_->stayOnTop = true;
                }
                break;
            case 28:
                if (mode_ == Mode::Run) {
                    savePos_ = true;
                    centred_ = false;
                }
                break;
            case 36:
                smallCaption_ = true;
                break;
            default:
                engine_.Fail(ScriptError::InvalidParameter);
                break;
        }
    } while (!fields.Exhausted());
}

// The whole field list, semicolons included, split at "|": one item per part. A part
// that is a single "-" is a separator line, as menus have always drawn it.
void TDlgForm::BuildPopup(TextView fields) {
    auto* menu = new QMenu(this);
    popup_ = int(components_.size());
    components_.push_back({Text(), ElementType::Popup, menu});
    for (const Text& caption : SplitAtBar(fields)) {
        if (caption == U"-") {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(ToQString(caption));
        if (mode_ == Mode::Design) {
            designEvents_.push_back(caption + U"MENU");
        } else {
            Text event = UpperAsciiCopy(caption) + U"MENU";
            connect(item, &QAction::triggered, this, [this, event] { RaiseEvent(event); });
        }
    }
}

void TDlgForm::BuildControl(ElementType type, FieldReader& fields) {
    if (TakesFirstFocus(type) && firstFocus_ < 0) firstFocus_ = int(components_.size());
    components_.push_back({Text(), type, nullptr});
    Component& c = components_.back();
    bool built = false;
    switch (type) {
        case ElementType::Button:
            built = BuildButton(c, fields);
            break;
        case ElementType::Edit:
            built = BuildEdit(c, fields);
            break;
        case ElementType::Label:
            built = BuildLabel(c, fields);
            break;
        case ElementType::Check:
            built = BuildCheck(c, fields);
            break;
        case ElementType::Progress:
            built = BuildProgress(c, fields);
            break;
        case ElementType::Status:
            built = BuildStatus(c, fields);
            break;
        case ElementType::List:
            built = BuildList(c, fields);
            break;
        case ElementType::Bitmap:
            built = BuildBitmap(c, fields);
            break;
        case ElementType::Radio:
            built = BuildRadio(c, fields);
            break;
        case ElementType::Combo:
            built = BuildCombo(c, fields);
            break;
        case ElementType::TaskIcon:
            built = BuildTaskIcon(c, fields);
            break;
        default:
            break;
    }
    if (!built) {
        engine_.Fail(ScriptError::CannotCreateControl);
        return;
    }
    if (mode_ != Mode::Design) return;
    auto* widget = qobject_cast<QWidget*>(c.object.data());
    if (widget == nullptr) return;
    switch (type) {
        case ElementType::Bitmap:
        case ElementType::Radio:
        case ElementType::Status:
            AttachDesignHook(*widget, DesignHook::Click);
            break;
        case ElementType::Combo:
            AttachDesignHook(*widget, DesignHook::Focus);
            break;
        default:
            AttachDesignHook(*widget, DesignHook::MouseDown);
            break;
    }
}

bool TDlgForm::SetName(Component& c, TextView name) {
    const size_t index = size_t(&c - components_.data());
    if (!names_.emplace(UpperAsciiCopy(name), index).second) return false;
    c.name = Text(name);
    if (c.object) c.object->setObjectName(ToQString(name));
    return true;
}

bool TDlgForm::ReadHead(Component& c, FieldReader& f, int width, int height) {
    const Text name = f.Next();
    if (!IsValidIdentifier(name))
        engine_.Fail(ScriptError::InvalidControlName);
    else if (!SetName(c, name))
        return false;
    const int top = f.NextNumber(10);
    const int left = f.NextNumber(10);
    width = f.NextNumber(width);
    height = f.NextNumber(height);
    static_cast<QWidget*>(c.object.data())->setGeometry(left, top, width, height);
    return true;
}

int TDlgForm::StyleField(QWidget& control, TextView field, StylePart part,
                         std::initializer_list<std::string_view> keywords) {
    if (const NamedStyle* style = styles_.FindStyle(field)) {
        ApplyStyle(control, *style, part);
        return -1;
    }
    int index = 0;
    for (std::string_view keyword : keywords) {
        if (EqualsIgnoringAsciiCase(field, Ascii(keyword))) return index;
        ++index;
    }
    engine_.Fail(ScriptError::InvalidStyle);
    return -1;
}

void TDlgForm::ForEachStyleField(FieldReader& f, const std::function<void(const Text&)>& apply) {
    while (!f.Exhausted()) {
        const Text field = f.Next();
        if (!field.empty()) apply(field);
    }
}

void TDlgForm::RecordDesignEvent(const Component& c, const char* suffix) {
    designEvents_.push_back(c.name + Ascii(suffix));
}

bool TDlgForm::BuildButton(Component& c, FieldReader& f) {
    auto* button = new QPushButton(this);
    c.object = button;
    if (!ReadHead(c, f, 64, 24)) return false;
    const Text caption = f.Next();
    button->setText(ToQString(caption.empty() ? c.name : caption));
    if (!defaultButtonAssigned_) {
        button->setDefault(true);
        defaultButtonAssigned_ = true;
    }
    if (const Text field = f.Next(); !field.empty())
        StyleField(*button, field, StylePart::Font, {});
    const size_t index = components_.size() - 1;
    if (mode_ == Mode::Design)
        RecordDesignEvent(c, "BUTTON");
    else
        connect(button, &QPushButton::clicked, this,
                [this, index] { RaiseEvent(EventName(components_[index], "BUTTON")); });
    return true;
}

bool TDlgForm::BuildEdit(Component& c, FieldReader& f) {
    auto* edit = new QLineEdit(this);
    c.object = edit;
    if (!ReadHead(c, f, 180, baseHeight_)) return false;
    edit->setText(ToQString(f.Next()));
    bool exit = false;
    ForEachStyleField(f, [&](const Text& field) {
        switch (StyleField(*edit, field, StylePart::ColoursAndFont, {"PASSWORD", "EXIT"})) {
            case 0:
                edit->setEchoMode(QLineEdit::Password);
                edit->setStyleSheet(
                    QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
                break;
            case 1:
                exit = true;
                break;
            default:
                break;
        }
    });
    if (mode_ == Mode::Design) edit->setReadOnly(true);
    if (exit) {
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "EXIT");
        else
            exitComponents_.push_back(components_.size() - 1);
    }
    return true;
}

bool TDlgForm::BuildLabel(Component& c, FieldReader& f) {
    auto* label = new QLabel(this);
    c.object = label;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label paints its own background unless it is TRANSPARENT.
    label->setAutoFillBackground(true);
    if (!ReadHead(c, f, 0, baseHeight_)) return false;
    label->setProperty("autoSize", label->width() == 0);
    label->setWordWrap(label->height() >= 30);
    label->setText(ToQString(f.Next()));
    if (const Text field = f.Next(); !field.empty()) {
        if (StyleField(*label, field, StylePart::ColoursFontAndAlignment, {"TRANSPARENT"}) == 0)
            label->setAutoFillBackground(false);
    }
    AutoSizeLabel(*label);
    return true;
}

bool TDlgForm::BuildCheck(Component& c, FieldReader& f) {
    auto* check = new TCheckBox(this);
    c.object = check;
    if (!ReadHead(c, f, 180, baseHeight_)) return false;
    check->setText(ToQString(f.Next()));
    const int32_t state = f.NextNumber(0);
    check->setCheckState(state == 1   ? Qt::Checked
                         : state == 2 ? Qt::PartiallyChecked
                                      : Qt::Unchecked);
    bool click = false;
    ForEachStyleField(f, [&](const Text& field) {
        if (StyleField(*check, field, StylePart::ColoursAndFont, {"CLICK"}) == 0) click = true;
    });
    if (click) {
        const size_t index = components_.size() - 1;
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "CLICK");
        else
            connect(check, &QCheckBox::clicked, this,
                    [this, index] { RaiseEvent(EventName(components_[index], "CLICK")); });
    }
    return true;
}

bool TDlgForm::BuildProgress(Component& c, FieldReader& f) {
    auto* bar = new QProgressBar(this);
    c.object = bar;
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    if (!ReadHead(c, f, 180, 24)) return false;
    bar->setValue(std::clamp(f.NextNumber(0), 0, 100));
    return true;
}

bool TDlgForm::BuildStatus(Component& c, FieldReader& f) {
    auto* panel = new QLabel(this);
    c.object = panel;
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setIndent(3);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusPanels_.push_back(panel);
    PlaceStatusPanels();
    const Text name = UpperAsciiCopy(f.Next());
    if (!name.empty() && (!IsValidIdentifier(name) || !SetName(c, name))) return false;
    panel->setText(ToQString(f.Next()));
    if (const Text field = f.Next(); !field.empty()) StyleField(*panel, field, StylePart::Font, {});
    return true;
}

bool TDlgForm::BuildList(Component& c, FieldReader& f) {
    auto* list = new TListBox(this);
    c.object = list;
    if (!ReadHead(c, f, 180, 8 * baseHeight_)) return false;
    bool click = false;
    ForEachStyleField(f, [&](const Text& field) {
        switch (StyleField(*list, field, StylePart::ColoursAndFont, {"SORTED", "CLICK"})) {
            case 0:
                list->sorted = true;
                break;
            case 1:
                click = true;
                break;
            default:
                break;
        }
    });
    if (click) {
        const size_t index = components_.size() - 1;
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "CLICK");
        else
            connect(list, &TListBox::UserClicked, this,
                    [this, index] { RaiseEvent(EventName(components_[index], "CLICK")); });
    }
    return true;
}

bool TDlgForm::BuildBitmap(Component& c, FieldReader& f) {
    auto* picture = new TImage(this);
    c.object = picture;
    if (!ReadHead(c, f, 0, 0)) return false;
    picture->autoSize = picture->width() == 0;
    const Text file = f.Next();
    ForEachStyleField(f, [&](const Text& field) {
        switch (PackedPosition(kBitmapStyles, UpperAsciiCopy(field))) {
            case 1:
                picture->clickable = true;
                break;
            case 7:
                picture->clickable = true;
                clickCursor_ = Qt::PointingHandCursor;
                break;
            case 12:
                picture->clickable = true;
                clickCursor_ = Qt::CrossCursor;
                break;
            case 18:
                picture->stretch = true;
                break;
            default:
                engine_.Fail(ScriptError::InvalidStyle);
                break;
        }
    });
    if (!file.empty()) LoadPicture(*picture, file, engine_);
    if (!picture->clickable) return true;
    const size_t index = components_.size() - 1;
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
        if (name == nullptr) return;
        RaiseEvent(EventName(components_[index], "CLICK"));
        if (session_ != nullptr) session_->click = {Ascii(name), at.x(), at.y()};
    });
    return true;
}

bool TDlgForm::BuildRadio(Component& c, FieldReader& f) {
    auto* group = new TRadioGroup(QString(), this);
    c.object = group;
    if (!ReadHead(c, f, 80, 0)) return false;
    group->setTitle(ToQString(f.Next()));
    group->SetValues(SplitAtBar(f.Next()));
    group->Select(group->IndexOf(f.Next()));
    if (group->height() == 0) group->resize(group->width(), 18 * (group->Count() + 1));
    bool click = false;
    ForEachStyleField(f, [&](const Text& field) {
        if (StyleField(*group, field, StylePart::ColoursAndFont, {"CLICK"}) == 0) click = true;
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

bool TDlgForm::BuildCombo(Component& c, FieldReader& f) {
    auto* combo = new TComboBox(this);
    c.object = combo;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (!ReadHead(c, f, 180, baseHeight_)) return false;
    combo->setEditText(ToQString(f.Next()));
    bool click = false, exit = false;
    ForEachStyleField(f, [&](const Text& field) {
        switch (StyleField(*combo, field, StylePart::ColoursAndFont,
                           {"SORTED", "LIST", "CLICK", "EXIT"})) {
            case 0:
                combo->sorted = true;
                break;
            case 1:
                combo->setEditable(false);
                break;
            case 2:
                click = true;
                break;
            case 3:
                exit = true;
                break;
            default:
                break;
        }
    });
    const size_t index = components_.size() - 1;
    if (click) {
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "CLICK");
        else
            connect(combo, &QComboBox::activated, this,
                    [this, index] { RaiseEvent(EventName(components_[index], "CLICK")); });
    }
    if (exit) {
        if (mode_ == Mode::Design)
            RecordDesignEvent(c, "EXIT");
        else
            exitComponents_.push_back(index);
    }
    return true;
}

bool TDlgForm::BuildTaskIcon(Component& c, FieldReader& f) {
    auto* icon = new TTaskIcon(this);
    c.object = icon;
    const Text name = f.Next();
    if (!IsValidIdentifier(name))
        engine_.Fail(ScriptError::InvalidControlName);
    else if (!SetName(c, name))
        return false;
    const Text file = f.Next();
    if (file.empty()) {
        QIcon own = QApplication::windowIcon();
        icon->SetIcon(own.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : own);
    } else {
        const std::string path = platform::FileSystemPath(ToUtf8(engine_.ResolveScriptFile(file)));
        if (std::optional<QIcon> loaded = LoadIconFile(path))
            icon->SetIcon(*loaded);
        else
            engine_.Fail(ScriptError::FileDoesNotExist);
    }
    icon->SetToolTip(ToQString(f.Next()));
    icon->SetActive(true);
    const size_t index = components_.size() - 1;
    if (mode_ == Mode::Design)
        RecordDesignEvent(c, "ICON");
    else
        connect(icon, &TTaskIcon::Click, this,
                [this, index] { RaiseEvent(EventName(components_[index], "ICON")); });
    return true;
}
