// SPDX-License-Identifier: MIT
// FindReplaceDialog: the one find-and-replace window of the script editor.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TScriptWin;
struct SearchOptions;

// Modeless: Find Next, Replace and Replace All act on the script window's editor; the
// options are the direction, match case and whole word.
class FindReplaceDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FindReplaceDialog(TScriptWin& window);

    QLineEdit* FindEdit() const { return edFind; }
    QLineEdit* ReplaceEdit() const { return edReplace; }
    QCheckBox* MatchCase() const { return cbMatchCase; }
    QCheckBox* WholeWord() const { return cbWholeWord; }
    QRadioButton* Up() const { return rbUp; }
    QPushButton* FindNextButton() const { return btnFindNext; }
    QPushButton* ReplaceButton() const { return btnReplace; }
    QPushButton* ReplaceAllButton() const { return btnReplaceAll; }

  private:
    SearchOptions Options() const;
    void UpdateButtons();

    TScriptWin& window_;
    QLineEdit* edFind;
    QLineEdit* edReplace;
    QCheckBox* cbMatchCase;
    QCheckBox* cbWholeWord;
    QRadioButton* rbUp;
    QRadioButton* rbDown;
    QPushButton* btnFindNext;
    QPushButton* btnReplace;
    QPushButton* btnReplaceAll;
};
