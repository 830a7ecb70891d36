// SPDX-License-Identifier: MIT
// TErrorDlg: the "Script Error" window that both the environment and gvrun show.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// The modal report of a script error or of an exception that escaped a command: the
// line number, the line's text and the message, with OK and Help. The client area is
// 432 x 158 device-independent pixels, laid out at fixed positions.
class TErrorDlg : public QDialog {
    Q_OBJECT

  public:
    // What Help opens is showHelp, called with the help topic of the error shown (see
    // ErrorHelpTopic), the errors page's section on faults for an exception, or
    // "Error_Messages" before a fill; without it the Help button is disabled.
    using HelpHandler = std::function<void(const QString& topic)>;
    explicit TErrorDlg(QWidget* parent = nullptr, HelpHandler showHelp = {});

    // A script error: lineNumber (1-based) and the line's text, or "Unknown" and no text
    // when lineNumber is 0; the message of code (codes above 31 are an extension's).
    // detail, when given, is a line under the command that names what the error is about
    // (the label a GOTO looked for).
    void FillScriptError(int lineNumber, const QString& lineText, int code,
                         const QString& detail = QString());
    // An exception: line index + 1, the line's text and "Unexpected error: " + message.
    void FillException(int lineIndex, const QString& message, const QString& lineText);
    // A pause, not an error (code 30 "Breakpoint reached" or 31 "Stopped by user"): the
    // window reads "Script Paused" with the information icon, and shows the line that
    // runs next (index + 1 and its text) and the code's message.
    void FillPause(int nextLineIndex, const QString& lineText, int code);

    QString LineNumberText() const;
    QString CommandText() const;
    QString MessageText() const;
    QPushButton* OkButton() const { return OKBtn; }
    QPushButton* HelpButton() const { return HelpBtn; }

    // The report as one text, as Ctrl+C copies it: "Line No: ", "Command: " and "Error: "
    // lines ("Next line: " and "Paused: " for a pause).
    QString ReportText() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void HelpBtnClick();

    QLabel* tcLineNo;
    QLabel* tcCommand;
    QLabel* tcErrMsg;
    QPushButton* OKBtn;
    QPushButton* HelpBtn;
    HelpHandler showHelp_;
    QString helpTopic_ = QStringLiteral("Error_Messages");
};

// The help topic of an error code: "Error_" and the code for codes 1 to 31 (a section of
// the errors page), "Error_External" for the codes of extension libraries, and the whole
// page, "Error_Messages", for anything else.
QString ErrorHelpTopic(int code);

// The line text as the report shows it: leading and trailing blanks and control
// characters removed.
QString TrimmedLineText(const QString& line);
