// SPDX-License-Identifier: MIT
// Message boxes on the desktop, with the Windows style values scripts use.
#pragma once

class QString;

namespace platform {

// Shows a modal QMessageBox. flags are the Windows style values: buttons 0 OK,
// 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel; icons 16
// stop, 32 question, 48 exclamation, 64 information; default button 256 second, 512
// third. Returns the Windows number of the button pressed (1 OK, 2 Cancel, 3 Abort,
// 4 Retry, 5 Ignore, 6 Yes, 7 No); closing the box counts as its cancel button.
int ShowMessageBox(const QString& title, const QString& text, int flags);

}  // namespace platform
