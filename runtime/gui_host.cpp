// The desktop host: message boxes as windows, the error report window and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QWindow>

#include "dialogs/error_dialog.h"
#include "engine/script_engine.h"
#include "engine/script_error.h"
#include "help/help_window.h"
#include "platform/gui/message_box.h"
#include "platform/gui/prompts.h"
#include "runtime/hosts.h"

void GuiHost::ProcessMessages() {
    WatchInterruptInEventLoop();
    QCoreApplication::processEvents();
    if (InterruptRequested() && engine_ != nullptr) engine_->RequestStop();
}

int GuiHost::ShowMessage(TextView title, TextView text, int flags) {
    return platform::ShowMessageBox(ToQString(title), ToQString(text), flags);
}

void GuiHost::Beep() {
    QApplication::beep();
}

EngineHost::ScreenFigures GuiHost::PrimaryScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return EngineHost::PrimaryScreen();
    const QRect area = screen->geometry();
    // Qt scales by the device pixel ratio and reports 96 logical dots per inch of scaled
    // pixels; scripts expect the dots per inch of the scaling itself (144 at 150 %).
    const int dotsPerInch = qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
    return {area.width(), area.height(), dotsPerInch};
}

unsigned long GuiHost::MainWindowId() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) return static_cast<unsigned long>(window->winId());
    return 0;
}

Text GuiHost::ClipboardText() {
    return FromQString(QGuiApplication::clipboard()->text());
}

void GuiHost::SetClipboardText(TextView text) {
    QGuiApplication::clipboard()->setText(ToQString(text));
}

void GuiHost::ClearClipboard() {
    QGuiApplication::clipboard()->clear();
}

void GuiHost::ReportError(int lineNumber, TextView lineText, int code, TextView detail) {
    // Help opens the error messages' page in the help window.
    TErrorDlg::SetHelpHandler([](const QString& topic) { ShowHelpTopic(topic); });
    TErrorDlg dialog;
    dialog.FillScriptError(lineNumber, ToQString(lineText), code, ToQString(detail));
    dialog.exec();
}

bool GuiHost::InputBox(TextView title, TextView prompt, TextView initial, Text& answer) {
    QString text;
    if (!platform::ShowInputBox(ToQString(title), ToQString(prompt), ToQString(initial), text))
        return false;
    answer = FromQString(text);
    return true;
}

// One file dialog for the whole run: it starts with the file chosen the last time.
bool GuiHost::ChooseFile(TextView title, TextView filters, Text& path) {
    QString chosen;
    if (!platform::ShowFileOpenDialog(ToQString(title), ToQString(filters), lastFile_, chosen))
        return false;
    lastFile_ = chosen;
    path = FromQString(chosen);
    return true;
}

bool GuiHost::ChooseFolder(TextView title, Text& path) {
    QString chosen;
    if (!platform::ShowFolderDialog(ToQString(title), chosen)) return false;
    path = FromQString(chosen);
    return true;
}
