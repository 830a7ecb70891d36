// SPDX-License-Identifier: MIT
// TDlgEditor: reading a description into the design copy and the element list, the
// property pages, the element commands, and writing the description back.
#include "dialogeditor/dialog_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "dialogeditor/add_element_dialog.h"
#include "dialogeditor/stretch_handle.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_description.h"
#include "dialogs/dlg_form.h"
#include "dialogs/element_kinds.h"
#include "dialogs/named_styles.h"
#include "platform/gui/message_box.h"
#include "platform/gui/plain_text.h"
#include "platform/gui/settings_store.h"

namespace {

// Edits a dialog description held as lines in the caller's buffer, with a live design copy of the
// dialog next to the property pages. ReadDescription parses the buffer into elements_, adds one
// list row for each element and builds the copy; rows and elements_ share their indexes, so every
// command changes both alike. An edited element field goes through ApplyField to
// RegenerateElement, which updates the model, the row and the copy, and a drag on the copy joins
// that path in UpdatePosition. done() applies a pending field, asks before changes are dropped and
// writes the description back.
constexpr int kExclamation = 48;
constexpr int kYesNoQuestion = 4 | 32;
// Joined to kYesNoQuestion when cancelling, so that a plain Enter at the question does not answer
// Yes.
constexpr int kSecondDefault = 256;
constexpr int kYes = 6;
// Tab indexes; they must match the order of the addTab calls in CreateFields.
constexpr int kDialogPage = 0;
constexpr int kElementPage = 1;
// Indexes in nbElems; they must match the order of its addWidget calls in CreateFields.
constexpr int kControlsPage = 0;
constexpr int kStylesPage = 1;

const QString kCaption = QStringLiteral("Dialog Editor");

// Waits while serving window messages.
void PumpMessagesFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    // Events are served at least once, even for a wait of 0. The short sleep keeps the loop from
    // taking all the processor time.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timer.elapsed() < ms) QThread::msleep(2);
    } while (timer.elapsed() < ms);
}

// Empty fields are kept, so that positions stay right: "a;;b" gives three fields and "a;" gives
// two. An empty text gives no field at all, not one empty field.
std::vector<Text> SplitFields(TextView text) {
    std::vector<Text> fields;
    if (text.empty()) return fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(U';', start);
        if (end == TextView::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The reverse of SplitFields: an empty field in the middle still gets its separator, so a, empty,
// b becomes "a;;b".
Text JoinFields(const std::vector<Text>& fields, size_t from = 0) {
    Text text;
    for (size_t i = from; i < fields.size(); ++i) {
        if (i > from) text += U';';
        text += fields[i];
    }
    return text;
}

QString Q(TextView text) {
    return ToQString(text);
}
Text T(const QString& text) {
    return FromQString(text);
}

// The name of the component that is control (or holds it), as the form knows it.
Text ComponentName(TDlgForm& copy, const QWidget* control) {
    for (const Component& component : copy.Components())
        if (component.object == control) return component.name;
    // Empty when the control is none of the form's components; ControlSelected then does nothing.
    return Text();
}

// The table is one run of 16 slots of 8 characters, padded to that width: slot 2 starts at
// character 16, and trimming takes the padding off.
QStringList ColourNames() {
    QStringList names;
    for (size_t slot = 0; slot < 16; ++slot)
        names << QString::fromLatin1(kColourTable.substr(slot * 8, 8).data(), 8).trimmed();
    return names;
}

}  // namespace

// The settings and the line buffer are kept as references and must outlive the editor; the
// destructor still writes to the settings. The design copy is not built here but when the editor
// is first shown.
TDlgEditor::TDlgEditor(QWidget* parent, SettingsStore& settings,
                       std::vector<Text>& dialogLineBuffer, DialogEditorHooks hooks)
    : QDialog(parent), settings_(settings), buffer_(dialogLineBuffer), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("TDlgEditor"));
    setWindowTitle(kCaption);
    setFixedSize(260, 282);
    CreateFields();
}

TDlgEditor::~TDlgEditor() {
    // The copy is a child window whose hooks call into the editor. It is deleted here, while the
    // editor's members still exist, and not later by the base class.
    DestroyCopy();
    settings_.WriteFormPos(settings::kDialogEditor, *this);
}

// Makes one line edit and ties it to the common path for changes: the event filter sees it being
// left or Enter pressed and calls ApplyField. Without a label text no caption is made, as for the
// position fields, which share one.
QLineEdit* TDlgEditor::Field(QWidget* page, const char* name, const char* label, const char* hint,
                             QRect labelBounds, QRect bounds) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(bounds);
    edit->setToolTip(QString::fromLatin1(hint));
    if (label != nullptr) {
        auto* caption = new QLabel(QString::fromLatin1(label), page);
        caption->setGeometry(labelBounds);
        // The buddy link is also what FillElementPage uses to find the caption that is enabled or
        // disabled with the field.
        caption->setBuddy(edit);
    }
    edit->installEventFilter(this);
    // textEdited comes for typing but not for setText, so filling the fields from the model does
    // not mark them as changed.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { lastChanged_ = edit; });
    return edit;
}

