// SPDX-License-Identifier: MIT
// TCheckWin: the list of findings and the jump from a row to its line.
#include "ide/check_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ide/check_marks.h"
#include "ide/script_window.h"

namespace {

// Both roles hang a 0-based editor position on column 0 of a row. GoTo reads its target from the
// item itself, so it needs no lookup in the findings, which a later check may have replaced.
constexpr int kLineRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;

}  // namespace

// Builds the summary line above the list, then ties the window to the script's checks. The window
// keeps a reference to the script window, so that one must outlive it.
TCheckWin::TCheckWin(TScriptWin& script, QWidget* parent)
    : QDialog(parent, Qt::Tool), script_(script) {
    setObjectName(QStringLiteral("TCheckWin"));
    setWindowTitle(QStringLiteral("Check Script"));
    setModal(false);
    resize(560, 220);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("CheckSummary"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("CheckList"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels(
        {QStringLiteral("Line"), QStringLiteral("Severity"), QStringLiteral("Message")});
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 80);
    // A click goes to the line; so does Return (and a double click) on the current row.
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { GoTo(item); });
    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { GoTo(item); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);

    // The signal tells of later checks; the direct Refresh below fills the list from the check
    // that ended before this window was made.
    connect(&script_.Checks(), &CheckMarks::checked, this, &TCheckWin::Refresh);
    Refresh();
}

QString TCheckWin::Summary() const {
    return summary_->text();
}

void TCheckWin::Refresh() {
    const std::vector<Finding>& findings = script_.Checks().Findings();
    // The rows are rebuilt from nothing on each check. clear() deletes the old items, so no
    // pointer to a row may be kept across a Refresh.
    list_->clear();
    int errors = 0;
    QList<QTreeWidgetItem*> rows;
    for (const Finding& finding : findings) {
        const bool error = finding.severity == Severity::Error;
        errors += error ? 1 : 0;
        auto* row =
            new QTreeWidgetItem({QString::number(finding.line),
                                 error ? QStringLiteral("error") : QStringLiteral("warning"),
                                 QString::fromStdString(finding.message)});
        row->setData(0, kLineRole, finding.line - 1);
        row->setData(0, kColumnRole, std::max(finding.column - 1, 0));
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        row->setForeground(1, error ? QColor(0xB0, 0x00, 0x00) : QColor(0x90, 0x60, 0x00));
        rows.append(row);
    }
    // The tree takes ownership of the rows here.
    list_->addTopLevelItems(rows);
    // Whatever is not an error counts as a warning: 5 findings with 2 errors leave 3 warnings.
    const int warnings = int(findings.size()) - errors;
    if (findings.empty()) {
        summary_->setText(QStringLiteral("No errors or warnings: the checker found nothing to "
                                         "report in %1.")
                              .arg(script_.Caption()));
        return;
    }
    auto count = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    summary_->setText(count(errors, "error", "errors") + QStringLiteral(", ") +
                      count(warnings, "warning", "warnings") +
                      QStringLiteral(": click a row to go to its line."));
}

void TCheckWin::GoTo(QTreeWidgetItem* item) {
    if (item == nullptr) return;
    script_.GoToPosition(item->data(0, kLineRole).toInt(), item->data(0, kColumnRole).toInt());
}
