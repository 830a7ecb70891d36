// SPDX-License-Identifier: MIT
// The desktop's input box and file and folder dialogs.
#pragma once

#include <QString>

namespace platform {

// A small modal dialog: caption title, the prompt as label, a one-line edit field holding
// initial (at most 255 characters), OK and Cancel. True after OK, with the text in answer.
bool ShowInputBox(const QString& title, const QString& prompt, const QString& initial,
                  QString& answer);

// The file-open dialog over the active window, starting at start (a file or folder);
// filters in Qt's notation. True when a file was chosen, with its full path.
bool ShowFileOpenDialog(const QString& title, const QString& filters, const QString& start,
                        QString& path);

// The folder dialog over the active window. True when a folder was chosen.
bool ShowFolderDialog(const QString& title, QString& path);

}  // namespace platform