void TDlgEditor::CreateFields() {
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(4, 4, 252, 222);

    // The "Dialog" page.
    auto* dialogPage = new QWidget;
    dialogPage->setObjectName(QStringLiteral("Dialog"));
    edDlgTitle = Field(dialogPage, "edDlgTitle", "Title:", "Dialog title text", {6, 10, 50, 18},
                       {60, 8, 180, 22});
    new QLabel(QStringLiteral("Position:"), dialogPage);
    // The label just made is the newest child label of the page, so last() finds it.
    dialogPage->findChildren<QLabel*>().last()->setGeometry(6, 38, 54, 18);
    edDlgTop = Field(dialogPage, "edDlgTop", nullptr, "Dialog top position ( -1 = centered)", {},
                     {60, 36, 42, 22});
    edDlgLeft =
        Field(dialogPage, "edDlgLeft", nullptr, "Dialog left position", {}, {106, 36, 42, 22});
    edDlgWidth = Field(dialogPage, "edDlgWidth", nullptr, "Dialog width", {}, {152, 36, 42, 22});
    edDlgHeight = Field(dialogPage, "edDlgHeight", nullptr, "Dialog height", {}, {198, 36, 42, 22});
    auto* elementsLabel = new QLabel(QStringLiteral("Elements:"), dialogPage);
    elementsLabel->setGeometry(6, 64, 80, 18);
    lbElements = new QListWidget(dialogPage);
    lbElements->setObjectName(QStringLiteral("lbElements"));
    lbElements->setGeometry(6, 82, 234, 106);
    lbElements->setToolTip(QStringLiteral("Dialog elements (right-click for edit menu)"));
    lbElements->installEventFilter(this);
    lbElements->setContextMenuPolicy(Qt::CustomContextMenu);
    PageControl->addTab(dialogPage, QStringLiteral("Dialog"));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    const auto action = [this](const char* name, const char* caption, QKeySequence key,
                               void (TDlgEditor::*command)()) {
        auto* a = new QAction(QString::fromLatin1(caption), lbElements);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        // The keys act only while the list has the focus. Otherwise Delete pressed in a text field
        // could remove an element instead of a character.
        a->setShortcutContext(Qt::WidgetShortcut);
        lbElements->addAction(a);
        connect(a, &QAction::triggered, this, command);
        return a;
    };
    EditItemAction =
        action("EditItem", "&Edit item", QKeySequence(Qt::Key_F2), &TDlgEditor::EditItem);
    AddItemAction =
        action("AddItem", "&Add Item", QKeySequence(Qt::Key_Insert), &TDlgEditor::AddItem);
    DeleteItemAction =
        action("DeleteItem", "&Delete item", QKeySequence(Qt::Key_Delete), &TDlgEditor::DeleteItem);
    MoveUpAction =
        action("MoveUp", "Move &Up", QKeySequence(Qt::CTRL | Qt::Key_U), &TDlgEditor::MoveUp);
    MoveDownAction =
        action("MoveDown", "Move D&own", QKeySequence(Qt::CTRL | Qt::Key_D), &TDlgEditor::MoveDown);
    RefreshItemAction = action("RefreshItem", "&Refresh", QKeySequence(Qt::CTRL | Qt::Key_R),
                               &TDlgEditor::RefreshItem);
    // Refresh works wherever the focus is in the editor; the others act on the list.
    lbElements->removeAction(RefreshItemAction);
    RefreshItemAction->setShortcutContext(Qt::WindowShortcut);
    addAction(RefreshItemAction);
    PopupMenu->addAction(EditItemAction);
    PopupMenu->addAction(AddItemAction);
    PopupMenu->addAction(DeleteItemAction);
    PopupMenu->addSeparator();
    PopupMenu->addAction(MoveUpAction);
    PopupMenu->addAction(MoveDownAction);
    PopupMenu->addSeparator();
    PopupMenu->addAction(RefreshItemAction);
    connect(lbElements, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(lbElements->mapToGlobal(at)); });
    connect(lbElements, &QListWidget::itemDoubleClicked, this, &TDlgEditor::EditItem);

    // The "Dialog Element" page.
    auto* elementPage = new QWidget;
    elementPage->setObjectName(QStringLiteral("DialogElement"));
    edElemType =
        Field(elementPage, "edElemType", "Type:", "Control type", {6, 8, 40, 18}, {44, 6, 76, 22});
    edElemName = Field(elementPage, "edElemName", "Name:", "Name of the control", {124, 8, 40, 18},
                       {162, 6, 78, 22});
    // Both fields are for display. RegenerateElement reads the name back from its field, so what
    // stands there must be the element's own name.
    edElemType->setReadOnly(true);
    edElemName->setReadOnly(true);
    nbElems = new QStackedWidget(elementPage);
    nbElems->setObjectName(QStringLiteral("nbElems"));
    nbElems->setGeometry(0, 32, 248, 160);

    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("Controls"));
    auto* positionLabel = new QLabel(QStringLiteral("Position:"), controls);
    positionLabel->setObjectName(QStringLiteral("lblPosition"));
    positionLabel->setGeometry(6, 4, 54, 18);
    edTop = Field(controls, "edTop", nullptr, "Top position of the control", {}, {60, 2, 42, 22});
    edLeft =
        Field(controls, "edLeft", nullptr, "Left position of the control", {}, {106, 2, 42, 22});
    edWidth = Field(controls, "edWidth", nullptr, "Width of the control", {}, {152, 2, 42, 22});
    edHeight = Field(controls, "edHeight", nullptr, "Height of the control", {}, {198, 2, 42, 22});
    edCaption = Field(controls, "edCaption", "Caption:", "Caption of the control", {4, 30, 60, 18},
                      {64, 28, 176, 22});
    edFileName = Field(controls, "edFileName", "Filename:", "Bitmap or icon filename",
                       {4, 56, 60, 18}, {64, 54, 150, 22});
    btnBrowseFiles = new QPushButton(QStringLiteral("..."), controls);
    btnBrowseFiles->setObjectName(QStringLiteral("btnBrowseFiles"));
    btnBrowseFiles->setGeometry(216, 54, 24, 22);
    edValues = Field(controls, "edValues", "Values:", "List of values ( | is separator)",
                     {4, 82, 60, 18}, {64, 80, 176, 22});
    edValue =
        Field(controls, "edValue", "Value:", "Current value", {4, 108, 60, 18}, {64, 106, 176, 22});
    edStyles = Field(controls, "edStyles", "Style(s):", "Style attributes, if any",
                     {4, 134, 60, 18}, {64, 132, 96, 22});
    cbStyles = new QComboBox(controls);
    cbStyles->setObjectName(QStringLiteral("cbStyles"));
    cbStyles->setGeometry(164, 132, 76, 22);
    nbElems->addWidget(controls);

    auto* styles = new QWidget;
    styles->setObjectName(QStringLiteral("Styles"));
    edFontName =
        Field(styles, "edFontName", "Font:", "Font name", {6, 4, 54, 18}, {60, 2, 154, 22});
    btnBrowseFonts = new QPushButton(QStringLiteral("..."), styles);
    btnBrowseFonts->setObjectName(QStringLiteral("btnBrowseFonts"));
    btnBrowseFonts->setGeometry(216, 2, 24, 22);
    edFontSize = Field(styles, "edFontSize", "Size:", "Font size attribute", {6, 30, 54, 18},
                       {60, 28, 42, 22});
    cbFontBold = new QCheckBox(QStringLiteral("Bold"), styles);
    cbFontBold->setObjectName(QStringLiteral("cbFontBold"));
    cbFontBold->setGeometry(110, 28, 60, 22);
    cbFontBold->setToolTip(QStringLiteral("Font bold attribute"));
    cbFontItalic = new QCheckBox(QStringLiteral("Italic"), styles);
    cbFontItalic->setObjectName(QStringLiteral("cbFontItalic"));
    cbFontItalic->setGeometry(172, 28, 68, 22);
    cbFontItalic->setToolTip(QStringLiteral("Font italic attribute"));
    auto* alignment = new QLabel(QStringLiteral("Position:"), styles);
    alignment->setGeometry(6, 58, 54, 18);
    const auto radio = [styles](const char* name, const char* caption, const char* hint, int x) {
        auto* r = new QRadioButton(QString::fromLatin1(caption), styles);
        r->setObjectName(QString::fromLatin1(name));
        r->setGeometry(x, 56, 60, 22);
        r->setToolTip(QString::fromLatin1(hint));
        // Qt does not let a button of an exclusive group be cleared without another being set, but
        // a style may have no alignment. SetAlignment keeps at most one button set instead.
        r->setAutoExclusive(false);
        return r;
    };
    rbLeft = radio("rbLeft", "Left", "Text left justification", 60);
    rbCenter = radio("rbCenter", "Center", "Text center justification", 120);
    rbRight = radio("rbRight", "Right", "Text right justification", 186);
    const auto colourBox = [this, styles](const char* name, const char* caption, const char* hint,
                                          int y) {
        auto* label = new QLabel(QString::fromLatin1(caption), styles);
        label->setGeometry(4, y + 2, 64, 18);
        auto* box = new QComboBox(styles);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        box->addItems(ColourNames());
        box->setCurrentIndex(-1);
        box->setGeometry(68, y, 120, 22);
        box->setToolTip(QString::fromLatin1(hint));
        box->installEventFilter(this);
        // In an editable combo box the inner line edit gets the focus and the keys, so it needs
        // the filter too; eventFilter turns it back into its box.
        box->lineEdit()->installEventFilter(this);
        // The box is noted and not its line edit, because eventFilter hands the box to ApplyField,
        // which compares the two.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box] { lastChanged_ = box; });
        // A colour picked from the list is applied at once; a typed one waits until the box is
        // left or Enter is pressed.
        connect(box, &QComboBox::activated, this, [this] { RegenerateElement(); });
        label->setBuddy(box);
        return box;
    };
    cbBackColor = colourBox("cbBackColor", "Backgrnd:", "Background color", 86);
    cbForeColor = colourBox("cbForeColor", "Foregrnd:", "Foreground color", 114);
    nbElems->addWidget(styles);
    PageControl->addTab(elementPage, QStringLiteral("Dialog Element"));

    // The filter gives these widgets their hint on focus. Their changes arrive through their own
    // signals, and since lastChanged_ is not set to them, ApplyField passes them over.
    for (QWidget* w : std::initializer_list<QWidget*>{cbFontBold, cbFontItalic, rbLeft, rbCenter,
                                                      rbRight, cbStyles})
        w->installEventFilter(this);
    connect(cbFontBold, &QCheckBox::clicked, this, [this] { RegenerateElement(); });
    connect(cbFontItalic, &QCheckBox::clicked, this, [this] { RegenerateElement(); });
    for (QRadioButton* r : {rbLeft, rbCenter, rbRight})
        connect(r, &QRadioButton::clicked, this, [this, r] {
            // With exclusion off, clicking a button that is already set clears it. SetAlignment
            // sets it again and clears the other two.
            SetAlignment(r);
            RegenerateElement();
        });
    connect(cbStyles, &QComboBox::activated, this, &TDlgEditor::ChooseStyle);
    connect(btnBrowseFiles, &QPushButton::clicked, this, &TDlgEditor::BrowseFiles);
    connect(btnBrowseFonts, &QPushButton::clicked, this, &TDlgEditor::BrowseFonts);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(8, 232, 76, 26);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(92, 232, 76, 26);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setGeometry(176, 232, 76, 26);
    connect(btnOK, &QPushButton::clicked, this, &TDlgEditor::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TDlgEditor::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TDlgEditor::ShowHelp);

    sbHintPanel = new QLabel(this);
    sbHintPanel->setObjectName(QStringLiteral("sbHintPanel"));
    sbHintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    sbHintPanel->setGeometry(0, 264, 260, 18);

    // Connected last, because adding the first tab makes it current and would call PageChanged
    // while the pages are still being made.
    connect(PageControl, &QTabWidget::currentChanged, this, &TDlgEditor::PageChanged);
}

