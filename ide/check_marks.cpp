// SPDX-License-Identifier: MIT
// CheckMarks: checking after a pause, the margin marks, underlines, tooltips and status panel.
#include "ide/check_marks.h"

#include <Qsci/qsciscintilla.h>

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>

#include "ide/script_document.h"

namespace {

const QColor kErrorColour(0xE0, 0x30, 0x30);
const QColor kWarningColour(0xE0, 0x90, 0x00);

// The margin marks: a white cross on a red disc for an error, a dark "!" on an amber
// triangle for a warning, so neither looks like the red dot of a BREAK line or the
// square of a breakpoint.
QImage MarkImage(bool error) {
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (error) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kErrorColour);
        painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        painter.setPen(QPen(Qt::white, 1.8));
        painter.drawLine(QPointF(3.5, 3.5), QPointF(8.5, 8.5));
        painter.drawLine(QPointF(8.5, 3.5), QPointF(3.5, 8.5));
    } else {
        QPainterPath triangle;
        triangle.moveTo(6, 0.5);
        triangle.lineTo(11.5, 11.5);
        triangle.lineTo(0.5, 11.5);
        triangle.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(kWarningColour);
        painter.drawPath(triangle);
        painter.setPen(QPen(QColor(0x40, 0x30, 0x00), 1.6));
        painter.drawLine(QPointF(6, 4), QPointF(6, 7.8));
        painter.drawPoint(QPointF(6, 9.8));
    }
    return image;
}

}  // namespace

QString FindingText(const Finding& finding) {
    return (finding.severity == Severity::Error ? QStringLiteral("error: ")
                                                : QStringLiteral("warning: ")) +
           QString::fromStdString(finding.message);
}

CheckMarks::CheckMarks(QsciScintilla& editor, ScriptDocument& document, QStatusBar& statusBar,
                       QObject* parent)
    : QObject(parent), editor_(editor), document_(document) {
    editor_.setMarginType(kMargin, QsciScintilla::SymbolMargin);
    editor_.setMarginWidth(kMargin, 14);
    editor_.setMarginMarkerMask(kMargin, (1 << kErrorMarker) | (1 << kWarningMarker));
    editor_.markerDefine(MarkImage(true), kErrorMarker);
    editor_.markerDefine(MarkImage(false), kWarningMarker);
    editor_.indicatorDefine(QsciScintilla::SquiggleIndicator, kErrorIndicator);
    editor_.setIndicatorForegroundColor(kErrorColour, kErrorIndicator);
    editor_.indicatorDefine(QsciScintilla::SquiggleIndicator, kWarningIndicator);
    editor_.setIndicatorForegroundColor(kWarningColour, kWarningIndicator);

    panel_ = new QLabel;
    panel_->setObjectName(QStringLiteral("CheckPanel"));
    panel_->setFont(statusBar.font());
    // A long message is cut at the window's edge rather than widening the window.
    panel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar.addWidget(panel_, 1);

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CheckMarks::CheckNow);
    // Every insertion and deletion (the document asks the editor for these) starts the
    // pause again.
    connect(&editor_, &QsciScintilla::SCN_MODIFIED, this, [this] { Schedule(kPauseMs); });
    // A script just opened is checked at once; the marks of the old text are gone with it.
    connect(&document_, &ScriptDocument::textReset, this, [this] {
        result_ = {};
        spots_.clear();
        Schedule(0);
    });
    editor_.viewport()->installEventFilter(this);
}

void CheckMarks::Schedule(int delayMs) {
    timer_.start(delayMs);
}

void CheckMarks::CheckNow() {
    timer_.stop();
    result_ = CheckScript(document_.Lines());
    Mark();
    ShowCaretLine(
        int(editor_.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION,
                                  editor_.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS))));
    emit checked();
}

void CheckMarks::ClearMarks() {
    editor_.markerDeleteAll(kErrorMarker);
    editor_.markerDeleteAll(kWarningMarker);
    const long length = editor_.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    for (int indicator : {kErrorIndicator, kWarningIndicator}) {
        editor_.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
        editor_.SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0, length);
    }
}

