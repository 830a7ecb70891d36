// SPDX-License-Identifier: MIT
// TWatchWin: the debug window with the parameters, variables and lists of a run.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class RunControl;
class SettingsStore;

// A separate window that exists while it is switched on. Refresh shows every non-empty
// %1..%9 and %A..%Z, the string lists when asked to, the line and the status flag. A line
// whose value changed since the previous refresh is shown in bold.
//
// Refresh changes only the rows whose text or weight changed, so a traced run with many
// variables and long lists pays for what the last line did, not for the whole state.
class TWatchWin : public QWidget {
    Q_OBJECT

  public:
    TWatchWin(RunControl& run, SettingsStore& settings, bool showLists, bool onTop,
              QWidget* parent = nullptr);
    ~TWatchWin() override;

    void Refresh();
    void SetShowLists(bool on) { showLists_ = on; }
    void SetOnTop(bool on);
    void SetListFont(const QFont& font);

    QListWidget* ListBox() const { return ListBox_; }
    QString LinePanel() const;
    QString StatusPanel() const;
    // The rows as shown, and whether each is bold.
    QStringList Rows() const;
    std::vector<bool> BoldRows() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Row {
        QString key;   // "%A", "$1[0]": what the row shows the value of
        QString text;  // the whole row
    };
    void BuildRows(std::vector<Row>& rows) const;
    void UpdatePanels();

    RunControl& run_;
    SettingsStore& settings_;
    bool showLists_;
    bool firstRefresh_ = true;
    QListWidget* ListBox_;
    QLabel* linePanel_;
    QLabel* statusPanel_;
    std::vector<Row> shown_;
    QHash<QString, QString> previous_;  // key -> row text at the previous refresh
    std::vector<Row> scratch_;
};