void TDlgEditor::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) RaiseCopyOnce();
}

void TDlgEditor::RaiseCopyOnce() {
    // The request stays pending until all of this holds. The timer in ReadDescription and the
    // activation of the editor may come in either order, so both call this method and the later
    // one raises the copy.
    if (!raiseCopy_ || !isActiveWindow() || copy_ == nullptr || !copy_->isVisible()) return;
    raiseCopy_ = false;
    copy_->raise();
}

void TDlgEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event can come again for an editor that is already set up. An existing copy means the
    // description has been read, and reading it again would drop the edits made since.
    if (copy_ != nullptr || closing_) return;
    if (!settings_.ReadFormPos(settings::kDialogEditor, *this)) move(24, 48);
    // Signals are blocked so that going back to the first page does not run PageChanged before
    // there is a description to show.
    PageControl->blockSignals(true);
    PageControl->setCurrentIndex(kDialogPage);
    PageControl->blockSignals(false);
    ReadDescription();
    // Cleared after the reading, so that only what the user does from here on leads to the
    // question when cancelling.
    modified_ = false;
    lastChanged_ = nullptr;
}

// Reading and writing the description.

void TDlgEditor::ReadDescription() {
    // While this is set, DlgResized ignores the copy's size changes, which come from building it
    // and not from the user.
    reading_ = true;
    DestroyCopy();
    selectedControl_ = nullptr;
    // An empty buffer starts as an empty dialog 240 wide and 160 high; the top of -1 makes it
    // centred.
    if (buffer_.empty()) buffer_.push_back(Ascii("DIALOG CREATE,Title,-1,0,240,160"));
    const DialogModel model = ParseDialog(buffer_);
    // No field shows the command, so it is kept here for WriteDescription.
    command_ = model.command;

    DesignHooks hooks;
    hooks.controlClick = [this](QWidget* control) { ControlClick(control); };
    hooks.controlMouseDown = [this](QWidget* control, QMouseEvent* event) {
        const QPoint at = event->globalPosition().toPoint();
        // The position is passed only for the left button, which may go on to drag the control.
        // ControlClick uses the pointer during the call and does not keep it, so a local is
        // enough.
        ControlClick(control, event->button() == Qt::LeftButton ? &at : nullptr);
    };
    hooks.formResize = [this] { DlgResized(); };
    hooks.formClick = [this] { FormClick(); };
    // The copy reports into errors_, where the loop below looks for the failure of each element.
    copy_ = new TDlgForm(DesignDialogContext(errors_, hooks_.scriptFolder, &designEvents_), nullptr,
                         std::move(hooks));
    // A window of its own that belongs to the editor, so that it takes the mouse while the
    // editor is modal. As a dialog window of the editor it is transient for it, and the
    // window manager keeps it above the editor and so above the environment's windows.
    copy_->setParent(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    copy_->setObjectName(QStringLiteral("DesignCopy"));
    handle_ = new TStretchHandle(copy_);
    handle_->SetGridX(2);
    handle_->SetGridY(2);
    // The position fields follow when the mouse button is let go, not during the drag.
    connect(handle_, &TStretchHandle::MouseUp, this, &TDlgEditor::UpdatePosition);

    edDlgTitle->setText(Q(model.title));
    edDlgTop->setText(Q(model.top));
    edDlgLeft->setText(Q(model.left));
    edDlgWidth->setText(Q(model.width));
    edDlgHeight->setText(Q(model.height));
    // The texts as read are the base against which ApplyDialogField tells a real change from a
    // field that was merely left.
    appliedTexts_.clear();
    for (QLineEdit* field : {edDlgTitle, edDlgTop, edDlgLeft, edDlgWidth, edDlgHeight})
        appliedTexts_[field] = field->text();
    centred_ = model.Centred();
    copy_->setWindowTitle(platform::PlainWindowTitle(Q(model.title)));
    copy_->Place(model.Top(), model.Left(), model.Width(), model.Height());

    lbElements->clear();
    // From here on row n of the list stands for elements_[n]; adding, deleting and moving must
    // keep the two in step.
    elements_ = model.elements;
    // Failures are gathered and reported at the end, so that no message interrupts the building. A
    // failed element keeps its row and can still be edited.
    std::vector<Text> failed;
    for (const ElementModel& element : elements_) {
        // Cleared for each element, so that the code tested below belongs to this one alone.
        errors_.Clear();
        copy_->BuildElement(element);
        const Text text = WriteElement(element);
        lbElements->addItem(Q(text));
        if (errors_.LastCode() > 0) failed.push_back(text);
    }
    copy_->SetSizeable(true);
    PlaceCopy();
    // While the editor is being shown its window is not mapped yet: the copy follows it,
    // and is raised once the editor is active (the window manager puts a window it has
    // just activated on top), so that it stands over the editor, not under it.
    if (windowHandle() != nullptr && windowHandle()->isExposed()) {
        copy_->show();
    } else {
        raiseCopy_ = true;
        // The copy is the timer's context object, so the call is dropped if the copy is deleted
        // before it runs.
        QTimer::singleShot(0, copy_, [this, copy = copy_] {
            // Showing it moves and sizes nothing the user did.
            reading_ = true;
            copy->show();
            reading_ = false;
            RaiseCopyOnce();
        });
    }
    reading_ = false;
    for (const Text& text : failed)
        Message(QStringLiteral("Error in element: ") + Q(text), kExclamation);
    if (model.embeddedExpression)
        Message(QStringLiteral("Dialog Editor cannot interpret the result of functions or "
                               "variables embedded\rwithin the dialog description. Dialog may "
                               "be created incorrectly."),
                kExclamation);
}

void TDlgEditor::PlaceCopy() {
    if (copy_ == nullptr) return;
    if (centred_) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        const QRect area = screen->availableGeometry();
        // The screen area may start beside a panel, so its own origin is added. In an area 1920
        // wide that starts at 0, a copy 240 wide goes to 840.
        copy_->move(area.x() + (area.width() - copy_->width()) / 2,
                    area.y() + (area.height() - copy_->height()) / 2);
    } else {
        // The fields stand in the order top, left, but move() takes the left position first.
        copy_->move(NumberField(T(edDlgLeft->text()), 0), NumberField(T(edDlgTop->text()), 0));
    }
}