void CheckMarks::Mark() {
    ClearMarks();
    spots_.clear();
    const int lineCount = editor_.lines();
    int markedLine = -1;
    bool markedError = false;
    for (const Finding& finding : result_.findings) {
        const int lineIndex = finding.line - 1;
        if (lineIndex < 0 || lineIndex >= lineCount) continue;
        const bool error = finding.severity == Severity::Error;
        // One mark per line, the error's when the line has both.
        if (lineIndex != markedLine) {
            editor_.markerAdd(lineIndex, error ? kErrorMarker : kWarningMarker);
            markedLine = lineIndex;
            markedError = error;
        } else if (error && !markedError) {
            editor_.markerDelete(lineIndex, kWarningMarker);
            editor_.markerAdd(lineIndex, kErrorMarker);
            markedError = true;
        }
        // Columns count characters (code points); the editor's positions are UTF-8 bytes.
        const QString lineText = document_.LineText(lineIndex);
        const std::u32string chars = lineText.toStdU32String();
        // The word at the finding's column, by the rule the language server marks it with.
        const int column = finding.column - 1;
        const int length =
            column < int(chars.size()) ? int(FindingExtent(TextView(chars), finding.column)) : 0;
        spots_.push_back({lineIndex, column, length, &finding});
        if (length == 0) continue;
        auto bytes = [&chars](int from, int count) {
            return int(QString::fromStdU32String(chars.substr(size_t(from), size_t(count)))
                           .toUtf8()
                           .size());
        };
        const long start = editor_.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, lineIndex) +
                           bytes(0, column);
        editor_.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT,
                              error ? kErrorIndicator : kWarningIndicator);
        editor_.SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, start, bytes(column, length));
    }
}

QString CheckMarks::LineMessages(int lineIndex) const {
    QStringList messages;
    for (const Finding& finding : result_.findings)
        if (finding.line - 1 == lineIndex) messages.append(FindingText(finding));
    return messages.join(QLatin1Char('\n'));
}

void CheckMarks::ShowCaretLine(int lineIndex) {
    QString text;
    for (const Finding& finding : result_.findings)
        if (finding.line - 1 == lineIndex) {
            text = FindingText(finding);
            break;
        }
    panel_->setText(text.isEmpty() ? QString() : QStringLiteral("  ") + text);
    panel_->setToolTip(LineMessages(lineIndex));
}

// The tooltip where the mouse rests: over a check mark, every message of its line; over an
// underline, the messages of the findings underlined there.
QString CheckMarks::ToolTipAt(const QPoint& at) const {
    long marginsWidth = 0;
    for (int margin = 0; margin <= kMargin; ++margin)
        marginsWidth += editor_.SendScintilla(QsciScintilla::SCI_GETMARGINWIDTHN, margin);
    const long markLeft =
        marginsWidth - editor_.SendScintilla(QsciScintilla::SCI_GETMARGINWIDTHN, kMargin);
    // The line numbers and the breakpoint marks have nothing to say about the check.
    if (at.x() < markLeft) return {};
    if (at.x() < marginsWidth) {
        const long lineHeight = editor_.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0);
        if (lineHeight <= 0 || at.y() < 0) return {};
        const long visible =
            editor_.SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE) + at.y() / lineHeight;
        const int lineIndex =
            int(editor_.SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, visible));
        if (visible >= editor_.SendScintilla(QsciScintilla::SCI_GETLINECOUNT)) return {};
        return LineMessages(lineIndex);
    }
    const long position =
        editor_.SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINTCLOSE, at.x(), at.y());
    if (position < 0) return {};
    if (editor_.SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, kErrorIndicator, position) ==
            0 &&
        editor_.SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, kWarningIndicator, position) ==
            0)
        return {};
    const int lineIndex = int(editor_.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, position));
    const long lineStart = editor_.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, lineIndex);
    const int column =
        int(editor_.SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS, lineStart, position));
    QStringList messages;
    for (const Spot& spot : spots_)
        if (spot.lineIndex == lineIndex && column >= spot.column &&
            column < spot.column + spot.length)
            messages.append(FindingText(*spot.finding));
    return messages.join(QLatin1Char('\n'));
}

bool CheckMarks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched == editor_.viewport()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, editor_.viewport());
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
