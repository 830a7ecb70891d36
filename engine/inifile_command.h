// SPDX-License-Identifier: MIT
// INIFILE and the section rule it shares with @INIREAD.
#pragma once

#include "base/text.h"

class ScriptEngine;

// The section a script's section name stands for: until the run executes INIFILE OPEN,
// the script's own prefix ("Program\SETUP"), a "\" and the name, so that every script
// keeps its values apart in the shared default file; afterwards the name alone.
Text IniSection(const ScriptEngine& engine, TextView section);
