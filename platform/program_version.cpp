// SPDX-License-Identifier: MIT
// The --version text of the programs.
#include "platform/program_version.h"

#include <errno.h>

#include <cstdio>

namespace platform {

// Builds the texts and makes the early decisions a program needs at start. The words made from
// argv go to ReadCommandLine, which either ends the run with a status or lets it go on; its
// version answer comes from VersionText, which takes the release from ReleaseVersion.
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
    // An empty argv[0] falls back to the C library's name too, not only a null one.
    std::string name = argv0 != nullptr && *argv0 != '\0' ? argv0 : program_invocation_short_name;
    const size_t slash = name.rfind('/');
    // "/usr/bin/gvrun16" has its last slash at 8, so nine characters go and "gvrun16" stays.
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name;
}

QStringList CommandLineWords(int argc, char** argv) {
    QStringList words;
    // Word 0 stays in because parse() skips the first word as the program's name.
    for (int i = 0; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    return words;
}

std::optional<int> ReadCommandLine(QCommandLineParser& parser, const QStringList& words,
                                   const std::string& name, const std::string& usage,
                                   bool withQScintilla) {
    // Makes "-help" one long option instead of the letters h, e, l, p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({help, version});
    // Unlike process(), parse() neither prints nor exits, so the caller gets the status.
    if (!parser.parse(words)) {
        std::fprintf(stderr, "%s: %s\n%s", name.c_str(), qPrintable(parser.errorText()),
                     usage.c_str());
        return 64;
    }
    if (parser.isSet(help)) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs(VersionText(name, withQScintilla).c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}

}  // namespace platform
