// SPDX-License-Identifier: MIT
// The dialog form: placement, showing, closing, dropped files, focus and design hooks.
#include "dialogs/dlg_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QUrl>

#include <algorithm>

#include "platform/gui/settings_store.h"

namespace {

// Collects the paths of the local files in a drag. Remote URLs are left out, so a drag of web
// links alone gives an empty list, which HandleDrag treats as not meant for the dialog.
std::vector<Text> LocalFiles(const QMimeData* data) {
    std::vector<Text> files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(FromQString(url.toLocalFile()));
    return files;
}

// Rounded to the nearest whole number, with 96 when there is no screen. The constructor derives
// the base height from it: 96 / 6 + 2 = 18, and 120 / 6 + 2 = 22.
int LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? int(screen->logicalDotsPerInchY() + 0.5) : 96;
}

}  // namespace

void InstallFontSubstitutes() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                               QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(
        QStringLiteral("Times New Roman"),
        {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}

// mode_ is read from context_ after the parameter has been moved into it, so context_ must stay
// declared before mode_ in the class: members are initialised in declaration order.
TDlgForm::TDlgForm(DialogBuildContext context, DialogSession* session, DesignHooks hooks)
    : QDialog(nullptr),
      context_(std::move(context)),
      mode_(context_.designMode ? Mode::Design : Mode::Run),
      session_(session),
      hooks_(std::move(hooks)) {
    InstallFontSubstitutes();
    // A design copy given an outside event list writes there instead of into its own list. The
    // list is emptied first, so that names from an earlier copy do not mix with those of this one.
    if (mode_ == Mode::Design && context_.designEvents != nullptr) {
        designEvents_ = context_.designEvents;
        designEvents_->clear();
    }
    // Closing the dialog must not end the application, even when it is the last open window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Visual Grovane"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    if (windowIcon().isNull()) setWindowIcon(QApplication::windowIcon());
    // The form's own two components: their names are always taken.
    for (const char* reserved : {"FileDlg", "DdeClientConv"}) {
        // The size is taken before the component is added, so the name maps to the slot it is
        // about to fill: FileDlg gets 0 and DdeClientConv 1. Elements therefore start at index 2.
        names_.emplace(UpperAsciiCopy(Ascii(reserved)), components_.size());
        components_.push_back({Ascii(reserved), ElementType::Invalid, nullptr});
    }
    captionHeight_ = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    baseHeight_ = LogicalDpi() / 6 + 2;
    // A fixed size makes the minimum and maximum sizes equal, which is how Place later recognises
    // a form that is not sizeable.
    setFixedSize(224, 124);
    if (mode_ == Mode::Run)
        connect(qApp, &QApplication::focusChanged, this, &TDlgForm::OnFocusChanged);
}

TDlgForm::~TDlgForm() {
    // The controls die after this body: nothing may reach the form's members meanwhile.
    // (Once this body has run, event filters and slots of this class are no longer called.)
    disconnect(qApp, nullptr, this, nullptr);
    designHooks_.clear();
    exitComponents_.clear();
}

// A negative top sets centring and leaves the stored top and left untouched; left is then ignored.
// Place(-1, 50, 200, 100) centres a 200 x 100 client area. Negative sizes count as 0.
void TDlgForm::Place(int top, int left, int width, int height) {
    centred_ = top < 0;
    if (!centred_) {
        top_ = top;
        left_ = left;
    }
    const QSize size(std::max(0, width), std::max(0, height));
    // On a fixed form resize() would be held to the old size by the limits, so the limits
    // themselves have to move.
    if (minimumSize() == maximumSize())
        setFixedSize(size);
    else
        resize(size);
}

void TDlgForm::SetSizeable(bool sizeable) {
    if (sizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Freezes the form at the size it has now, not at an earlier fixed size.
        setFixedSize(size());
    }
}

int TDlgForm::CaptionHeight() const {
    if (isVisible()) {
        // The client area's top minus the frame's: 130 - 102 gives a caption of 28. The difference
        // is 0 while the window has no frame around it, and the style's estimate is used then.
        const int frameTop = geometry().top() - frameGeometry().top();
        if (frameTop > 0) return frameTop;
    }
    return captionHeight_;
}

// Builds the flags afresh from the option fields. Qt hides a visible window when its flags change,
// so this has to run before show().
void TDlgForm::ApplyWindowFlags() {
    Qt::WindowFlags flags = smallCaption_ ? Qt::Tool : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // NOSYS outweighs NOMIN: without the system menu there is neither a close nor a minimise
    // button, whatever noMinimise_ says.
    if (!noSystemMenu_) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (!noMinimise_) flags |= Qt::WindowMinimizeButtonHint;
    }
    if (onTop_) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
}

