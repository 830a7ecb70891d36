// SPDX-License-Identifier: MIT
// The environment's questions that must be answered: Yes or No, never dismissed.
#pragma once

class QString;

// Added to a message box's style flags by the environment: the box can only be answered
// with one of its buttons; Escape and the title bar's close button leave it open.
constexpr int kNoEscape = 0x40000000;

// Shows a modal Yes/No question (the flags' icon and default button are used) that only
// its buttons close. Returns 6 for Yes, 7 for No.
int AskYesNo(const QString& title, const QString& text, int flags);
