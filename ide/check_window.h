// SPDX-License-Identifier: MIT
// TCheckWin: the Check Script window, every finding of the checker in a list.
#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TScriptWin;

// A small window listing the findings of the script window's last check, one row each
// with the line, the severity and the message. A click on a row, or Return on it, puts
// the caret on that line in the editor. It follows the checks made as the user types, and
// says so when there is nothing to report.
class TCheckWin : public QDialog {
    Q_OBJECT

  public:
    explicit TCheckWin(TScriptWin& script, QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    // "No errors or warnings", or how many of each the list holds.
    QString Summary() const;

    // Shows the findings of the script window's last check.
    void Refresh();

  private:
    void GoTo(QTreeWidgetItem* item);

    TScriptWin& script_;
    QLabel* summary_;
    QTreeWidget* list_;
};
