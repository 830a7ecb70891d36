// SPDX-License-Identifier: MIT
// CheckMarks: the checker's findings on the script as it is typed, shown in the editor.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

#include "checker/script_checker.h"

class QLabel;
class QStatusBar;
class QsciScintilla;
class ScriptDocument;

// Checks the open script a short pause after the last edit and shows what the checker
// found: a mark in a margin of its own beside each line with a finding (a red cross for an
// error, an amber triangle for a warning), a wavy underline from the finding's column to
// the end of its word, the messages as a tooltip where the mouse rests on the underline or
// the mark, and the caret line's first message in the status bar.
//
// The checker reads a copy of the lines and nothing else; the marks are the editor's
// markers and indicators, which no run looks at, so checking never changes what a script
// does when it runs.
class CheckMarks : public QObject {
    Q_OBJECT

  public:
    // The pause after the last edit before the script is checked again.
    static constexpr int kPauseMs = 400;
    // The editor's markers, indicators and the margin the marks use.
    static constexpr int kErrorMarker = 4;
    static constexpr int kWarningMarker = 5;
    static constexpr int kErrorIndicator = 8;
    static constexpr int kWarningIndicator = 9;
    static constexpr int kMargin = 2;

    CheckMarks(QsciScintilla& editor, ScriptDocument& document, QStatusBar& statusBar,
               QObject* parent = nullptr);

    // Checks the script now (a pending pause is dropped) and renews the marks.
    void CheckNow();
    // True while an edit waits for its pause to end.
    bool Pending() const { return timer_.isActive(); }
    // The findings of the last check, by line, then column.
    const std::vector<Finding>& Findings() const { return result_.findings; }
    // The messages of the findings on a line (0-based) as the tooltip and the status bar
    // show them ("error: ...", one per line of text); empty when the line has none.
    QString LineMessages(int lineIndex) const;
    // Shows the first message of the caret's line (0-based) in the status bar's panel.
    void ShowCaretLine(int lineIndex);

  signals:
    // A check has ended and the marks show its findings.
    void checked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A finding's underline: its 0-based line and column and its length in characters.
    struct Spot {
        int lineIndex = 0;
        int column = 0;
        int length = 0;
        const Finding* finding = nullptr;
    };
    void Schedule(int delayMs);
    void ClearMarks();
    void Mark();
    QString ToolTipAt(const QPoint& at) const;

    QsciScintilla& editor_;
    ScriptDocument& document_;
    QLabel* panel_;
    QTimer timer_;
    CheckResult result_;
    std::vector<Spot> spots_;
};

// "error: MESSAGE" or "warning: MESSAGE", as the marks and the Check Script window say it.
QString FindingText(const Finding& finding);
