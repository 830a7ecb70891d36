// SPDX-License-Identifier: MIT
// TDlgForm: the script's dialog window, built from element descriptions.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "dialogs/build_context.h"
#include "dialogs/control_kinds.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/element_keywords.h"
#include "dialogs/element_model.h"
#include "dialogs/named_styles.h"
#include "platform/dde_client.h"

class QMenu;
class QMouseEvent;

// The details of the last click on a clickable picture: "LEFT", "RIGHT" or "CENTER" and
// the position in the picture. They belong to the engine's session, not to one dialog.
struct ClickDetails {
    Text button;
    int x = 0;
    int y = 0;
};

// What the dialogs of one engine share and what outlives each of them: the click details,
// the files of the last drop not yet taken by LIST DROPFILE, and the stay-on-top option
// (set by DLGTYPE ONTOP, cleared for each run).
struct DialogSession {
    ClickDetails click;
    std::optional<std::vector<Text>> droppedFiles;
    bool stayOnTop = false;
};

// The selection hooks of the dialog editor's design surface. The builder attaches them
// to the controls of a design copy; each is optional.
struct DesignHooks {
    // BITMAP, RADIO and STATUS clicked, a COMBO receiving the focus.
    std::function<void(QWidget* control)> controlClick;
    // A mouse button going down on a BUTTON, CHECK, EDIT, LIST, PROGRESS or TEXT.
    std::function<void(QWidget* control, QMouseEvent* event)> controlMouseDown;
    // The design copy was resized, or its empty surface clicked.
    std::function<void()> formResize;
    std::function<void()> formClick;
};

// The dialog form. At run time its controls raise dialog events through the build
// context (into the engine's pending event, for the script's dialog); in design mode (the
// dialog editor's copy) they raise nothing, the names of the events they would raise are
// collected in DesignEventList, and the design hooks are attached. Everything the form
// needs from outside comes through its build context, never from the engine itself.
//
// Geometry is in device-independent pixels: the client area is width x height and the
// window manager's frame and caption come on top of it. The form keeps a fixed single
// border (design copies can be given a sizeable one).
// Maps the fonts the classic dialogs name (MS Sans Serif, Arial, Courier New, Times New
// Roman) to metric-compatible fonts of the Linux desktop, with DejaVu when those are
// missing. Every program that shows dialogs or the environment's windows calls it; it
// does its work once.
void InstallFontSubstitutes();

class TDlgForm : public QDialog {
    Q_OBJECT

  public:
    enum class Mode { Run, Design };

    // The initial placement of a dialog form.
    static constexpr int kInitialLeft = 27;
    static constexpr int kInitialTop = 154;

    // The context's design flag gives the mode; a context's callbacks must outlive the form.
    explicit TDlgForm(DialogBuildContext context, DialogSession* session = nullptr,
                      DesignHooks hooks = {});
    ~TDlgForm() override;

    Mode FormMode() const { return mode_; }

    // The caption, position and size of DIALOG CREATE: a negative top centres the
    // dialog on the screen (unless SAVEPOS switches centring off); the client area is
    // width x height.
    void Place(int top, int left, int width, int height);
    // Lets the window be resized by its frame (the dialog editor's copy).
    void SetSizeable(bool sizeable);

    // Builds one element on the form. Failures go to the context's error sink; the
    // element is finished as far as it can be and the call always returns.
    void BuildElement(const ElementModel& element);
    // Builds one element description (parsed into its model first).
    void BuildElement(TextView description);
    // Shows an element's changed fields on its control, as building it would have (see
    // ControlKind::show): the dialog editor's way of changing its design copy. False when
    // the form has no control of that name and type.
    bool ShowElement(const ElementModel& element);
    // The control of an element built on the form (found by its name and type), or null.
    QObject* ControlOf(const ElementModel& element);

    // Shows the dialog: window options, the saved position (SAVEPOS), file dropping
    // (DRAGDROP), then the keyboard focus for the first focusable element.
    void ShowDialog();
    // Gives the focus to the first BUTTON, TASKICON, EDIT, CHECK, RADIO, LIST or COMBO.
    void FocusFirst();

    // The component named name (without regard to case), or null.
    Component* FindComponent(TextView name);
    const std::vector<Component>& Components() const { return components_; }
    QMenu* PopupMenu() const;
    const StyleTable& Styles() const { return styles_; }
    // The events the elements of a design copy would raise, in building order.
    const std::vector<Text>& DesignEventList() const { return *designEvents_; }
    const DialogBuildContext& Context() const { return context_; }

