// SPDX-License-Identifier: MIT
// The --version text of the programs.
#include "platform/program_version.h"

#include <errno.h>

namespace platform {

const char* ReleaseVersion() {
    return GROVANE_VERSION;
}

std::string VersionText(const std::string& program, bool withQScintilla) {
    std::string text = program + " (Visual Grovane) " + ReleaseVersion() + "\n";
    text += "Copyright (c) 2024-2027 The Visual Grovane developers.\n";
    text +=
        "Free software under the MIT licence: there is NO WARRANTY, to the extent permitted by "
        "law.\n";
    if (withQScintilla)
        text +=
            "This program links QScintilla (GPL-3); as a combined work it is conveyed under the "
            "GNU GPL version 3.\n";
    return text;
}

std::string ProgramFileName(const char* argv0) {
    std::string name = argv0 != nullptr && *argv0 != '\0' ? argv0 : program_invocation_short_name;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name;
}

}  // namespace platform
