// TDlgForm: the script's dialog window, built from element descriptions.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/named_styles.h"
#include "engine/text.h"
#include "platform/dde_client.h"

class QMenu;
class QMouseEvent;
class ScriptEngine;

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

// The dialog form. At run time its controls raise dialog events into the engine's
// pending event; in design mode (the dialog editor's copy) they raise nothing, the names
// of the events they would raise are collected in DesignEventList, and the design hooks
// are attached.
//
// Geometry is in device-independent pixels: the client area is width x height and the
// window manager's frame and caption come on top of it. The form keeps a fixed single
// border (design copies can be given a sizeable one).
class TDlgForm : public QDialog {
    Q_OBJECT

  public:
    enum class Mode { Run, Design };

    // The initial placement of a dialog form.
    static constexpr int kInitialLeft = 27;
    static constexpr int kInitialTop = 154;

    TDlgForm(ScriptEngine& engine, Mode mode, DialogSession* session = nullptr,
             DesignHooks hooks = {});
    ~TDlgForm() override;

    Mode FormMode() const { return mode_; }

    // The caption, position and size of DIALOG CREATE: a negative top centres the
    // dialog on the screen (unless SAVEPOS switches centring off); the client area is
    // width x height.
    void Place(int top, int left, int width, int height);
    // Lets the window be resized by its frame (the dialog editor's copy).
    void SetSizeable(bool sizeable);

    // Builds one element description on the form. Failures are script errors in the
    // engine; the element is finished as far as it can be and the call always returns.
    void BuildElement(TextView description);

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
    const std::vector<Text>& DesignEventList() const { return designEvents_; }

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
    enum class DesignHook { None, Click, Focus, MouseDown };

    // The element builder (element_builder.cpp).
    void BuildDlgType(FieldReader& fields);
    void BuildPopup(TextView fields);
    void BuildControl(ElementType type, FieldReader& fields);
    bool BuildButton(Component& c, FieldReader& f);
    bool BuildEdit(Component& c, FieldReader& f);
    bool BuildLabel(Component& c, FieldReader& f);
    bool BuildCheck(Component& c, FieldReader& f);
    bool BuildProgress(Component& c, FieldReader& f);
    bool BuildStatus(Component& c, FieldReader& f);
    bool BuildList(Component& c, FieldReader& f);
    bool BuildBitmap(Component& c, FieldReader& f);
    bool BuildRadio(Component& c, FieldReader& f);
    bool BuildCombo(Component& c, FieldReader& f);
    bool BuildTaskIcon(Component& c, FieldReader& f);
    // Reads the common head: name, top, left, width, height. False when the name is
    // already taken, which ends the element.
    bool ReadHead(Component& c, FieldReader& f, int width, int height);
    bool SetName(Component& c, TextView name);
    // A non-empty style field: a named style, else one of the keywords, else error 16.
    // Returns the keyword's index, or -1.
    int StyleField(QWidget& control, TextView field, StylePart part,
                   std::initializer_list<std::string_view> keywords);
    void ForEachStyleField(FieldReader& f, const std::function<void(const Text&)>& apply);
    // Design mode: the name of an event the element would raise, as written.
    void RecordDesignEvent(const Component& c, const char* suffix);
    void AttachDesignHook(QWidget& control, DesignHook hook);
    void RaiseEvent(Text event);
    Text EventName(const Component& c, const char* suffix) const;

    void ApplyWindowFlags();
    void PlaceStatusPanels();
    bool HandleDrag(QEvent* event);
    void StopAcceptingDrops();
    void OnFocusChanged(QWidget* old, QWidget* now);
    const Component* ComponentContaining(const QWidget* widget) const;

    ScriptEngine& engine_;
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
    std::vector<Text> designEvents_;
    platform::DdeClient ddeClientConv_;
};