    bool OnTop() const { return onTop_; }
    bool SavePosition() const { return savePos_; }
    bool AcceptsDroppedFiles() const { return dropFiles_; }
    bool Centred() const { return centred_; }
    // The caption height of the desktop's window frame: the frame's own once the window
    // is shown, the style's title-bar height before.
    int CaptionHeight() const;
    // Pixels per inch / 6 + 2: the default height of one-line elements (18 at 96 dpi).
    int BaseHeight() const { return baseHeight_; }

    // Writes the saved position (SAVEPOS) now, as closing the finished dialog does.
    void WriteSavedPosition();

    // Takes a list of local files as a drop on the dialog (what dropping files from a
    // file manager does); ignored unless the dialog accepts dropped files.
    void DropFiles(std::vector<Text> files);

    // The DDE client conversation that DDE and @DDEITEM use; it ends with the form.
    platform::DdeClient& DdeClientConv() { return ddeClientConv_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using DesignHook = DesignSelect;
    // The kinds' table names the builders below.
    friend const ControlKind& ControlKindOf(ElementType type);

    // The element builder (element_builder.cpp).
    void BuildStyle(const ElementModel& e);
    void BuildDlgType(const ElementModel& e);
    void BuildPopup(const ElementModel& e);
    void BuildControl(const ControlKind& kind, const ElementModel& e);
    // Shows the element's fields on its new control (ControlKind::show).
    void ShowControl(const Component& c, const ElementModel& e);
    bool BuildButton(Component& c, const ElementModel& e);
    bool BuildEdit(Component& c, const ElementModel& e);
    bool BuildLabel(Component& c, const ElementModel& e);
    bool BuildCheck(Component& c, const ElementModel& e);
    bool BuildProgress(Component& c, const ElementModel& e);
    bool BuildStatus(Component& c, const ElementModel& e);
    bool BuildList(Component& c, const ElementModel& e);
    bool BuildBitmap(Component& c, const ElementModel& e);
    bool BuildRadio(Component& c, const ElementModel& e);
    bool BuildCombo(Component& c, const ElementModel& e);
    bool BuildTaskIcon(Component& c, const ElementModel& e);
    // Applies the common head: the name, then (unless show is false) the element's fields
    // through its kind's show. False when the name is already taken, which ends the element.
    bool ReadHead(Component& c, const ElementModel& e, bool show = true);
    bool SetName(Component& c, TextView name);
    // A non-empty style field: a named style, else one of the keywords (whole words,
    // without regard to case), else error 16. Returns the keyword, or none.
    std::optional<StyleKeyword> StyleField(QWidget& control, TextView field, StylePart part,
                                           std::initializer_list<StyleKeyword> keywords);
    // Every non-empty style field the element's type reads, in order.
    void ForEachStyleField(const ElementModel& e, const std::function<void(const Text&)>& apply);
    // Design mode: the name of an event the element would raise, as written.
    void RecordDesignEvent(const Component& c, const char* suffix);
    void Fail(ScriptError error);
    void AttachDesignHook(QWidget& control, DesignHook hook);
    void RaiseEvent(Text event);
    Text EventName(const Component& c, const char* suffix) const;

    void ApplyWindowFlags();
    void PlaceStatusPanels();
    bool HandleDrag(QEvent* event);
    void StopAcceptingDrops();
    void OnFocusChanged(QWidget* old, QWidget* now);
    const Component* ComponentContaining(const QWidget* widget) const;

    DialogBuildContext context_;
    const Mode mode_;
    DialogSession* session_;
    DesignHooks hooks_;

    std::vector<Component> components_;
    std::unordered_map<Text, size_t> names_;  // upper-cased name -> component
    std::unordered_map<const QObject*, std::pair<QWidget*, DesignHook>> designHooks_;
    std::vector<size_t> exitComponents_;  // EDIT and COMBO elements with EXIT
    std::vector<QWidget*> statusPanels_;

    // Per-dialog builder state.
    StyleTable styles_;
    Qt::CursorShape clickCursor_ = Qt::ArrowCursor;
    int firstFocus_ = -1;
    int popup_ = -1;
    bool defaultButtonAssigned_ = false;
    bool dropFiles_ = false;
    bool savePos_ = false;
    bool onTop_ = false;
    bool noSystemMenu_ = false;
    bool noMinimise_ = false;
    bool smallCaption_ = false;
    bool centred_ = false;
    int top_ = kInitialTop;
    int left_ = kInitialLeft;
    int captionHeight_ = 0;
    int baseHeight_ = 18;
    std::vector<Text> ownDesignEvents_;
    std::vector<Text>* designEvents_ = &ownDesignEvents_;
    platform::DdeClient ddeClientConv_;
};
