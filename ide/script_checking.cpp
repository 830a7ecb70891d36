// Marking the checker's findings in the script window, and the Check Script window.
#include "ide/script_checking.h"

#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "ide/script_window.h"

namespace {

// Marker and indicator numbers of the script window's own marks stay below these.
constexpr int kErrorMark = 5;
constexpr int kWarningMark = 6;
// Scintilla leaves indicators 0 to 7 to lexers, so 8 is the first number free for an application.
constexpr int kErrorUnderline = 8;
constexpr int kWarningUnderline = 9;

// The margin that shows the window's symbols (breakpoints, the failed line).
int SymbolMargin(QsciScintilla& editor) {
    // The first symbol margin wins; when none is set up, margin 1 is used, which is QScintilla's
    // symbol margin by default.
    for (int margin = 0; margin < editor.margins(); ++margin)
        if (editor.marginType(margin) == QsciScintilla::SymbolMargin) return margin;
    return 1;
}

}  // namespace

// Sets up the marks, then ties the check to the editor: an edit restarts the timer, the timer runs
// CheckNow, and caret moves and mouse dwells only read the stored findings. The window is the
// QObject parent, so this object goes away with it.
ScriptChecking::ScriptChecking(TScriptWin& window) : QObject(&window), window_(window) {
    QsciScintilla& editor = *window.Editor();
    const int margin = SymbolMargin(editor);
    // The mask has one bit per marker number, here 32 and 64. They are added to the bits already
    // set, because replacing the mask would hide the window's own marks in this margin.
    editor.setMarginMarkerMask(
        margin, editor.marginMarkerMask(margin) | (1 << kErrorMark) | (1 << kWarningMark));
    // Squares, so that they never look like the round breakpoint marks.
    editor.markerDefine(QsciScintilla::Rectangle, kErrorMark);
    editor.setMarkerBackgroundColor(QColor(0xE0, 0x30, 0x30), kErrorMark);
    editor.markerDefine(QsciScintilla::SmallRectangle, kWarningMark);
    editor.setMarkerBackgroundColor(QColor(0xF0, 0xC0, 0x20), kWarningMark);
    editor.indicatorDefine(QsciScintilla::SquiggleIndicator, kErrorUnderline);
    editor.setIndicatorForegroundColor(QColor(0xE0, 0x00, 0x00), kErrorUnderline);
    editor.indicatorDefine(QsciScintilla::SquiggleIndicator, kWarningUnderline);
    editor.setIndicatorForegroundColor(QColor(0xD0, 0x90, 0x00), kWarningUnderline);
    // Scintilla sends no dwell notices until a time is set, so without this the tooltip below
    // would never appear.
    editor.SendScintilla(QsciScintilla::SCI_SETMOUSEDWELLTIME, 500);

    // The message of the caret's line, in a panel after the window's own (a status bar
    // message would hide the line and column).
    if (auto* bar = window.findChild<QStatusBar*>()) {
        panel_ = new QLabel(bar);
        panel_->setObjectName(QStringLiteral("checkPanel"));
        panel_->setFont(bar->font());
        bar->addWidget(panel_, 1);
    }
    // Single shot with restart on each edit: edits at 0, 300 and 600 ms lead to one check at about
    // 1000 ms, not three.
    timer_.setSingleShot(true);
    timer_.setInterval(kPauseMs);
    connect(&timer_, &QTimer::timeout, this, &ScriptChecking::CheckNow);
    // The window asks the editor only for the notices before an edit (it keeps its marks
    // with them); each one restarts the pause, after which the edit is in the text.
    connect(&editor, &QsciScintilla::SCN_MODIFIED, &timer_, [this] { timer_.start(); });
    connect(&editor, &QsciScintilla::cursorPositionChanged, this,
            [this](int, int) { ShowInStatusBar(); });
    connect(
        &editor, &QsciScintilla::SCN_DWELLSTART, this, [this, &editor](int position, int x, int y) {
            // A negative position means the mouse is not over text, so there is no line to look
            // up.
            if (position < 0) return;
            int line = 0, index = 0;
            editor.lineIndexFromPosition(position, &line, &index);
            const QString message = MessageAt(line);
            if (!message.isEmpty())
                QToolTip::showText(editor.viewport()->mapToGlobal(QPoint(x, y)), message, &editor);
        });
    connect(&editor, &QsciScintilla::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
    // Text already in the editor gets its first check after one pause, without waiting for an
    // edit.
    timer_.start();
}

// Stopping the timer drops a pending check that this one makes needless. The findings are replaced
// before anything reads them, and Checked comes last, so its receivers see the new list.
void ScriptChecking::CheckNow() {
    timer_.stop();
    findings_ = CheckScript(window_.Lines()).findings;
    Mark();
    ShowInStatusBar();
    emit Checked();
}

QString ScriptChecking::MessageAt(int lineIndex) const {
    QString warning;
    for (const Finding& f : findings_) {
        if (f.line - 1 != lineIndex) continue;
        const QString text = QString::fromStdString(f.message);
        if (f.severity == Severity::Error) return QStringLiteral("Error: ") + text;
        if (warning.isEmpty()) warning = QStringLiteral("Warning: ") + text;
    }
    return warning;
}

// Wipes the marks and underlines of the previous check over the whole text, then draws the current
// findings.
void ScriptChecking::Mark() {
    QsciScintilla& editor = *window_.Editor();
    editor.markerDeleteAll(kErrorMark);
    editor.markerDeleteAll(kWarningMark);
    const int lines = editor.lines();
    const int lastLength = editor.text(lines - 1).size();
    for (int indicator : {kErrorUnderline, kWarningUnderline})
        editor.clearIndicatorRange(0, 0, lines - 1, lastLength, indicator);
    for (const Finding& f : findings_) {
        const int line = f.line - 1;
        // A finding whose line the editor does not have gets no mark.
        if (line < 0 || line >= lines) continue;
        const bool error = f.severity == Severity::Error;
        // A line shows one margin mark whatever order the findings come in: a warning after an
        // error adds none, and an error after a warning replaces it. Both still get their
        // underlines.
        if (!error && (editor.markersAtLine(line) & (1 << kErrorMark)) != 0) {
            // an error already marks the line
        } else {
            if (error) editor.markerDelete(line, kWarningMark);
            editor.markerAdd(line, error ? kErrorMark : kWarningMark);
        }
        const QString text = window_.LineText(line);
        // Columns count from 1 in a finding and from 0 in the editor. The start is held to the
        // line's end: column 12 on a line of 8 characters starts at 8.
        const int column = std::min(int(f.column) - 1, int(text.size()));
        editor.fillIndicatorRange(line, column, line,
                                  column + FindingExtent(FromQString(text), f.column),
                                  error ? kErrorUnderline : kWarningUnderline);
    }
}

void ScriptChecking::ShowInStatusBar() {
    if (panel_ == nullptr) return;
    const QString message = MessageAt(window_.Editor()->SendScintilla(
        QsciScintilla::SCI_LINEFROMPOSITION,
        window_.Editor()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS)));
    // This runs on every caret move, so the label is touched only when its text changes.
    if (message != panel_->text()) panel_->setText(message);
}