void TDlgEditor::DestroyCopy() {
    if (copy_ == nullptr) return;
    // The handle lets go of its control before the controls are deleted with the copy.
    if (handle_ != nullptr) handle_->Detach();
    selectedControl_ = nullptr;
    TDlgForm* copy = copy_;
    // The members are cleared before the delete, so that a hook called while the copy is torn down
    // finds no copy and returns.
    copy_ = nullptr;
    handle_ = nullptr;
    delete copy;
}

void TDlgEditor::WriteDescription() {
    // The copy is gone after this method, so a caller must go on to ReadDescription or close the
    // editor. Element texts come from elements_ and not from the page, so a field still being
    // typed in has to be applied first, as Refresh and done() do.
    DetachHandle();
    selectedControl_ = nullptr;
    DestroyCopy();
    DialogModel model;
    model.command = command_;
    model.title = T(edDlgTitle->text());
    model.top = T(edDlgTop->text());
    model.left = T(edDlgLeft->text());
    model.width = T(edDlgWidth->text());
    model.height = T(edDlgHeight->text());
    model.elements = elements_;
    buffer_ = WriteDialog(model);
}

void TDlgEditor::Refresh() {
    // A field being typed in is taken first, as leaving it would.
    if (lastChanged_ != nullptr) ApplyField(lastChanged_);
    // The row and the page are noted now, because ReadDescription clears the list and fills it
    // again.
    const int row = SelectedRow();
    const bool onElement = PageControl->currentIndex() == kElementPage;
    WriteDescription();
    // Events are served here while copy_ is null. Whatever they can reach has to allow for that,
    // as ApplyField, DlgResized and ControlSelected do.
    PumpMessagesFor(200);
    ReadDescription();
    // The list has been filled anew, so the old row is checked against its new length.
    if (row >= 0 && row < lbElements->count()) SelectItem(row);
    if (onElement) FillElementPage();
}

std::vector<Text> TDlgEditor::ElementTexts() const {
    std::vector<Text> texts;
    for (int row = 0; row < lbElements->count(); ++row)
        texts.push_back(T(lbElements->item(row)->text()));
    return texts;
}

// The element page.

int TDlgEditor::SelectedRow() const {
    return lbElements->currentRow();
}

void TDlgEditor::SelectItem(int row) {
    // A row outside the list clears the selection. Selecting a row does not fill the element page;
    // callers that show the page do that themselves.
    if (row < 0 || row >= lbElements->count()) {
        lbElements->setCurrentRow(-1);
        return;
    }
    lbElements->setCurrentRow(row);
}

void TDlgEditor::PageChanged(int index) {
    if (index == kDialogPage) {
        // The handle belongs to the element page; on the dialog page no control is being edited.
        DetachHandle();
        PageControl->setFocus();
    } else {
        FillElementPage();
    }
}

