// SPDX-License-Identifier: MIT
// A plain resizable top-level window titled by its first argument, for the drivers that
// check how other programs' windows are shown and driven. Qt gives the window its
// _NET_WM_PID. With "--edit" before the title the window holds a line edit with the
// keyboard focus and, when it is closed, prints the edit's text as one line on standard
// output, so a driver can read back what was typed into it. It closes by itself after a
// minute.
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class EditWindow : public QWidget {
  public:
    EditWindow() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit_);
        edit_->setFocus();
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        std::printf("%s\n", edit_->text().toUtf8().constData());
        std::fflush(stdout);
        event->accept();
    }

  private:
    QLineEdit* edit_ = new QLineEdit(this);
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool withEdit = argc > 2 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--edit");
    const char* title = argc > (withEdit ? 2 : 1) ? argv[withEdit ? 2 : 1] : nullptr;
    QWidget plain;
    EditWindow editing;
    QWidget& window = withEdit ? static_cast<QWidget&>(editing) : plain;
    window.setWindowTitle(title != nullptr ? QString::fromLocal8Bit(title)
                                           : QStringLiteral("test window"));
    window.resize(320, 200);
    window.show();
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
