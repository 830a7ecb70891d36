// SPDX-License-Identifier: MIT
// Fitting a message box to its caption and to the screen, and its title-bar buttons.
#pragma once

class QMessageBox;
class QString;
class QWidget;

namespace platform {

// The width a window needs for the whole of caption in its title bar, with room for the
// window manager's icon and buttons; an estimate, since the window manager draws it.
int CaptionWidth(const QWidget& window, const QString& caption);

// Makes box fit before it is shown (call it last, after the text, icon and buttons are
// set, since QMessageBox rebuilds its layout when they change): at least as wide as its
// caption needs, never taller than the screen (a text too long for it scrolls above the
// buttons, which stay in view), and a title bar with a close button but no maximise or
// minimise button.
void FitMessageBox(QMessageBox& box);

}  // namespace platform
