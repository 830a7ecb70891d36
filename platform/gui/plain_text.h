// SPDX-License-Identifier: MIT
// Script text in widgets: shown exactly as written, never as markup.
#pragma once

#include <QString>

class QLabel;
class QMessageBox;

namespace platform {

// Makes a label show its text as plain text: no markup, no images loaded, no links to
// follow. Qt's labels would otherwise take text that looks like HTML for rich text, so a
// script's "<img src=...>" would load a local file and "<a href=...>" start a program.
void MakePlainTextLabel(QLabel& label);

// The same for the text of a message box.
void MakePlainTextMessageBox(QMessageBox& box);

// A window title that shows text exactly: Qt takes "[*]" in a title for the place of
// the modified mark and drops it, and shows "[*][*]" as "[*]".
QString PlainWindowTitle(const QString& text);

// Tooltip text that shows text exactly: tooltips take text that looks like HTML for rich
// text, so the text goes as rich text that says nothing but the text.
QString PlainToolTip(const QString& text);

}  // namespace platform
