// A plain resizable top-level window titled by its first argument, for the drivers that
// check how RUNH, RUNM and RUNZ show a started program's window. Qt gives the window
// its _NET_WM_PID. It closes by itself after a minute.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QStringLiteral("test window"));
    window.resize(320, 200);
    window.show();
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
