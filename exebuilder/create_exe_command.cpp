// grovane --create-exe: option reading, the build and the stored choices.
#include "exebuilder/create_exe_command.h"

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
#include "platform/text_file.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;

const char kUsage[] =
    "usage: grovane --create-exe SCRIPT.gvc [--output FILE] [--integrated | --launcher]\n"
    "                            [--16-bit | --32-bit] [--icon FILE.ico | --no-icon]\n"
    "Builds a program that runs the script without the environment. Options not given\n"
    "come from the choices stored for the script by its last build.\n";

// What the command line says; each field unset when the option is not given.
struct CommandChoices {
    QString script;
    std::optional<QString> output;
    std::optional<bool> integrated;
    std::optional<int> exeType;
    std::optional<QString> icon;  // an empty text for --no-icon
};

int Usage(const QString& problem) {
    if (!problem.isEmpty()) std::fprintf(stderr, "grovane: %s\n", problem.toUtf8().constData());
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// Reads the options; an empty problem text and false for --help.
bool ReadOptions(QStringList args, CommandChoices& choices, QString& problem) {
    if (!args.isEmpty() && args.front() == "--create-exe") args.pop_front();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& word = args[i];
        auto value = [&](const char* option) -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                problem = QString("%1 needs a file").arg(option);
                return std::nullopt;
            }
            return args[++i];
        };
        if (word == "--help" || word == "-h") {
            return false;
        } else if (word == "--output" || word == "-o") {
            if (!(choices.output = value("--output"))) return false;
        } else if (word == "--icon") {
            if (!(choices.icon = value("--icon"))) return false;
        } else if (word == "--no-icon") {
            choices.icon = QString();
        } else if (word == "--integrated") {
            choices.integrated = true;
        } else if (word == "--launcher") {
            choices.integrated = false;
        } else if (word == "--16-bit") {
            choices.exeType = 0;
        } else if (word == "--32-bit") {
            choices.exeType = 1;
        } else if (word.startsWith("--") || !choices.script.isEmpty()) {
            problem = "unexpected " + word;
            return false;
        } else {
            choices.script = word;
        }
    }
    if (choices.script.isEmpty()) {
        problem = "no script given";
        return false;
    }
    return true;
}

std::string Absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath().toStdString();
}

}  // namespace

int CreateExeCommandLine(const QStringList& args) {
    CommandChoices given;
    QString problem;
    if (!ReadOptions(args, given, problem)) {
        if (problem.isEmpty()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return Usage(problem);
    }

    const std::string script = given.script.toStdString();
    std::string reason;
    std::optional<std::string> bytes =
        platform::ReadWholeFile(platform::FileSystemPath(script), &reason);
    if (!bytes) {
        std::fprintf(stderr, "grovane: cannot read %s: %s\n", script.c_str(), reason.c_str());
        return kExitNoInput;
    }
    std::vector<std::string> lines;
    for (const Text& line : SplitLines(DecodeFileText(*bytes)))
        lines.push_back(ToUtf8(line));

    // The script's identity, as the environment's caption would give it.
    const std::string caption = Absolute(given.script);
    SettingsStore settings;
    ExeChoices choices = ReadProjectChoices(settings, caption);
    if (given.output) choices.outputPath = Absolute(*given.output);
    if (given.integrated) choices.integrated = *given.integrated;
    if (given.exeType) choices.exeType = *given.exeType;
    if (given.icon) {
        choices.iconFile = given.icon->isEmpty() ? std::string() : Absolute(*given.icon);
        if (!choices.iconFile.empty() && !IsAcceptableIconFile(choices.iconFile)) {
            std::puts("Unsupported icon type");
            std::fprintf(stderr, "grovane: %s is not a 32 x 32, 16-colour icon file of 766 bytes\n",
                         choices.iconFile.c_str());
            return kExitFailed;
        }
    }

    const ExeBuildResult result = BuildExe(lines, choices, caption);
    std::printf("%s\n", result.status.c_str());
    std::fflush(stdout);
    if (!result.Finished()) {
        if (!result.detail.empty()) std::fprintf(stderr, "grovane: %s\n", result.detail.c_str());
        return kExitFailed;
    }
    StoreProjectChoices(settings, caption, choices);
    return 0;
}
