// SPDX-License-Identifier: MIT
// grovane --create-exe: option reading, the build and the stored choices.
#include "exebuilder/create_exe_command.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "exebuilder/exe_builder.h"
#include "exebuilder/exe_project.h"
#include "exebuilder/icon_image.h"
#include "platform/gui/settings_store.h"
#include "platform/paths.h"
#include "platform/program_version.h"
#include "platform/text_file.h"

namespace {

// Builds a standalone program from a script on the command line. ReadOptions fills CommandChoices,
// and only the options actually given replace the choices stored for that script, so a repeated
// build needs no options. The script's absolute path is the key for reading and storing those
// choices. They are written back only after a finished build, so a failed one leaves the stored
// set as it was. The exit status tells wrong usage, an unreadable script and a failed build apart.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;

// The usage text for the command that names the program ("grovane --create-exe").
std::string UsageText(const std::string& command) {
    const std::string indent(command.size() + 7, ' ');
    return "usage: " + command + " SCRIPT.gvc [--output FILE] [--integrated | --launcher]\n" +
           indent + "[--16-bit | --32-bit] [--icon FILE.ico | --no-icon]\n" +
           "Builds a program that runs the script without the environment. Options not given\n"
           "come from the choices stored for the script by its last build.\n"
           "  -h, --help     show this text\n"
           "  -v, --version  show the release and the licence\n";
}

// The program's own name in messages: the first word of the command.
std::string ProgramName(const std::string& command) {
    // Without a space find gives npos, and substr then returns the whole command.
    return command.substr(0, command.find(' '));
}

// What the command line says; each field unset when the option is not given.
struct CommandChoices {
    QString script;
    std::optional<QString> output;
    std::optional<bool> integrated;
    std::optional<int> exeType;
    std::optional<QString> icon;  // an empty text for --no-icon
};

// Returns the exit status so that callers can report and leave in one statement. The text goes to
// stderr, keeping stdout for the build's status.
int Usage(const std::string& command, const QString& problem) {
    if (!problem.isEmpty())
        std::fprintf(stderr, "%s: %s\n", ProgramName(command).c_str(),
                     problem.toUtf8().constData());
    std::fputs(UsageText(command).c_str(), stderr);
    return kExitUsage;
}

// What ReadOptions found besides the choices.
// Reads the options into choices; the exit status when the command ends here (help,
// version, wrong usage).
std::optional<int> ReadOptions(QStringList args, const std::string& command,
                               CommandChoices& choices) {
    // The option that selected this command may still lead the list; it is removed because the
    // parser does not know it and would reject it.
    if (!args.isEmpty() && args.front() == "--create-exe") args.pop_front();
    args.prepend(QStringLiteral("create-exe"));  // the parser skips the program's name
    QCommandLineParser parser;
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QString(), QStringLiteral("FILE"));
    const QCommandLineOption icon(QStringLiteral("icon"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption noIcon(QStringLiteral("no-icon"));
    const QCommandLineOption integrated(QStringLiteral("integrated"));
    const QCommandLineOption launcher(QStringLiteral("launcher"));
    const QCommandLineOption sixteen(QStringLiteral("16-bit"));
    const QCommandLineOption thirtyTwo(QStringLiteral("32-bit"));
    parser.addOptions({output, icon, noIcon, integrated, launcher, sixteen, thirtyTwo});
    const std::string name = ProgramName(command);
    // A status here means the command is already over, so the choices are left unfilled and the
    // caller must exit with it.
    if (const std::optional<int> status =
            platform::ReadCommandLine(parser, args, name, UsageText(command), name == "grovane"))
        return status;
    // Where an option and its opposite are both given, the later one counts.
    const QStringList names = parser.optionNames();
    // An option that was not given has lastIndexOf -1, so the one that was given wins without a
    // special case. For "--launcher --integrated" the indexes are 0 and 1, and integrated wins.
    // Callers first check that at least one of the two is set, since two absent options would
    // compare as false.
    auto later = [&names](const QString& a, const QString& b) {
        return names.lastIndexOf(a) > names.lastIndexOf(b);
    };
    if (parser.isSet(output)) choices.output = parser.value(output);
    // Three outcomes are kept apart: unset keeps the stored icon, an empty text removes it, and a
    // path replaces it.
    if (parser.isSet(icon) || parser.isSet(noIcon))
        choices.icon = later(QStringLiteral("icon"), QStringLiteral("no-icon")) ? parser.value(icon)
                                                                                : QString();
    if (parser.isSet(integrated) || parser.isSet(launcher))
        choices.integrated = later(QStringLiteral("integrated"), QStringLiteral("launcher"));
    // The type is stored as 0 for 16-bit and 1 for 32-bit.
    if (parser.isSet(sixteen) || parser.isSet(thirtyTwo))
        choices.exeType = later(QStringLiteral("16-bit"), QStringLiteral("32-bit")) ? 0 : 1;
    const QStringList scripts = parser.positionalArguments();
    // Exactly one script is accepted; with more, the message names the second as the unexpected
    // one.
    if (scripts.isEmpty()) return Usage(command, QStringLiteral("no script given"));
    if (scripts.size() > 1) return Usage(command, "unexpected " + scripts[1]);
    choices.script = scripts.front();
    return std::nullopt;
}

// Relative paths count from the current directory, and the file need not exist, which matters for
// an output that is still to be built.
std::string Absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath().toStdString();
}

}  // namespace

