// SPDX-License-Identifier: MIT
// The controls of dialog elements and the operations DIALOG SET, CLEAR and @DLGTEXT do
// on them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>

#include <optional>
#include <vector>

#include "base/text.h"
#include "dialogs/element_spec.h"

class ScriptEngine;

// One component of a dialog form: a control, a popup menu, a tray icon, or one of the
// form's own reserved names. The form keeps them in creation order; an element's place
// in that list is its position.
struct Component {
    Text name;  // as written (a STATUS name upper-cased); empty when unnamed
    ElementType type = ElementType::Invalid;
    QPointer<QObject> object;
};

// CHECK: a user's click only toggles between checked and unchecked; the greyed state is
// set by the script alone. A click anywhere on the control counts, not only on its box
// and text.
class TCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

// One button of a RADIO group; like a check box, the whole control takes the click.
class TRadioButton : public QRadioButton {
    Q_OBJECT
  public:
    using QRadioButton::QRadioButton;

  protected:
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

// LIST: a single-selection list box. Its cursor is the selected row, -1 when no row is
// selected. UserClicked is a change of selection by the mouse or the keyboard.
class TListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TListBox(QWidget* parent);
    bool sorted = false;
    int SelectedRow() const;
    void SelectRow(int row);

  signals:
    void UserClicked();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// COMBO: an edit box with a drop-down list, or (LIST style) a drop-down list alone.
class TComboBox : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;
    bool sorted = false;
    // Inserts an item without changing the selection or the edit text (a box that held
    // no item would otherwise select the new one).
    void InsertItemKeepingSelection(int row, const QString& text);
};

// RADIO: a captioned group of radio buttons, one per value, spread over the group's
// height. At most one button is selected; none is selected until the script or the user
// selects one. UserClicked is a change of the selection by the user.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    TRadioGroup(const QString& caption, QWidget* parent);
    // One button per value, in place of the buttons the group had; none is selected.
    void SetValues(const std::vector<Text>& values);
    int Count() const { return int(buttons_.size()); }
    int Selected() const;
    void Select(int index);  // -1: none
    // The first button whose text equals text without regard to case; -1 when none does.
    int IndexOf(TextView text) const;
    Text SelectedText() const;
    const std::vector<QRadioButton*>& Buttons() const { return buttons_; }

  signals:
    void UserClicked();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Arrange();

    std::vector<QRadioButton*> buttons_;
    int lastSelected_ = -1;
};

// BITMAP: a picture, drawn at its own size from the top-left corner or stretched to the
// control, optionally sized to the picture. MouseDown reports a press anywhere on it.
class TImage : public QLabel {
    Q_OBJECT
  public:
    explicit TImage(QWidget* parent);
    bool autoSize = false;
    bool stretch = false;
    bool clickable = false;
    void SetPicture(const QImage& picture);

  signals:
    void MouseDown(Qt::MouseButton button, QPoint position);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// DIALOG SET on a component; false when its kind takes no value. A BITMAP loads the
// named file and sets the status flag to whether that worked.
bool SetComponentValue(Component& component, TextView value, ScriptEngine& engine);
// DIALOG CLEAR (selectedOnly false) and CLEARSEL; false when the kind cannot be cleared.
bool ClearComponent(Component& component, bool selectedOnly);
// @DLGTEXT of a component; nothing when its kind cannot be read.
std::optional<Text> ComponentText(const Component& component);

// Loads a picture file into a BITMAP control: resolved as script files are (the file as
// named when it exists, else in scriptFolder), the first icon of an .exe file, otherwise
// by the file's extension. A picture that cannot be loaded hides the control; one that
// loads shows it. Returns whether it loaded.
bool LoadPicture(TImage& control, TextView fileName, TextView scriptFolder);

// Sizes a TEXT control to its caption when its auto-size option is on.
void AutoSizeLabel(QLabel& label);

// Adds an item to a list or combo box: in order (case-insensitive, by the locale) when
// the box is sorted, else at the end.
void AddListItem(QWidget& box, TextView text);
// Adds every text, with the result of one AddListItem after another, in one insertion
// where it can: into an unsorted box, and into an empty sorted box after a stable sort.
void AddListItems(QWidget& box, std::vector<Text>&& texts);
