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
    // What Help opens is showHelp, called with the help topic "Error_Messages"; without
    // it the Help button is disabled.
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

    QString LineNumberText() const;
    QString CommandText() const;
    QString MessageText() const;
    QPushButton* OkButton() const { return OKBtn; }
    QPushButton* HelpButton() const { return HelpBtn; }

    // The report as one text, as Ctrl+C copies it: "Line No: ", "Command: " and "Error: "
    // lines.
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
};

// The line text as the report shows it: leading and trailing blanks and control
// characters removed.
QString TrimmedLineText(const QString& line);
