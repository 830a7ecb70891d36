// SPDX-License-Identifier: MIT
// TErrorDlg: the fixed layout of the script error report and its two fills.
#include "dialogs/error_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "engine/script_error.h"

namespace {

// Builds the report window once, in the constructor, and leaves its three value labels to one of
// three fills: for a script error, an exception or a pause. The labels are the only store of the
// report, as the text accessors, ReportText and the copy key read them back. The script error and
// exception fills also choose helpTopic_, which the Help button passes to showHelp_. Captions and
// icon are reached later through their object names, so the names set in the constructor must
// match the ones looked up.
QLabel* Caption(QWidget* parent, const char* text, int top) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(40, top, 80, 16);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

}  // namespace

// Moves both ends inward until each rests on a character above 32, so a tab, "GOTO X" and a
// carriage return give "GOTO X" with its inner blank kept. In a blank line start meets end and the
// result is empty.
QString TrimmedLineText(const QString& line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && line[start].unicode() <= 32)
        ++start;
    while (end > start && line[end - 1].unicode() <= 32)
        --end;
    return line.mid(start, end - start);
}

TErrorDlg::TErrorDlg(QWidget* parent, HelpHandler showHelp)
    : QDialog(parent), showHelp_(std::move(showHelp)) {
    setObjectName(QStringLiteral("TErrorDlg"));
    setWindowTitle(QStringLiteral("Script Error"));
    // This call replaces the window type along with the hints, so Qt::Dialog has to be named
    // again.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(432, 158);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 8, 413, 101);

    auto* image = new QLabel(this);
    // FillPause looks this label up by name to change the icon.
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(24, 24, 32, 32);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));

    // ReportText reads Label1 and Label3 by these names, and FillPause rewords them; Label2 keeps
    // its text.
    Caption(this, "Line No:", 24)->setObjectName(QStringLiteral("Label1"));
    Caption(this, "Command:", 40)->setObjectName(QStringLiteral("Label2"));
    Caption(this, "Error:", 68)->setObjectName(QStringLiteral("Label3"));

    tcLineNo = new QLabel(this);
    tcLineNo->setObjectName(QStringLiteral("tcLineNo"));
    tcLineNo->setGeometry(128, 24, 280, 16);
    tcCommand = new QLabel(this);
    tcCommand->setObjectName(QStringLiteral("tcCommand"));
    tcCommand->setGeometry(128, 40, 280, 26);
    tcCommand->setWordWrap(true);
    tcCommand->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // QLabel guesses the format by default, and a script line that holds something like "<b>"
    // would be shown as rich text with its tags gone.
    tcCommand->setTextFormat(Qt::PlainText);
    tcErrMsg = new QLabel(this);
    tcErrMsg->setObjectName(QStringLiteral("tcErrMsg"));
    tcErrMsg->setGeometry(128, 68, 280, 26);
    tcErrMsg->setWordWrap(true);
    tcErrMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tcErrMsg->setTextFormat(Qt::PlainText);
    for (QLabel* label : {tcLineNo, tcCommand, tcErrMsg})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(102, 124, 80, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setGeometry(250, 124, 80, 25);
    HelpBtn->setEnabled(static_cast<bool>(showHelp_));
    connect(HelpBtn, &QPushButton::clicked, this, &TErrorDlg::HelpBtnClick);

    // Centred on the screen, as a report that is not tied to one window.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The fixed size is already set here, so the top left corner lies 216 pixels left of and
        // 79 above the centre of the area.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TErrorDlg::FillScriptError(int lineNumber, const QString& lineText, int code,
                                const QString& detail) {
    if (lineNumber != 0) {
        tcLineNo->setText(QString::number(lineNumber));
        // The detail shares the command label after a line break, so it also gets a line of its
        // own in ReportText.
        tcCommand->setText(detail.isEmpty() ? lineText : lineText + QLatin1Char('\n') + detail);
    } else {
        // Without a line number lineText and detail are both left out, and clearing the label
        // removes what an earlier fill put there.
        tcLineNo->setText(QStringLiteral("Unknown"));
        tcCommand->clear();
    }
    tcErrMsg->setText(QString::fromStdString(ErrorMessage(code)));
    helpTopic_ = ErrorHelpTopic(code);
}

void TErrorDlg::FillException(int lineIndex, const QString& message, const QString& lineText) {
    // The index counts from 0, so 4 is shown as 5; FillScriptError takes a number that already
    // counts from 1.
    tcLineNo->setText(QString::number(lineIndex + 1));
    tcCommand->setText(lineText);
    tcErrMsg->setText(QStringLiteral("Unexpected error: ") + message);
    helpTopic_ = QStringLiteral("Error_Fault");
}

void TErrorDlg::FillPause(int nextLineIndex, const QString& lineText, int code) {
    setWindowTitle(QStringLiteral("Script Paused"));
    if (auto* image = findChild<QLabel*>(QStringLiteral("Image1")))
        image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    if (auto* caption = findChild<QLabel*>(QStringLiteral("Label1")))
        caption->setText(QStringLiteral("Next line:"));
    if (auto* caption = findChild<QLabel*>(QStringLiteral("Label3")))
        caption->setText(QStringLiteral("Paused:"));
    tcLineNo->setText(QString::number(nextLineIndex + 1));
    tcCommand->setText(lineText);
    tcErrMsg->setText(QString::fromStdString(ErrorMessage(code)));
}

QString TErrorDlg::LineNumberText() const {
    return tcLineNo->text();
}
QString TErrorDlg::CommandText() const {
    return tcCommand->text();
}
QString TErrorDlg::MessageText() const {
    return tcErrMsg->text();
}

QString TErrorDlg::ReportText() const {
    // The captions say what the numbers are: "Line No:" and "Error:", or for a pause
    // "Next line:" and "Paused:".
    auto caption = [this](const char* name) {
        // A label that is not found gives an empty caption, and the value still goes into the
        // report.
        const auto* label = findChild<QLabel*>(QString::fromLatin1(name));
        return label != nullptr ? label->text() + QLatin1Char(' ') : QString();
    };
    // FillException(4, "x", "INFO A") leads to "Line No: 5", "Command: INFO A" and "Error:
    // Unexpected error: x", each ending in a line break.
    return caption("Label1") + tcLineNo->text() + QStringLiteral("\nCommand: ") +
           tcCommand->text() + QLatin1Char('\n') + caption("Label3") + tcErrMsg->text() +
           QLatin1Char('\n');
}

// Ctrl+C copies the whole report, as a message box's text is copied.
void TErrorDlg::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(ReportText());
        event->accept();
        return;
    }
    // QDialog handles Escape and Enter here, so keys other than the copy key must be passed on.
    QDialog::keyPressEvent(event);
}

void TErrorDlg::HelpBtnClick() {
    if (showHelp_) showHelp_(helpTopic_);
}

QString ErrorHelpTopic(int code) {
    // Both ends belong to the range: 31 gives "Error_31" and 32 is already external, while 0 and
    // negative codes fall through to the last line.
    if (code >= 1 && code <= 31) return QStringLiteral("Error_%1").arg(code);
    if (code > 31) return QStringLiteral("Error_External");
    return QStringLiteral("Error_Messages");
}
