// SPDX-License-Identifier: MIT
// TDlgEditor: the dialog editor, which shows a live design copy of one DIALOG CREATE
// description, edits its elements on property pages and on the copy, and writes the
// description's lines back.
#pragma once

#include <QDialog>
#include <QHash>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

#include "base/text.h"
#include "dialogs/build_context.h"
#include "dialogs/element_model.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QWidget;
class SettingsStore;
class TDlgForm;
class TStretchHandle;

// What the editor needs from whoever opens it. Every member is optional.
struct DialogEditorHooks {
    // The folder pictures and icons named in the description are looked for in.
    Text scriptFolder;
    // A message box with the Windows style flags (see platform::ShowMessageBox); returns
    // the button pressed. None: a message box is shown.
    std::function<int(const QString& caption, const QString& text, int flags)> showMessage;
    // The exclamation sound of an impossible command. None: the desktop's beep.
    std::function<void()> beep;
    // Opens a help topic ("Dialog_Editor", "de_" + type, "de_dialog", "addelement").
    std::function<void(const QString& topic)> showHelp;
    // Receives the names of the events the final element list raises, in building
    // order, when the editor closes (the dialog wizard's code generator reads them).
    std::vector<Text>* designEvents = nullptr;
    // Chooses a picture file for the filename field; none: a file dialog.
    std::function<QString(QWidget* parent, const QString& current)> browseFile;
};

// The editor window. It works on the lines of one description (dialogLineBuffer): shown,
// it builds the design copy from them; closed, it writes them back, one element per line
// and every line but the last ending with ",-". An element the user did not change is
// written back exactly as it was read.
class TDlgEditor : public QDialog {
    Q_OBJECT

  public:
    TDlgEditor(QWidget* parent, SettingsStore& settings, std::vector<Text>& dialogLineBuffer,
               DialogEditorHooks hooks = {});
    ~TDlgEditor() override;

    // Builds the design copy from the buffer (an empty buffer gets the new dialog's line).
    void ReadDescription();
    // Regenerates the buffer from the fields and the element list, and destroys the copy.
    void WriteDescription();
    // WriteDescription, a short pause serving window messages, ReadDescription.
    void Refresh();

    // The design surface's calls: a control of the copy was clicked (pressAt: where the
    // left button went down on it, global, when the press may go on as a drag); a move or
    // size with the handle ended; the copy changed its size; its empty surface was clicked.
    void ControlClick(QWidget* control, const QPoint* pressAt = nullptr);
    void ControlSelected(QWidget* control);
    void UpdatePosition();
    void DlgResized();
    void FormClick();

    // The element list's commands.
    void EditItem();
    void AddItem();
    void DeleteItem();
    void MoveUp();
    void MoveDown();
    void RefreshItem() { Refresh(); }

    // Applies a field's pending change, as leaving it or pressing Enter in it does.
    void ApplyField(QWidget* field);

    bool Modified() const { return modified_; }
    bool Centred() const { return centred_; }
    TDlgForm* DesignCopy() const { return copy_; }
    TStretchHandle* Handle() const { return handle_; }
    QWidget* SelectedControl() const { return selectedControl_; }
    // The elements in list order, as they stand in the list.
    std::vector<Text> ElementTexts() const;
    const std::vector<Text>& DesignEventList() const { return designEvents_; }
    // Runs the Add Item command with a dialog the caller drives (tests, scripted use):
    // chooseElement gets the dialog after it is set up and returns whether to take it.
    std::function<bool(class TAddEleDlg&)> driveAddDialog;

    void done(int result) override;

    // The form's fields, named as in the window's resource.
    QTabWidget* PageControl = nullptr;
    QLabel* sbHintPanel = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QLineEdit* edDlgTitle = nullptr;
    QLineEdit* edDlgTop = nullptr;
    QLineEdit* edDlgLeft = nullptr;
    QLineEdit* edDlgWidth = nullptr;
    QLineEdit* edDlgHeight = nullptr;
    QListWidget* lbElements = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* EditItemAction = nullptr;
    QAction* AddItemAction = nullptr;
    QAction* DeleteItemAction = nullptr;
    QAction* MoveUpAction = nullptr;
    QAction* MoveDownAction = nullptr;
    QAction* RefreshItemAction = nullptr;
    QLineEdit* edElemType = nullptr;
    QLineEdit* edElemName = nullptr;
    QStackedWidget* nbElems = nullptr;
    QLineEdit* edTop = nullptr;
    QLineEdit* edLeft = nullptr;
    QLineEdit* edWidth = nullptr;
    QLineEdit* edHeight = nullptr;
    QLineEdit* edCaption = nullptr;
    QLineEdit* edFileName = nullptr;
    QPushButton* btnBrowseFiles = nullptr;
    QLineEdit* edValues = nullptr;
    QLineEdit* edValue = nullptr;
    QLineEdit* edStyles = nullptr;
    QComboBox* cbStyles = nullptr;
    QLineEdit* edFontName = nullptr;
    QPushButton* btnBrowseFonts = nullptr;
    QLineEdit* edFontSize = nullptr;
    QCheckBox* cbFontBold = nullptr;
    QCheckBox* cbFontItalic = nullptr;
    QRadioButton* rbLeft = nullptr;
    QRadioButton* rbCenter = nullptr;
    QRadioButton* rbRight = nullptr;
    QComboBox* cbBackColor = nullptr;
    QComboBox* cbForeColor = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void CreateFields();
    QLineEdit* Field(QWidget* page, const char* name, const char* label, const char* hint,
                     QRect labelBounds, QRect bounds);
    void PageChanged(int index);
    void FillElementPage();
    void RegenerateElement();
    void SelectItem(int row);
    int SelectedRow() const;
    void ApplyDialogField(QLineEdit* field);
    void ApplyElementField(QLineEdit* field);
    // Shows a changed element on the design copy and keeps the handle over its control.
    void ShowOnCopy(const ElementModel& e);
    void AttachHandle(QWidget* control);
    void DetachHandle();
    void ChooseStyle(int index);
    void BrowseFiles();
    void BrowseFonts();
    void SetAlignment(QRadioButton* on);
    void ShowHelp();
    void Beep();
    int Message(const QString& text, int flags);
    // The number in a field, or none after telling the user that it is not one; empty
    // text gives none silently.
    std::optional<int32_t> NumberIn(QLineEdit* field);
    void RestoreField(QLineEdit* field);
    void PlaceCopy();
    // Puts the copy over the editor once both are on the screen and the editor is active.
    void RaiseCopyOnce();
    void DestroyCopy();

    SettingsStore& settings_;
    std::vector<Text>& buffer_;
    DialogEditorHooks hooks_;

    Text command_ = Ascii("DIALOG CREATE");
    std::vector<ElementModel> elements_;  // parallel to lbElements
    TDlgForm* copy_ = nullptr;
    TStretchHandle* handle_ = nullptr;
    RecordedErrors errors_;
    std::vector<Text> designEvents_;
    QWidget* selectedControl_ = nullptr;
    QRect attachedFrame_;
    int shownRow_ = -1;  // the element shown on the element page
    ElementType shownType_ = ElementType::Invalid;
    QWidget* lastChanged_ = nullptr;
    QHash<QLineEdit*, QString> appliedTexts_;  // the dialog fields as last applied
    bool centred_ = false;
    bool modified_ = false;
    bool reading_ = false;
    bool closing_ = false;
    bool raiseCopy_ = false;  // the copy goes on top once the editor is first active
};
