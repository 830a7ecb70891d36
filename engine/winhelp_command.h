// SPDX-License-Identifier: MIT
// WINHELP: opens a help collection at an index keyword or a topic identifier.
#pragma once

#include "base/text.h"

// The help macro the command stands for, as the design writes it: JK("file","keyword"),
// or JI("file","identifier") for the identifier form. Shown where no help window exists.
Text HelpMacro(TextView file, TextView key, bool byIdentifier);
