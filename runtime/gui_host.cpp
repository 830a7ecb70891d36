// The desktop host: message boxes as windows and the error report window.
#include <QApplication>
#include <QMessageBox>

#include "engine/script_engine.h"
#include "engine/script_error.h"
#include "platform/gui/message_box.h"
#include "runtime/hosts.h"

void GuiHost::ProcessMessages() {
    QCoreApplication::processEvents();
    if (InterruptRequested() && engine_ != nullptr) engine_->stopRequest = true;
}

int GuiHost::ShowMessage(TextView title, TextView text, int flags) {
    return platform::ShowMessageBox(ToQString(title), ToQString(text), flags);
}

void GuiHost::Beep() { QApplication::beep(); }

void GuiHost::ReportError(int lineNumber, TextView lineText, int code) {
    QString report;
    report += QStringLiteral("Line No: ") +
              (lineNumber > 0 ? QString::number(lineNumber) : QStringLiteral("Unknown")) + "\n";
    if (lineNumber > 0) report += QStringLiteral("Command: ") + ToQString(lineText) + "\n";
    report += QStringLiteral("Error: ") + QString::fromStdString(ErrorMessage(code));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Script Error"), report, QMessageBox::Ok);
    box.exec();
}