void TDlgEditor::FillElementPage() {
    DetachHandle();
    selectedControl_ = nullptr;
    // The fields are about to be overwritten, so a field noted as changed no longer holds text to
    // apply.
    lastChanged_ = nullptr;
    const int row = SelectedRow();
    // The fields belong to this row even if the list's selection moves on. RegenerateElement and
    // RestoreField therefore use shownRow_ and not the current row.
    shownRow_ = row;
    // Without a valid row the page is filled from an empty element, so the code below needs no
    // second path.
    const ElementModel empty;
    const ElementModel& e =
        row >= 0 && row < int(elements_.size()) ? elements_[size_t(row)] : empty;
    shownType_ = e.type;
    edElemType->setText(row >= 0 ? Q(TrimControl(e.typeText)) : QString());
    const ElementKind& kind = KindOf(e.type);
    const ElementLayout layout = kind.layout;
    const bool style = kind.stylesPage;
    nbElems->setCurrentIndex(style ? kStylesPage : kControlsPage);

    // A field the kind does not use is emptied as well as disabled, so that no text of the element
    // shown before stays in it.
    const auto fill = [](QLineEdit* field, bool used, TextView text) {
        field->setEnabled(used);
        field->setText(used ? Q(text) : QString());
        for (QLabel* label : field->parentWidget()->findChildren<QLabel*>())
            if (label->buddy() == field) label->setEnabled(used);
    };
    fill(edElemName, layout.name, e.name);
    // A style holds font, size, attributes, background and foreground in that order. Trailing ones
    // may be missing and read as empty.
    const auto styleField = [&e](size_t i) {
        return i < e.styles.size() ? TextView(e.styles[i]) : TextView();
    };
    if (style) {
        fill(edFontName, true, styleField(0));
        fill(edFontSize, true, styleField(1));
        const Text attributes = UpperAsciiCopy(styleField(2));
        // The search runs on an upper-case copy, so "bi" sets both boxes just as "BI" does.
        cbFontBold->setChecked(attributes.find(U'B') != Text::npos);
        cbFontItalic->setChecked(attributes.find(U'I') != Text::npos);
        // The last alignment letter is the one the style has.
        QRadioButton* aligned = nullptr;
        for (char32_t c : attributes) {
            if (c == U'L') aligned = rbLeft;
            if (c == U'C') aligned = rbCenter;
            if (c == U'R') aligned = rbRight;
        }
        // With "LC" the later letter wins and Center is set. With "B" alone the pointer is still
        // null, and all three buttons are cleared.
        SetAlignment(aligned);
        cbBackColor->setEditText(Q(styleField(3)));
        cbForeColor->setEditText(Q(styleField(4)));
    } else {
        for (size_t i = 0; i < 4; ++i)
            fill(std::array{edTop, edLeft, edWidth, edHeight}[i], layout.position, e.position[i]);
        // This caption serves four fields and has no buddy, so the fill helper cannot reach it; it
        // is found by its object name.
        if (QLabel* label =
                nbElems->widget(kControlsPage)->findChild<QLabel*>(QStringLiteral("lblPosition")))
            label->setEnabled(layout.position);
        fill(edCaption, layout.caption, e.caption);
        fill(edFileName, layout.fileName, e.fileName);
        btnBrowseFiles->setEnabled(layout.fileName);
        fill(edValues, layout.values, e.values);
        fill(edValue, layout.value, e.value);
        const bool styled = layout.styles != ElementLayout::Styles::None;
        // The styles are shown as one text with semicolons, which RegenerateElement splits again.
        fill(edStyles, styled, JoinFields(e.styles));
        cbStyles->clear();
        if (styled) {
            for (std::string_view keyword : kind.offeredStyles)
                cbStyles->addItem(QString::fromLatin1(keyword.data(), qsizetype(keyword.size())));
            // The dialog's own named styles follow the keywords of the kind. They are read from
            // the copy, so without a copy only the keywords are offered.
            if (copy_ != nullptr)
                for (const NamedStyle& named : copy_->Styles().Styles())
                    cbStyles->addItem(Q(named.name));
        }
        // No entry stays chosen, because the box only adds to edStyles and does not show the
        // element's state.
        cbStyles->setCurrentIndex(-1);
        cbStyles->setEnabled(styled);
    }

    if (copy_ == nullptr || row < 0) return;
    // An element without a widget on the copy gives null here, and then no handle is attached.
    selectedControl_ = qobject_cast<QWidget*>(copy_->ControlOf(e));
    if (selectedControl_ != nullptr && kind.handles) AttachHandle(selectedControl_);
}

void TDlgEditor::AttachHandle(QWidget* control) {
    if (handle_ == nullptr || control == nullptr) return;
    handle_->Attach(control);
    // The frame as attached is what UpdatePosition compares with, to see which sides the user has
    // moved.
    attachedFrame_ = handle_->geometry();
}

void TDlgEditor::DetachHandle() {
    if (handle_ != nullptr) handle_->Detach();
}

// Null clears all three buttons, which stands for a style without an alignment letter.
void TDlgEditor::SetAlignment(QRadioButton* on) {
    for (QRadioButton* r : {rbLeft, rbCenter, rbRight})
        r->setChecked(r == on);
}

void TDlgEditor::RegenerateElement() {
    const int row = shownRow_;
    // The type text is empty when no element is shown. An element of invalid type is left alone,
    // so that its line is not rewritten from fields that do not describe it.
    if (edElemType->text().isEmpty() || row < 0 || row >= int(elements_.size()) ||
        shownType_ == ElementType::Invalid)
        return;
    // The work starts from the stored element, so parts its kind does not show on the page keep
    // their values.
    ElementModel e = elements_[size_t(row)];
    const ElementLayout layout = KindOf(e.type).layout;
    if (layout.name) e.name = T(edElemName->text());
    if (KindOf(e.type).stylesPage) {
        // The first style is on the page; further styles of the element stay as they are.
        if (e.styles.size() < 5) e.styles.resize(5);
        // The letters are put together afresh in a fixed order: bold and centred gives "BC", also
        // when the style said "cb" before.
        Text attributes;
        if (cbFontBold->isChecked()) attributes += U'B';
        if (cbFontItalic->isChecked()) attributes += U'I';
        if (rbLeft->isChecked()) attributes += U'L';
        if (rbCenter->isChecked()) attributes += U'C';
        if (rbRight->isChecked()) attributes += U'R';
        e.styles[0] = T(edFontName->text());
        e.styles[1] = T(edFontSize->text());
        e.styles[2] = attributes;
        e.styles[3] = T(cbBackColor->currentText());
        e.styles[4] = T(cbForeColor->currentText());
    } else {
        if (layout.position) {
            e.position[0] = T(edTop->text());
            e.position[1] = T(edLeft->text());
            e.position[2] = T(edWidth->text());
            e.position[3] = T(edHeight->text());
        }
        if (layout.caption) e.caption = T(edCaption->text());
        if (layout.fileName) e.fileName = T(edFileName->text());
        if (layout.values) e.values = T(edValues->text());
        if (layout.value) e.value = T(edValue->text());
        if (layout.styles != ElementLayout::Styles::None)
            e.styles = SplitFields(T(edStyles->text()));
        else
            e.styles.clear();
    }
    e.Compact();
    elements_[size_t(row)] = e;
    // The row's text is written from the same element that was just stored, which keeps the list
    // and the model alike.
    lbElements->item(row)->setText(Q(WriteElement(e)));
    // The selection may have moved away from the element on the page; it is brought back to the
    // one that changed.
    SelectItem(row);
    ShowOnCopy(e);
    modified_ = true;
}