void TDlgForm::ShowDialog() {
    ApplyWindowFlags();
    if (centred_) {
        // Centres the window with its caption in the area the desktop leaves free. With a 1920 x
        // 1040 area at 0,0, a 400 x 300 dialog and a caption of 28, it goes to x = 760 and y =
        // (1040 - 300 - 28) / 2 = 356.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        move(area.x() + (area.width() - width()) / 2,
             area.y() + (area.height() - height() - captionHeight_) / 2);
    } else {
        move(left_, top_);
    }
    // Read after the move above, so that a saved position has the last word over the placement.
    if (mode_ == Mode::Run && savePos_ && context_.placements != nullptr)
        context_.placements->ReadFormPos(settings::ScriptDialog(ToUtf8(context_.settingsKey)),
                                         *this);
    // The filter goes on the controls that exist now, so the elements have to be built before this
    // call. eventFilter then passes their drag events to HandleDrag.
    if (mode_ == Mode::Run && dropFiles_) {
        setAcceptDrops(true);
        // Boxes that take dropped text would swallow the files; the dialog takes them.
        for (QWidget* child : findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    show();
    if (onTop_) raise();
    activateWindow();
    FocusFirst();
}

// firstFocus_ is an index into components_, recorded by BuildControl, and -1 while no element can
// take the focus.
void TDlgForm::FocusFirst() {
    if (firstFocus_ < 0 || size_t(firstFocus_) >= components_.size()) return;
    QObject* object = components_[size_t(firstFocus_)].object.data();
    if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);  // a tray icon: no visible control has the focus
}

// The pointer leads into a vector that grows with each new component, so it must not be kept
// across the building of another element.
Component* TDlgForm::FindComponent(TextView name) {
    auto found = names_.find(UpperAsciiCopy(name));
    return found == names_.end() ? nullptr : &components_[found->second];
}

QMenu* TDlgForm::PopupMenu() const {
    if (popup_ < 0) return nullptr;
    return qobject_cast<QMenu*>(components_[size_t(popup_)].object.data());
}

// The one gate for dialog events: a design copy stays silent even when its context has a callback.
void TDlgForm::RaiseEvent(Text event) {
    if (mode_ == Mode::Run && context_.raiseEvent) context_.raiseEvent(std::move(event));
}

// A component named okBtn with the suffix BUTTON gives OKBTNBUTTON. A component without a name
// gives the bare suffix.
Text TDlgForm::EventName(const Component& c, const char* suffix) const {
    Text event = UpperAsciiCopy(c.name);
    event += Ascii(suffix);
    return event;
}

// Uses the same settings key as the read in ShowDialog; the two must stay alike or the position is
// not found again.
void TDlgForm::WriteSavedPosition() {
    if (mode_ == Mode::Run && savePos_ && context_.placements != nullptr)
        context_.placements->WriteFormPos(settings::ScriptDialog(ToUtf8(context_.settingsKey)),
                                          *this);
}

// Every way of closing (the close box, the system menu, DIALOG CLOSE, the window
// manager) raises CLOSE. While the run has not finished the close is refused and the
// dialog stays; file dropping is switched off all the same. A design copy raises nothing
// and refuses every close unless its context allows it.
void TDlgForm::closeEvent(QCloseEvent* event) {
    // The event goes out before mayClose is asked, so a refused close is reported to the script as
    // well.
    RaiseEvent(Ascii("CLOSE"));
    if (dropFiles_) StopAcceptingDrops();
    // A context without a mayClose callback refuses too. The position is written on an accepted
    // close alone.
    if (!context_.mayClose || !context_.mayClose()) {
        event->ignore();
        return;
    }
    WriteSavedPosition();
    event->accept();
}

// Escape closes nothing: a dialog window has no cancel button of its own.
void TDlgForm::reject() {}

void TDlgForm::contextMenuEvent(QContextMenuEvent* event) {
    if (QMenu* menu = PopupMenu()) {
        // popup() returns at once instead of waiting for a choice, so the event loop is not nested
        // here.
        menu->popup(event->globalPos());
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}

// Also throws away a drop the script has not taken yet. The filters on the controls may stay
// installed, because eventFilter and HandleDrag both test dropFiles_.
void TDlgForm::StopAcceptingDrops() {
    if (session_ != nullptr) session_->droppedFiles.reset();
    setAcceptDrops(false);
    dropFiles_ = false;
}

void TDlgForm::DropFiles(std::vector<Text> files) {
    // The conditions are tested here too because callers can hand over a list without any drag.
    // The files are stored before the event is raised, so they are there when DRAGDROP is handled.
    if (mode_ != Mode::Run || !dropFiles_ || files.empty()) return;
    // A drop that arrives before the last one was taken replaces it.
    if (session_ != nullptr) session_->droppedFiles = std::move(files);
    RaiseEvent(Ascii("DRAGDROP"));
}

// Drag enter and drag move events derive from QDropEvent, so one cast serves all three kinds. On
// false the dialog's own handlers ignore the event, while eventFilter lets the control treat it as
// usual, such as text dropped on an edit box.
bool TDlgForm::HandleDrag(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<Text> files = LocalFiles(drop->mimeData());
    if (!dropFiles_ || files.empty()) return false;
    // A copy is announced whatever the source proposed, so that a file manager does not take the
    // drop for a move.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) DropFiles(std::move(files));
    return true;
}

void TDlgForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!HandleDrag(event)) event->ignore();
}

void TDlgForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!HandleDrag(event)) event->ignore();
}

void TDlgForm::dropEvent(QDropEvent* event) {
    if (!HandleDrag(event)) event->ignore();
}

// Stacks the panels upwards from the bottom edge, the first one built lowest: at a height of 124
// their tops are 106, 88 and so on. It runs again after each resize and each new panel.
void TDlgForm::PlaceStatusPanels() {
    int bottom = height();
    for (QWidget* panel : statusPanels_) {
        bottom -= 18;
        panel->setGeometry(0, bottom, width(), 18);
    }
}

void TDlgForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceStatusPanels();
    if (mode_ == Mode::Design && hooks_.formResize) hooks_.formResize();
}

void TDlgForm::mouseReleaseEvent(QMouseEvent* event) {
    QDialog::mouseReleaseEvent(event);
    if (mode_ == Mode::Design && hooks_.formClick) hooks_.formClick();
}

// The focus may sit in an inner part of a control, so the control's descendants count as the
// control itself.
const Component* TDlgForm::ComponentContaining(const QWidget* widget) const {
    for (size_t index : exitComponents_) {
        const auto* control = qobject_cast<const QWidget*>(components_[index].object.data());
        if (control != nullptr && (control == widget || control->isAncestorOf(widget)))
            return &components_[index];
    }
    return nullptr;
}

// An EDIT or COMBO with EXIT raises its event when the focus moves from it to another
// control of this dialog; switching to another window is not leaving the control.
void TDlgForm::OnFocusChanged(QWidget* old, QWidget* now) {
    // A null widget means that the focus came from or went to somewhere outside the application;
    // another window() means another window of it.
    if (old == nullptr || now == nullptr || now->window() != this) return;
    const Component* left = ComponentContaining(old);
    if (left == nullptr) return;
    const auto* control = qobject_cast<const QWidget*>(left->object.data());
    if (control == now || control->isAncestorOf(now)) return;
    RaiseEvent(EventName(*left, "EXIT"));
}

void TDlgForm::AttachDesignHook(QWidget& control, DesignHook hook) {
    if (hook == DesignHook::None) return;
    // Attached again after the control changed (new RADIO buttons): the parts it had
    // before are forgotten, the ones it has now are hooked.
    for (auto it = designHooks_.begin(); it != designHooks_.end();)
        it = it->second.first == &control ? designHooks_.erase(it) : std::next(it);
    // The key is the part being watched and the value names the control to report, so a click on a
    // button inside a RADIO group selects the whole group. Installing the same filter twice is
    // harmless: Qt keeps one entry per filter object.
    designHooks_[&control] = {&control, hook};
    control.installEventFilter(this);
    for (QWidget* child : control.findChildren<QWidget*>()) {
        designHooks_[child] = {&control, hook};
        child->installEventFilter(this);
    }
}

bool TDlgForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Tested before the design hooks without conflict: BuildDlgType leaves dropFiles_ false in
    // design mode.
    if (dropFiles_ &&
        (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop))
        return HandleDrag(event);
    if (mode_ == Mode::Design) {
        auto found = designHooks_.find(watched);
        if (found != designHooks_.end()) {
            QWidget* control = found->second.first;
            switch (found->second.second) {
                // Press and release are both swallowed, so the control never acts on the mouse and
                // the editor alone sees the press.
                case DesignHook::MouseDown:
                    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
                        if (hooks_.controlMouseDown)
                            hooks_.controlMouseDown(control, static_cast<QMouseEvent*>(event));
                        return true;
                    }
                    if (type == QEvent::MouseButtonRelease) return true;
                    break;
                // Reported on release; the press is swallowed so that a radio button, for one,
                // does not change its state.
                case DesignHook::Click:
                    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
                        return true;
                    if (type == QEvent::MouseButtonRelease) {
                        if (hooks_.controlClick) hooks_.controlClick(control);
                        return true;
                    }
                    break;
                // The event is passed on after the report, so the control still receives its
                // focus.
                case DesignHook::Focus:
                    if (type == QEvent::FocusIn && hooks_.controlClick)
                        hooks_.controlClick(control);
                    break;
                case DesignHook::None:
                    break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