int CreateExeCommandLine(const QStringList& args, const QString& commandName) {
    const std::string command = commandName.toStdString();
    const std::string name = ProgramName(command);
    CommandChoices given;
    if (const std::optional<int> status = ReadOptions(args, command, given)) return *status;

    const std::string script = given.script.toStdString();
    std::string reason;
    std::optional<std::string> bytes =
        platform::ReadWholeFile(platform::FileSystemPath(script), &reason);
    // Reading comes before the settings are opened, so a mistyped script name ends here without
    // touching the stored choices.
    if (!bytes) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", name.c_str(), script.c_str(),
                     reason.c_str());
        return kExitNoInput;
    }
    std::vector<std::string> lines;
    // SplitLines returns texts of its own, so the decoded temporary may go before the loop runs.
    // The builder receives UTF-8 lines without their breaks, whatever encoding the file had.
    for (const Text& line : SplitLines(DecodeFileText(*bytes)))
        lines.push_back(ToUtf8(line));

    // The script's identity, as the environment's caption would give it.
    const std::string caption = Absolute(given.script);
    SettingsStore settings;
    // Stored choices are the starting point, and each option given then overrides its own field.
    // Paths from the command line are made absolute first, so they still hold when a later build
    // starts from another directory.
    ExeChoices choices = ReadProjectChoices(settings, caption);
    if (given.output) choices.outputPath = Absolute(*given.output);
    if (given.integrated) choices.integrated = *given.integrated;
    if (given.exeType) choices.exeType = *given.exeType;
    if (given.icon) {
        choices.iconFile = given.icon->isEmpty() ? std::string() : Absolute(*given.icon);
        // Checked before the build, so an unsuitable icon stops the command with nothing built or
        // stored. Only an icon given in this call is tested here; an empty path means no icon and
        // passes.
        if (!choices.iconFile.empty() && !IsAcceptableIconFile(choices.iconFile)) {
            std::puts("Unsupported icon type");
            std::fprintf(stderr, "%s: %s is not a 32 x 32, 16-colour icon file of 766 bytes\n",
                         name.c_str(), choices.iconFile.c_str());
            return kExitFailed;
        }
    }

    const ExeBuildResult result = BuildExe(lines, choices, caption);
    std::printf("%s\n", result.status.c_str());
    // Flushed before anything goes to stderr, so the status line comes first when both streams
    // share one destination.
    std::fflush(stdout);
    if (!result.Finished()) {
        if (!result.detail.empty())
            std::fprintf(stderr, "%s: %s\n", name.c_str(), result.detail.c_str());
        return kExitFailed;
    }
    // Stores the merged set, not just the options given, so values kept from the last build
    // survive this one.
    StoreProjectChoices(settings, caption, choices);
    return 0;
}
