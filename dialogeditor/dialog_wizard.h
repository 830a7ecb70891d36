// SPDX-License-Identifier: MIT
// TDlgWizForm: the dialog wizard's four pages, which ask for a title and have the user
// design the dialog in the dialog editor.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

#include "base/text.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class TDlgWizForm : public QDialog {
    Q_OBJECT

  public:
    using MessageFunction = std::function<int(const QString&, const QString&, int)>;

    // runEditor shows the dialog editor on dialogLineBuffer and returns whether it ended
    // with OK. Messages and the closing question go through showMessage (caption, text,
    // Windows style flags); none: message boxes.
    TDlgWizForm(QWidget* parent, std::vector<Text>& dialogLineBuffer,
                std::function<bool()> runEditor, MessageFunction showMessage = {});

    int Page() const { return page_; }
    Text Title() const;
    // Shows the current page and sets the buttons for it.
    void ShowPage();
    // "< Back" (forward false) and "Next >".
    void Turn(bool forward);
    // "Run Dialog Editor".
    void RunDialogEditor();

    QLineEdit* edAppName = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;  // "Cancel", or "Finish" on the last page
    QPushButton* btnRunEditor = nullptr;
    QStackedWidget* pages = nullptr;

    void done(int result) override;

  private:
    int Message(const QString& text, int flags);

    std::vector<Text>& buffer_;
    std::function<bool()> runEditor_;
    MessageFunction showMessage_;
    int page_ = 1;
};
