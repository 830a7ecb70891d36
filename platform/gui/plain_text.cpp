// SPDX-License-Identifier: MIT
// Plain text in labels, message boxes, window titles and tooltips.
#include "platform/gui/plain_text.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace platform {

void MakePlainTextLabel(QLabel& label) {
    label.setTextFormat(Qt::PlainText);
    label.setOpenExternalLinks(false);
    label.setTextInteractionFlags(label.textInteractionFlags() &
                                  ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
}

void MakePlainTextMessageBox(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // The box's label opens links by itself unless told otherwise.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        MakePlainTextLabel(*label);
}

QString PlainWindowTitle(const QString& text) {
    QString title = text;
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

QString PlainToolTip(const QString& text) {
    if (text.isEmpty()) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

}  // namespace platform
