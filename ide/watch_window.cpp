// SPDX-License-Identifier: MIT
// TWatchWin: building the debug window's rows and changing only those that differ.
#include "ide/watch_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ide/run_control.h"
#include "platform/gui/settings_store.h"

// Shows the state of a run as a list of text rows and two status panels, read from run_ on
// request. Refresh has BuildRows gather the state into scratch_, compares it with shown_ and
// previous_, edits the list items that differ and swaps the new state in. List items and shown_
// correspond by index, while bold is decided by key through previous_. The constructor builds the
// widgets, restores position and font from the settings, then subscribes to later changes. Both
// run_ and settings_ are held by reference and must outlive the window, whose destructor still
// writes to settings_.
TWatchWin::TWatchWin(RunControl& run, SettingsStore& settings, bool showLists, bool onTop,
                     QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      run_(run),
      settings_(settings),
      showLists_(showLists) {
    setObjectName(QStringLiteral("TWatchWin"));
    setWindowTitle(QStringLiteral("Debug Window"));
    resize(335, 208);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    ListBox_ = new QListWidget(this);
    ListBox_->setObjectName(QStringLiteral("ListBox"));
    ListBox_->setFrameShape(QFrame::NoFrame);
    // Lets the list measure one row and reuse its size, which matters with long string lists.
    ListBox_->setUniformItemSizes(true);
    ListBox_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(true);
    QFont panelFont(QStringLiteral("Arial"));
    panelFont.setPixelSize(12);
    linePanel_ = new QLabel;
    linePanel_->setFixedWidth(80);
    statusPanel_ = new QLabel;
    statusPanel_->setFixedWidth(80);
    auto* third = new QLabel;
    third->setFixedWidth(50);
    for (QLabel* panel : {linePanel_, statusPanel_, third}) {
        panel->setFont(panelFont);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        statusBar->addWidget(panel);
    }
    auto* frame = new QWidget(this);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->addWidget(ListBox_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame, 1);
    layout->addWidget(statusBar);

    settings_.ReadFormPos(settings::kDebugWindow, *this);
    if (std::optional<StoredFont> stored = settings_.Read(settings::kDebugFont))
        SetListFont(stored->font);
    SetOnTop(onTop);
    // Preferences apply through the settings.
    settings_.Follow(settings::kDebugFont, this,
                     [this](const StoredFont& f) { SetListFont(f.font); });
    // The flag has to change before Refresh, because BuildRows reads it; SetShowLists alone leaves
    // the rows as they are.
    settings_.Follow(settings::kDebugLists, this, [this](int32_t v) {
        SetShowLists(v != 0);
        Refresh();
    });
    settings_.Follow(settings::kDebugOnTop, this, [this](int32_t v) { SetOnTop(v != 0); });
}

TWatchWin::~TWatchWin() {
    settings_.WriteFormPos(settings::kDebugWindow, *this);
}

// A spontaneous event comes from the window system, such as a close key; a close() call in the
// program is not spontaneous and goes through.
void TWatchWin::closeEvent(QCloseEvent* event) {
    // Switched off only through the environment.
    if (event->spontaneous()) event->ignore();
}

void TWatchWin::SetOnTop(bool on) {
    // Qt hides a window when its flags change, so the visibility is noted first and restored
    // afterwards; a hidden window stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) show();
}

void TWatchWin::SetListFont(const QFont& font) {
    // Refresh derives its plain and bold fonts from this one. Items that were given a font of
    // their own no longer follow the list's, hence the loop.
    ListBox_->setFont(font);
    // Bold rows keep the new font.
    for (int i = 0; i < ListBox_->count(); ++i) {
        QListWidgetItem* item = ListBox_->item(i);
        QFont f = font;
        f.setBold(item->font().bold());
        item->setFont(f);
    }
}

// The order of the rows is fixed: parameters, variables, then lists. An empty value gives no row,
// so rows further down move up when a variable is cleared.
void TWatchWin::BuildRows(std::vector<Row>& rows) const {
    rows.clear();
    for (int n = 1; n <= 9; ++n) {
        const QString value = run_.Parameter(n);
        if (value.isEmpty()) continue;
        QString key = QStringLiteral("%") + QString::number(n);
        rows.push_back({key, key + QStringLiteral(": ") + value});
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QString value = run_.Variable(letter);
        if (value.isEmpty()) continue;
        QString key = QStringLiteral("%") + QLatin1Char(letter);
        rows.push_back({key, key + QStringLiteral(": ") + value});
    }
    if (!showLists_) return;
    for (int n = 1; n <= 9; ++n) {
        if (!run_.ListExists(n)) continue;
        const int count = run_.ListCount(n);
        const int position = run_.ListPosition(n);
        for (int i = 0; i < count; ++i) {
            QString key = QStringLiteral("$%1[%2]").arg(n).arg(i);
            // The position mark is part of the text, so moving from item 0 to 1 changes two rows,
            // "$1[0]>" to "$1[0] " and "$1[1] " to "$1[1]>", and both turn bold.
            QString text = key + (i == position ? QLatin1Char('>') : QLatin1Char(' ')) +
                           QStringLiteral(": ") + run_.ListItem(n, i);
            rows.push_back({std::move(key), std::move(text)});
        }
    }
}

void TWatchWin::Refresh() {
    BuildRows(scratch_);
    // A refresh of the same state (the run loop's after a traced line, then the end of
    // the pass) keeps the bold rows of the change that led to it.
    const bool same = !firstRefresh_ && scratch_.size() == shown_.size() &&
                      std::equal(scratch_.begin(), scratch_.end(), shown_.begin(),
                                 [](const Row& a, const Row& b) { return a.text == b.text; });
    if (same) {
        UpdatePanels();
        return;
    }
    // Bold: the row's key is new or its text differs from the previous refresh.
    QHash<QString, QString> now;
    now.reserve(qsizetype(scratch_.size()));
    const QFont plain = ListBox_->font();
    QFont bold = plain;
    bold.setBold(true);
    for (size_t i = 0; i < scratch_.size(); ++i) {
        const Row& row = scratch_[i];
        now.insert(row.key, row.text);
        const auto before = previous_.constFind(row.key);
        // Looked up by key, not by index: when %B appears between %A and %C, the row of %C moves
        // down and its item is rewritten, but it does not turn bold.
        const bool changed =
            !firstRefresh_ && (before == previous_.constEnd() || *before != row.text);
        QListWidgetItem* item = ListBox_->item(int(i));
        if (item == nullptr) {
            item = new QListWidgetItem(row.text);
            ListBox_->addItem(item);
        } else if (i >= shown_.size() || shown_[i].text != row.text) {
            item->setText(row.text);
        }
        // Touches the font only when the weight flips, so an unchanged row costs no repaint.
        if (item->font().bold() != changed) item->setFont(changed ? bold : plain);
    }
    // Surplus items go from the end, which keeps the remaining indexes in step with the rows.
    // takeItem hands over ownership, so the item must be deleted here.
    while (ListBox_->count() > int(scratch_.size()))
        delete ListBox_->takeItem(ListBox_->count() - 1);
    // Swapping keeps the old vector's storage for the next BuildRows, which clears it first.
    shown_.swap(scratch_);
    previous_.swap(now);
    firstRefresh_ = false;
    UpdatePanels();
}

void TWatchWin::UpdatePanels() {
    linePanel_->setText(QStringLiteral("Line: ") + QString::number(run_.CurrentLine() + 1));
    statusPanel_->setText(run_.Status() ? QStringLiteral("OK: True") : QStringLiteral("OK: False"));
}

QString TWatchWin::LinePanel() const {
    return linePanel_->text();
}
QString TWatchWin::StatusPanel() const {
    return statusPanel_->text();
}

QStringList TWatchWin::Rows() const {
    QStringList rows;
    for (int i = 0; i < ListBox_->count(); ++i)
        rows << ListBox_->item(i)->text();
    return rows;
}

std::vector<bool> TWatchWin::BoldRows() const {
    std::vector<bool> bold;
    for (int i = 0; i < ListBox_->count(); ++i)
        bold.push_back(ListBox_->item(i)->font().bold());
    return bold;
}
