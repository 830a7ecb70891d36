// SPDX-License-Identifier: MIT
// The functions that ask the user: ASK, QUERY, MSGBOX, INPUT, FILEDLG, DIRDLG.
#pragma once

#include "base/text.h"

// A script's file filter ("description|pattern;pattern|...", or "*.ext" alone) in the
// notation of the desktop's file dialog: "description (pattern pattern);;...".
Text FileDialogFilters(TextView filter);