TCheckWin::TCheckWin(ScriptChecking& checking, TScriptWin& window, QWidget* parent)
    : QDialog(parent), checking_(checking), window_(window) {
    setObjectName(QStringLiteral("TCheckWin"));
    setWindowTitle(QStringLiteral("Check Script"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvFindings"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels(
        {QStringLiteral("Line"), QStringLiteral("Kind"), QStringLiteral("Message")});
    list_->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    resize(560, 240);
    // Each row carries its zero-based target line in the first column's user data, since the
    // number shown there counts from 1.
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        window_.HighlightLine(item->data(0, Qt::UserRole).toInt());
        window_.Editor()->setFocus();
    });
    // Later checks refill the list too, so it follows edits while the window is open.
    connect(&checking_, &ScriptChecking::Checked, this, &TCheckWin::Refill);
    checking_.CheckNow();
    Refill();
}

void TCheckWin::Refill() {
    list_->clear();
    for (const Finding& f : checking_.Findings()) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::number(f.line));
        item->setText(
            1, f.severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning"));
        item->setText(2, QString::fromStdString(f.message));
        item->setData(0, Qt::UserRole, f.line - 1);
    }
    if (checking_.Findings().empty()) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(2, QStringLiteral("No mistakes found."));
        // The click handler reads a line from any row. Without this value it would get 0 and jump
        // to the first line; with it, clicking the notice stays at the caret's line as of the
        // refill.
        item->setData(0, Qt::UserRole, window_.CursorLine());
    }
}
