// The checker in the environment: findings marked in the script window as the user types,
// and the Check Script window that lists them.
#pragma once

#include <QDialog>
#include <QObject>
#include <QTimer>

#include "checker/script_checker.h"

class QLabel;
class QTreeWidget;
class TScriptWin;

// Checks the script window's lines after a pause in typing (the checker reads a
// 10,000-line script in a few milliseconds, so it runs on the GUI thread), marks each
// line with an error or a warning in the margin, underlines the spot, shows the message
// as a tooltip over the line and in a panel of the status bar while the caret is on it.
class ScriptChecking : public QObject {
    Q_OBJECT

  public:
    explicit ScriptChecking(TScriptWin& window);

    // The findings of the last check.
    const std::vector<Finding>& Findings() const { return findings_; }
    // Checks now instead of after the pause.
    void CheckNow();
    // The message for a 0-based line, errors first; empty when the line has none.
    QString MessageAt(int lineIndex) const;

    // The pause after the last edit before the check, in milliseconds.
    static constexpr int kPauseMs = 400;

  signals:
    void Checked();

  private:
    void Mark();
    void ShowInStatusBar();

    TScriptWin& window_;
    QTimer timer_;
    std::vector<Finding> findings_;
    QLabel* panel_ = nullptr;
};

// Run > Check Script: the findings in a small window; a click goes to the line.
class TCheckWin : public QDialog {
    Q_OBJECT

  public:
    TCheckWin(ScriptChecking& checking, TScriptWin& window, QWidget* parent = nullptr);
    QTreeWidget* List() const { return list_; }
    void Refill();

  private:
    ScriptChecking& checking_;
    TScriptWin& window_;
    QTreeWidget* list_;
};
