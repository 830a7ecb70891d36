// SPDX-License-Identifier: MIT
// The Create EXE choices a script keeps in its project section of the settings.
#pragma once

#include <string>

#include "exebuilder/exe_builder.h"

class SettingsStore;

// "Project\" + the file-name part of the caption (after the last "/" or "\") with its last
// four characters removed: "/home/ann/tools/mytool.gvc" gives "Project\mytool".
std::string ProjectSection(const std::string& caption);

// The output file a script builds when nothing is stored: its path without its extension
// (the part of the file name from its last "."), as programs on Linux carry none.
std::string DefaultExeName(const std::string& caption);

// The stored choices, as the dialog presets them: "EXEName" (default DefaultExeName),
// "ExeType" (default 1, 32-bit), "Integrated" (ticked when it is 1) and "IconFile", which
// is dropped unless it names an existing file of exactly 766 bytes.
ExeChoices ReadProjectChoices(const SettingsStore& settings, const std::string& caption);

// Stores the choices of a successful build: "EXEName", "ExeType", "Integrated" (0 or 1)
// and "IconFile" (possibly empty).
void StoreProjectChoices(SettingsStore& settings, const std::string& caption,
                         const ExeChoices& choices);
