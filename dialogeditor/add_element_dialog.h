// SPDX-License-Identifier: MIT
// TAddEleDlg: the Add Dialog Element dialog, which proposes a free name for a new element
// of a chosen type and gives its starting description.
#pragma once

#include <QDialog>

#include <functional>

#include "base/text.h"
#include "dialogs/element_kinds.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDlgForm;

// The name proposed for a new element of type on the design copy, by the rule of its
// kind (NameRule): STATUS; STYLE and the number of named styles plus one; otherwise the
// type's name and the smallest number from 1 up that no component of the copy is named
// (without regard to case). Empty for DLGTYPE and POPUP, which take no name.
Text ProposedName(ElementType type, const TDlgForm& copy);

// The dialog. It reads the design copy (names, named styles, the popup menu) but changes
// nothing; after OK, Description() holds the new element. Messages go through
// showMessage (caption, text, Windows style flags); none: a message box.
class TAddEleDlg : public QDialog {
    Q_OBJECT

  public:
    using MessageFunction = std::function<int(const QString&, const QString&, int)>;

    TAddEleDlg(const TDlgForm& copy, QWidget* parent, MessageFunction showMessage = {},
               std::function<void(const QString&)> showHelp = {});

    const Text& Description() const { return description_; }

    // Chooses the type at index of the type list, as the user does.
    void ChooseType(int index);

    QComboBox* cbElemType = nullptr;
    QLineEdit* edElemName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QLabel* sbHintPanel = nullptr;

    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int Message(const QString& text);

    const TDlgForm& copy_;
    MessageFunction showMessage_;
    std::function<void(const QString&)> showHelp_;
    Text description_;
};
