// SPDX-License-Identifier: MIT
// QMessageBox with the Windows message-box style values decoded.
#include "platform/gui/message_box.h"
#include "platform/gui/plain_text.h"

#include "platform/gui/message_box_fit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace platform {

namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int result;
};

std::vector<ButtonChoice> ButtonsFor(int flags) {
    switch (flags & 0xF) {
        case 1:
            return {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}};
        case 2:
            return {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
        case 3:
            return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
        case 4:
            return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}};
        case 5:
            return {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}};
        default:
            return {{QMessageBox::Ok, 1}};
    }
}

// The name assistive technologies read for the box's icon.
QString IconName(QMessageBox::Icon icon) {
    switch (icon) {
        case QMessageBox::Critical:
            return QStringLiteral("Error");
        case QMessageBox::Question:
            return QStringLiteral("Question");
        case QMessageBox::Warning:
            return QStringLiteral("Warning");
        case QMessageBox::Information:
            return QStringLiteral("Information");
        default:
            return QString();
    }
}

QMessageBox::Icon IconFor(int flags) {
    switch (flags & 0xF0) {
        case 16:
            return QMessageBox::Critical;
        case 32:
            return QMessageBox::Question;
        case 48:
            return QMessageBox::Warning;
        case 64:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int ShowMessageBox(const QString& title, const QString& text, int flags) {
    QMessageBox box(IconFor(flags), PlainWindowTitle(title), QString());
    // Script text is never markup: "<img src=...>" must not load a file, nor a link start
    // a program.
    MakePlainTextMessageBox(box);
    box.setText(text);
    if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(IconName(box.icon()));
    const std::vector<ButtonChoice> choices = ButtonsFor(flags);
    for (const ButtonChoice& choice : choices)
        box.addButton(choice.button);
    size_t defaultIndex = (flags & 0x200) ? 2 : (flags & 0x100) ? 1 : 0;
    if (defaultIndex >= choices.size()) defaultIndex = 0;
    box.setDefaultButton(choices[defaultIndex].button);
    // Closing the window answers with the box's escape button, as on Windows: Cancel, or
    // No / the single OK where there is no Cancel.
    QMessageBox::StandardButton escape = choices.back().button;
    for (const ButtonChoice& choice : choices)
        if (choice.button == QMessageBox::Cancel) escape = choice.button;
    box.setEscapeButton(escape);
    FitMessageBox(box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const ButtonChoice& choice : choices)
        if (clicked == box.button(choice.button)) return choice.result;
    for (const ButtonChoice& choice : choices)
        if (choice.button == escape) return choice.result;
    return choices.front().result;
}

}  // namespace platform
