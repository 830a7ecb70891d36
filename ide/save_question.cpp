// SPDX-License-Identifier: MIT
// AskYesNo: a QMessageBox that ignores Escape and the close button.
#include "ide/save_question.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/gui/message_box_fit.h"
#include "platform/gui/plain_text.h"

namespace {

// Every way to dismiss the box without choosing a button is overridden here; a button click ends
// the dialog through done(), which is left alone, so answering still closes it.
class UnskippableBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void reject() override {}
};

}  // namespace

int AskYesNo(const QString& title, const QString& text, int flags) {
    // Only bits 4 to 7 choose the icon, so other flags do not disturb it: 0x40000130 masks to
    // 0x30, which is 48 and gives Warning. A value not listed falls back to Question.
    const QMessageBox::Icon icon = (flags & 0xF0) == 16   ? QMessageBox::Critical
                                   : (flags & 0xF0) == 48 ? QMessageBox::Warning
                                   : (flags & 0xF0) == 64 ? QMessageBox::Information
                                                          : QMessageBox::Question;
    UnskippableBox box(icon, title, QString());
    platform::MakePlainTextMessageBox(box);
    box.setText(text);
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    box.setDefaultButton((flags & 0x100) ? no : yes);
    platform::FitMessageBox(box);
    box.exec();
    // Only the No button gives 7; anything else counts as Yes.
    return box.clickedButton() == no ? 7 : 6;
}