// Applying field changes.

bool TDlgEditor::eventFilter(QObject* watched, QEvent* event) {
    QWidget* field = qobject_cast<QWidget*>(watched);
    // Events of a colour box come from the line edit inside it, whose parent is the box. The box
    // has the hint and is what lastChanged_ holds, so it takes the line edit's place.
    if (auto* box = qobject_cast<QComboBox*>(watched ? watched->parent() : nullptr);
        box != nullptr && (box == cbBackColor || box == cbForeColor))
        field = box;
    switch (event->type()) {
        case QEvent::FocusIn:
            if (field != nullptr) sbHintPanel->setText(field->toolTip());
            break;
        case QEvent::FocusOut:
            // While the editor closes, fields lose the focus too, but the last one has already
            // been applied in done().
            if (field != nullptr && !closing_) ApplyField(field);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter in a field applies it and goes no further; passed on, it would press the
            // default OK button. The list is left out and gets the key as usual.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && field != nullptr &&
                field != lbElements) {
                ApplyField(field);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TDlgEditor::ApplyField(QWidget* field) {
    // ApplyDialogField uses the copy without a test of its own and relies on this one.
    if (copy_ == nullptr) return;
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (edit == edDlgTitle || edit == edDlgTop || edit == edDlgLeft || edit == edDlgWidth ||
        edit == edDlgHeight) {
        lastChanged_ = nullptr;
        ApplyDialogField(edit);
        return;
    }
    // An element field is applied only if it was typed in, so that going through the fields does
    // not rewrite the element.
    if (field == nullptr || field != lastChanged_) return;
    // Cleared before applying: a message about a bad number takes the focus away, and the field's
    // FocusOut must not apply the same text a second time.
    lastChanged_ = nullptr;
    if (edit != nullptr)
        ApplyElementField(edit);
    else
        RegenerateElement();  // a colour box
}

std::optional<int32_t> TDlgEditor::NumberIn(QLineEdit* field) {
    const Text text = T(field->text());
    // A blank field gives no number and no message; only text that is not a number is reported.
    if (TrimControl(text).empty()) return std::nullopt;
    const int32_t number = ToInteger(text);
    if (number == kNonNumeric) {
        Message(field->text() + QStringLiteral(" is not a valid number"), kExclamation);
        return std::nullopt;
    }
    return number;
}

void TDlgEditor::RestoreField(QLineEdit* field) {
    // A number that was refused leaves the field as the element has it, so that it is
    // never written back later by another change.
    if (shownRow_ < 0 || shownRow_ >= int(elements_.size())) return;
    const ElementModel& e = elements_[size_t(shownRow_)];
    // Positions 0 to 3 are top, left, width and height, the order in which FillElementPage shows
    // them. setText does not mark the field as changed.
    if (field == edTop) field->setText(Q(e.position[0]));
    if (field == edLeft) field->setText(Q(e.position[1]));
    if (field == edWidth) field->setText(Q(e.position[2]));
    if (field == edHeight) field->setText(Q(e.position[3]));
}

void TDlgEditor::ApplyDialogField(QLineEdit* field) {
    // Leaving a field applies it again; only a new text is a change of the dialog.
    const bool changed = appliedTexts_.value(field) != field->text();
    // The title is the one dialog field that is not a number, so it is finished before NumberIn
    // could refuse it.
    if (field == edDlgTitle) {
        copy_->setWindowTitle(platform::PlainWindowTitle(field->text()));
        appliedTexts_[field] = field->text();
        if (changed) modified_ = true;
        return;
    }
    const std::optional<int32_t> number = NumberIn(field);
    if (!number) {
        // The geometry stays as the copy has it.
        if (field == edDlgTop)
            field->setText(centred_ ? QStringLiteral("-1") : QString::number(copy_->y()));
        if (field == edDlgLeft && !centred_) field->setText(QString::number(copy_->x()));
        if (field == edDlgWidth) field->setText(QString::number(copy_->width()));
        if (field == edDlgHeight) field->setText(QString::number(copy_->height()));
        return;
    }
    if (field == edDlgTop) {
        // Any negative top means centred and is written as -1, so -5 becomes -1.
        if (*number < 0) {
            field->setText(QStringLiteral("-1"));
            centred_ = true;
        } else {
            centred_ = false;
            copy_->move(copy_->x(), *number);
        }
        // When centring has just ended, the left field counts again too, so the copy is placed
        // from both fields.
        PlaceCopy();
    } else if (field == edDlgLeft) {
        // In a centred dialog the left value stays in its field and takes effect once the top is
        // no longer negative.
        if (!centred_) copy_->move(*number, copy_->y());
    } else if (field == edDlgWidth) {
        copy_->resize(std::max(*number, 0), copy_->height());
    } else if (field == edDlgHeight) {
        copy_->resize(copy_->width(), std::max(*number, 0));
    }
    // Noted after the branches above, because the top field may have been rewritten to -1 there.
    appliedTexts_[field] = field->text();
    if (changed) modified_ = true;
}

// Every field goes into the element first; the design copy then shows the element as
// the builder would (TDlgForm::ShowElement). A position outside 0 to 2000, or one that is
// not a number, is not taken.
void TDlgEditor::ApplyElementField(QLineEdit* field) {
    if ((field == edTop || field == edLeft || field == edWidth || field == edHeight) &&
        !field->text().isEmpty()) {
        const std::optional<int32_t> number = NumberIn(field);
        // The limits themselves are taken: 0 and 2000 pass, while -1 and 2001 put the old text
        // back. An empty field skips this test and leaves the position empty.
        if (!number || *number < 0 || *number > 2000) {
            RestoreField(field);
            return;
        }
    }
    RegenerateElement();
}

void TDlgEditor::ShowOnCopy(const ElementModel& e) {
    if (copy_ == nullptr || !copy_->ShowElement(e)) return;
    // The handle follows the control it lies over.
    if (handle_ != nullptr && handle_->Attached() && selectedControl_ != nullptr &&
        copy_->ControlOf(e) == selectedControl_) {
        handle_->Refit();
        // The frame is noted again after the refit. Otherwise the next drag would take a typed
        // change for a movement by the mouse.
        attachedFrame_ = handle_->geometry();
    }
}

void TDlgEditor::ChooseStyle(int index) {
    if (index < 0) return;
    QString styles = edStyles->text();
    // The new style is added after the ones already there: "A" and a chosen "B" give "A;B".
    if (!styles.isEmpty()) styles += QLatin1Char(';');
    styles += cbStyles->itemText(index);
    edStyles->setText(styles);
    cbStyles->setCurrentIndex(-1);
    // setText does not mark edStyles as changed, so the element is updated directly and not
    // through ApplyField.
    RegenerateElement();
}

void TDlgEditor::BrowseFiles() {
    QString chosen;
    if (hooks_.browseFile) {
        chosen = hooks_.browseFile(this, edFileName->text());
    } else {
        chosen = QFileDialog::getOpenFileName(
            this, QString(), edFileName->text(),
            QStringLiteral("Bitmap files (*.bmp);;Executable files (*.exe);;Icon files (*.ico)"));
    }
    // An empty name means that nothing was chosen; the field keeps its text.
    if (chosen.isEmpty()) return;
    edFileName->setText(chosen);
    // Text set by code does not mark the field, and ApplyField skips an element field that is not
    // marked.
    lastChanged_ = edFileName;
    ApplyField(edFileName);
}

void TDlgEditor::BrowseFonts() {
    QFont font(edFontName->text());
    const int32_t size = ToInteger(T(edFontSize->text()));
    // A missing size, one that is not a number or one of 0 or less opens the font dialog at 8
    // points.
    font.setPointSize(size == kNonNumeric || size <= 0 ? 8 : size);
    font.setBold(cbFontBold->isChecked());
    font.setItalic(cbFontItalic->isChecked());
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(
        &ok, font, this, QString(), QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
    if (!ok) return;
    edFontName->setText(chosen.family());
    // The sizes offered run from 6 to 48 points.
    edFontSize->setText(QString::number(std::clamp(chosen.pointSize(), 6, 48)));
    cbFontBold->setChecked(chosen.bold());
    cbFontItalic->setChecked(chosen.italic());
    // None of the calls above starts an update by itself, so the font's four properties go into
    // the element in one step.
    RegenerateElement();
}

// The design surface's calls.

void TDlgEditor::ControlClick(QWidget* control, const QPoint* pressAt) {
    // Let go first, so that no handle stays on the old control if the new one turns out to have no
    // element.
    if (handle_ != nullptr && handle_->Attached()) handle_->Detach();
    sbHintPanel->setText(QStringLiteral("Drag control to position and size"));
    ControlSelected(control);
    // The new handle was attached through FillElementPage. Passing it the press in its own
    // coordinates lets one press both select a control and begin to drag it.
    if (pressAt != nullptr && handle_ != nullptr && handle_->Attached() &&
        selectedControl_ == control)
        handle_->StartDrag(handle_->mapFromGlobal(*pressAt));
}

void TDlgEditor::ControlSelected(QWidget* control) {
    if (copy_ == nullptr || control == nullptr) return;
    const Text name = ComponentName(*copy_, control);
    if (name.empty()) return;
    for (int row = 0; row < int(elements_.size()); ++row) {
        const ElementModel& e = elements_[size_t(row)];
        // Kinds without a name are skipped, since a component found by its name cannot be theirs.
        // Letter case does not count.
        if (KindOf(e.type).layout.name && EqualsIgnoringAsciiCase(e.name, name)) {
            SelectItem(row);
            // The page is switched without its signal and then filled directly. The signal would
            // not come if the page were already showing, and would fill the page twice if it were
            // not.
            PageControl->blockSignals(true);
            PageControl->setCurrentIndex(kElementPage);
            PageControl->blockSignals(false);
            FillElementPage();
            activateWindow();
            return;
        }
    }
}

void TDlgEditor::UpdatePosition() {
    if (handle_ == nullptr || !handle_->Attached()) return;
    const QRect h = handle_->geometry();
    // A click that moved nothing is no change of the element.
    if (h == attachedFrame_) return;
    // The handle's frame starts 2 pixels outside the control and is 5 larger each way: a frame at
    // y 48 and 85 wide gives top 50 and width 80. Only sides that moved are written, so the other
    // fields keep their texts.
    if (h.y() != attachedFrame_.y()) edTop->setText(QString::number(h.y() + 2));
    if (h.x() != attachedFrame_.x()) edLeft->setText(QString::number(h.x() + 2));
    if (h.width() != attachedFrame_.width()) edWidth->setText(QString::number(h.width() - 5));
    if (h.height() != attachedFrame_.height()) edHeight->setText(QString::number(h.height() - 5));
    // Stored before the update, so that the same frame reported again counts as no movement.
    attachedFrame_ = h;
    RegenerateElement();
}

void TDlgEditor::DlgResized() {
    // Size changes from building the copy or from closing are no edits.
    if (reading_ || copy_ == nullptr || closing_) return;
    bool changed = false;
    const auto put = [this, &changed](QLineEdit* field, int value) {
        // A field that already has the value keeps its text, and the dialog does not count as
        // changed on its account.
        if (NumberField(T(field->text()), kNonNumeric) == value) return;
        field->setText(QString::number(value));
        // Noted as applied along with the field, so that leaving it later is not taken for another
        // change.
        appliedTexts_[field] = field->text();
        changed = true;
    };
    // A centred dialog keeps its -1; the place where the copy happens to stand is not written into
    // the fields.
    if (!centred_) {
        put(edDlgTop, copy_->y());
        put(edDlgLeft, copy_->x());
    }
    put(edDlgWidth, copy_->width());
    put(edDlgHeight, copy_->height());
    if (changed) modified_ = true;
}

void TDlgEditor::FormClick() {
    // Setting the page that is already current emits no signal, so PageChanged is called directly
    // to take the handle off.
    if (PageControl->currentIndex() == kDialogPage)
        PageChanged(kDialogPage);
    else
        PageControl->setCurrentIndex(kDialogPage);
}

// The element list's commands.

void TDlgEditor::Beep() {
    if (hooks_.beep)
        hooks_.beep();
    else
        QApplication::beep();
}

int TDlgEditor::Message(const QString& text, int flags) {
    // The hook has to return the same codes as the message box, because callers compare the result
    // with kYes.
    if (hooks_.showMessage) return hooks_.showMessage(kCaption, text, flags);
    return platform::ShowMessageBox(kCaption, text, flags);
}

void TDlgEditor::EditItem() {
    if (SelectedRow() < 0) {
        Beep();
        return;
    }
    DetachHandle();
    // When the element page is already open no page change follows, so it is filled here.
    // Otherwise the switch fills it through PageChanged.
    if (PageControl->currentIndex() == kElementPage)
        FillElementPage();
    else
        PageControl->setCurrentIndex(kElementPage);
}

void TDlgEditor::AddItem() {
    if (copy_ == nullptr) return;
    DetachHandle();
    // The dialog holds a reference to the copy, which therefore has to stay in place until the
    // dialog is done.
    TAddEleDlg dialog(*copy_, this, hooks_.showMessage, hooks_.showHelp);
    // When driveAddDialog is set it decides alone, and the dialog is not run.
    const bool taken = driveAddDialog ? driveAddDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!taken || dialog.Description().empty()) return;
    const ElementModel element = ParseElement(dialog.Description());
    int row = int(elements_.size());
    switch (KindOf(element.type).placement) {
        case Placement::End:
            break;
        case Placement::Top:
            row = 0;
            break;
        case Placement::AfterStyles:
            row = 0;
            // Steps over the rows at the top that begin with STYLE: after two of them the new
            // element gets row 2, in front of the first row of another type.
            while (row < int(elements_.size()) &&
                   EqualsIgnoringAsciiCase(TextView(T(lbElements->item(row)->text())).substr(0, 5),
                                           U"STYLE"))
                ++row;
            break;
    }
    // The element and its row go in at the same index, which keeps the list and elements_ in step.
    elements_.insert(elements_.begin() + row, element);
    lbElements->insertItem(row, Q(dialog.Description()));
    SelectItem(row);
    errors_.Clear();
    copy_->BuildElement(element);
    errors_.Clear();
    modified_ = true;
    // SelectItem has already chosen the new row, so this opens the element page on the new
    // element.
    EditItem();
}

void TDlgEditor::DeleteItem() {
    const int row = SelectedRow();
    if (row < 0) {
        Beep();
        return;
    }
    const QString text = lbElements->item(row)->text();
    if (Message(QStringLiteral("Delete dialog element ") + text, kYesNoQuestion) == kYes) {
        elements_.erase(elements_.begin() + row);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete lbElements->takeItem(row);
        Refresh();
    }
    // After the last row was deleted, the one before it is selected. With an empty list the result
    // is -1, which clears the selection.
    SelectItem(std::min(row, lbElements->count() - 1));
    modified_ = true;
}

void TDlgEditor::MoveUp() {
    const int row = SelectedRow();
    if (row <= 0) {
        Beep();
        return;
    }
    // Only the order in the model and the list changes here; the copy keeps the order it was built
    // in until the next Refresh.
    std::swap(elements_[size_t(row)], elements_[size_t(row - 1)]);
    // The item is taken out before it is put back, so the target index counts in the shortened
    // list: row 3 is removed and inserted at 2.
    lbElements->insertItem(row - 1, lbElements->takeItem(row));
    SelectItem(row - 1);
    modified_ = true;
}

void TDlgEditor::MoveDown() {
    const int row = SelectedRow();
    // Covers both no selection and the last row, which has nothing below it to change places with.
    if (row < 0 || row + 1 >= lbElements->count()) {
        Beep();
        return;
    }
    std::swap(elements_[size_t(row)], elements_[size_t(row + 1)]);
    // Once the item is out, its lower neighbour has moved up: row 1 is taken, the neighbour
    // becomes row 1 and the item goes in at 2.
    lbElements->insertItem(row + 1, lbElements->takeItem(row));
    SelectItem(row + 1);
    modified_ = true;
}

void TDlgEditor::ShowHelp() {
    if (!hooks_.showHelp) return;
    if (PageControl->currentIndex() == kDialogPage) {
        hooks_.showHelp(QStringLiteral("Dialog_Editor"));
        return;
    }
    const QString type = edElemType->text();
    // The topic is "de_" followed by the type's name. Without a shown element, or for a kind that
    // has no name, the general element topic is used.
    hooks_.showHelp(KindOf(shownType_).Name().empty() || type.isEmpty()
                        ? QStringLiteral("de_dialog")
                        : QStringLiteral("de_") + Q(Ascii(ElementTypeName(shownType_))));
}

void TDlgEditor::done(int result) {
    // A further call while closing goes straight to the base class, without a second question or a
    // second writing of the description.
    if (closing_) {
        QDialog::done(result);
        return;
    }
    // A key can close the dialog while a field still has the focus, so text typed but not yet
    // applied is taken now.
    if (lastChanged_ != nullptr) ApplyField(lastChanged_);
    // On the element page OK and Cancel both only lead back to the dialog page; the editor closes
    // from there.
    if (PageControl->currentIndex() == kElementPage) {
        PageControl->setCurrentIndex(kDialogPage);
        return;
    }
    if (result != QDialog::Accepted && modified_ &&
        Message(QStringLiteral("Dialog has changed. Are you sure you want to cancel?"),
                kYesNoQuestion | kSecondDefault) != kYes)
        return;
    // Set before the copy is taken down, so that the focus and size events this causes are no
    // longer applied as edits.
    closing_ = true;
    if (copy_ != nullptr) copy_->SetSizeable(false);
    WriteDescription();
    if (hooks_.designEvents != nullptr) {
        // The events of the final element list, built once more without showing them.
        RecordedErrors ignored;
        std::vector<Text> events;
        {
            // The form was given a pointer to events, so it lives in a block of its own and is
            // gone before the list is moved out.
            TDlgForm probe(DesignDialogContext(ignored, hooks_.scriptFolder, &events));
            for (const ElementModel& element : ParseDialog(buffer_).elements)
                probe.BuildElement(element);
        }
        *hooks_.designEvents = std::move(events);
    }
    QDialog::done(result);
}
