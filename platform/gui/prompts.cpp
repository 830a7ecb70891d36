// SPDX-License-Identifier: MIT
// QDialog input box and QFileDialog file and folder choosers.
#include "platform/gui/prompts.h"
#include "platform/gui/plain_text.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace platform {

// The dialog lives on the stack and owns the widgets made here as its children, so they go with it
// on return. After Cancel or closing the box, answer keeps what the caller had in it.
bool ShowInputBox(const QString& title, const QString& prompt, const QString& initial,
                  QString& answer) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(PlainWindowTitle(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(&dialog);
    // Set before the text arrives, so the prompt is never taken for rich text.
    MakePlainTextLabel(*label);
    label->setText(prompt);
    auto* edit = new QLineEdit(&dialog);
    // An initial text of 300 characters is cut to its first 255.
    edit->setMaxLength(255);
    edit->setText(initial);
    edit->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(320);
    if (dialog.exec() != QDialog::Accepted) return false;
    answer = edit->text();
    return true;
}

// Qt gives an empty string when the user cancels; path is then left alone, so a caller can pass in
// its current value and keep it.
bool ShowFileOpenDialog(const QString& title, const QString& filters, const QString& start,
                        QString& path) {
    QString chosen =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), title, start, filters);
    if (chosen.isEmpty()) return false;
    path = chosen;
    return true;
}

// With no start folder passed, Qt picks where the dialog opens.
bool ShowFolderDialog(const QString& title, QString& path) {
    QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title);
    if (chosen.isEmpty()) return false;
    path = chosen;
    return true;
}

}  // namespace platform
