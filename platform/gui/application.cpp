// SPDX-License-Identifier: MIT
// Creating the QApplication on demand, on the offscreen platform for the console host.
#include "platform/gui/application.h"
#include "platform/gui/cursor_blink.h"

#include "platform/gui/desktop_platform.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QtGlobal>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

bool offscreenApplication = false;
const char* desktopFile = "org.grovane.Gvrun";
const char* displayHint = nullptr;
std::unique_ptr<QApplication> application;

// QApplication keeps references to argc and argv for its whole life.
int applicationArgc = 1;
char applicationName[] = "gvrun";
char platformOption[] = "-platform";
char offscreenName[] = "offscreen";
char* applicationArgv[] = {applicationName, platformOption, offscreenName, nullptr};

QtMessageHandler previousMessageHandler = nullptr;
bool quietMessages = false;

// Standard error belongs to the script (WARN, error reports), in a terminal and on the
// desktop alike; Qt's own notes and warnings (a missing XDG_RUNTIME_DIR, say) are
// dropped. Critical and fatal messages still go through.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    if (previousMessageHandler != nullptr) previousMessageHandler(type, context, message);
}

QString accessibleName;

// The application's node in the accessibility tree, named by the script. Qt asks the
// installed factories before it makes its own node for the application object.
class NamedApplication : public QAccessibleApplication {
  public:
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && !accessibleName.isEmpty()) return accessibleName;
        return QAccessibleApplication::text(t);
    }
};

QAccessibleInterface* NamedApplicationFactory(const QString&, QObject* object) {
    if (object != nullptr && object == QCoreApplication::instance() && !accessibleName.isEmpty())
        return new NamedApplication;
    return nullptr;
}

}  // namespace

void SetAccessibleApplicationName(const QString& name) {
    static bool installed = false;
    accessibleName = name;
    if (!installed) {
        QAccessible::installFactory(NamedApplicationFactory);
        installed = true;
    }
}

void SetOffscreenApplication(bool offscreen) {
    offscreenApplication = offscreen;
}

void SetDesktopIdentity(const char* desktopFileName, const char* noDisplayHint,
                        const char* programName) {
    desktopFile = desktopFileName;
    displayHint = noDisplayHint;
    if (programName != nullptr) SetProgramName(programName);
}

QApplication& EnsureApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    // Someone who sets logging rules wants to see Qt's messages.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES") && !quietMessages) {
        previousMessageHandler = qInstallMessageHandler(QuietQtMessages);
        quietMessages = true;
    }
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = offscreenApplication && (chosen == nullptr || *chosen == '\0');
    if (!offscreen && !ChooseDesktopPlatform(displayHint)) std::exit(1);
    applicationArgc = offscreen ? 3 : 1;
    application = std::make_unique<QApplication>(applicationArgc, applicationArgv);
    RestorePlatformChoice();
    QApplication::setApplicationName(QStringLiteral("Visual Grovane"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFile));
    new CursorBlinkTimeout(*application);  // owned by the application
    // The engine writes numbers itself; keep the C library's own "." point.
    std::setlocale(LC_NUMERIC, "C");
    return *application;
}

void DestroyApplication() {
    application.reset();
}

}  // namespace platform
