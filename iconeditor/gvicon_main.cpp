// gvicon: the icon editor on its own, the same program as `grovane --icon-editor [FILE]`.
#include <QApplication>
#include <QString>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "iconeditor/icon_editor_program.h"
#include "platform/gui/desktop_platform.h"

int main(int argc, char** argv) {
    if (!platform::ChooseDesktopPlatform()) return 1;
    QApplication application(argc, argv);
    platform::RestorePlatformChoice();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.grovane.Grovane"));
    QApplication::setApplicationName(QStringLiteral("Visual Grovane"));
    std::setlocale(LC_NUMERIC, "C");
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.value(0) == QStringLiteral("--help") ||
        arguments.value(0) == QStringLiteral("-h")) {
        std::puts(
            "usage: gvicon [FILE]\n"
            "Draws a 32 x 32, 16-colour icon. FILE is an .ico file to open (or to create\n"
            "when it does not exist yet) or a bitmap to import.");
        return 0;
    }
    if (arguments.size() > 1) {
        std::fputs("usage: gvicon [FILE]\n", stderr);
        return 2;
    }
    return RunIconEditorProgram(arguments.value(0));
}
