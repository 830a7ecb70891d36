// SPDX-License-Identifier: MIT
// The dialog wizard's code generator: a complete event-loop script around a designed
// dialog, with one handler per event the dialog raises.
#pragma once

#include <vector>

#include "base/text.h"

// The script: "title " + title, the dialog's lines (every line after the first indented
// by two spaces), the event loop, one handler per event name in order, and the closing
// handler. The OK and Cancel buttons' events (OKBUTTON, CANCELBUTTON, in any case) get
// handlers that end the script; every other event goes back to the loop.
std::vector<Text> GenerateWizardScript(TextView title, const std::vector<Text>& dialogLines,
                                       const std::vector<Text>& events);
