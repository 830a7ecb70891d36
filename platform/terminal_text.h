// SPDX-License-Identifier: MIT
// Text on its way to a terminal: control characters made visible instead of obeyed.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-8 text with every control character written out, so that text from a script
// cannot drive the terminal it is shown on (an escape sequence could move the cursor,
// rewrite what is shown, change the window's title or worse). C0 characters, DEL and
// bytes that are no UTF-8 become "\xHH", C1 characters (U+0080 to U+009F) "\u00HH";
// everything else is kept. With keepLineBreaks, line feeds stay line feeds (for
// messages, whose lines they end).
std::string EscapeForTerminal(std::string_view utf8, bool keepLineBreaks = false);

}  // namespace platform
