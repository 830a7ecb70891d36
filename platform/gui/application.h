// The one QApplication of the program, created when windows are first needed.
#pragma once

class QApplication;

namespace platform {

// Where windows go when the program creates its application on demand: the console host
// builds its dialogs on Qt's offscreen platform (unless QT_QPA_PLATFORM names one), the
// desktop host on the desktop. The choice is passed to Qt directly rather than through
// the environment, so programs a script starts still open their windows.
void SetOffscreenApplication(bool offscreen);

// The program's QApplication, created on first use.
QApplication& EnsureApplication();

// Destroys the application created by EnsureApplication, before the program exits.
void DestroyApplication();

}  // namespace platform
