// SPDX-License-Identifier: MIT
// The Create EXE choices in the project section of the settings.
#include "exebuilder/exe_project.h"

#include "exebuilder/icon_image.h"
#include "platform/gui/settings_store.h"

namespace {

// Maps a script's path to a settings section and keeps four build choices there. Reading and
// storing both go through ProjectSection, so they meet in the same section; only the file name
// counts, so scripts of the same name in different folders share their choices.
std::string FileNamePart(const std::string& caption) {
    const size_t separator = caption.find_last_of("/\\");
    return separator == std::string::npos ? caption : caption.substr(separator + 1);
}

}  // namespace

std::string ProjectSection(const std::string& caption) {
    const std::string name = FileNamePart(caption);
    // Cuts four characters whatever they are: "notes.text" gives "notes.". The test keeps the
    // unsigned subtraction from wrapping for names shorter than four.
    return "Project\\" + name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
}

std::string DefaultExeName(const std::string& caption) {
    const size_t separator = caption.find_last_of("/\\");
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = caption.rfind('.');
    // A dot before the file name belongs to a folder: in "/home/v1.2/tool" it is at 8 and the name
    // starts at 11, so the path stays whole.
    if (dot == std::string::npos || dot <= nameStart) return caption;
    return caption.substr(0, dot);
}

ExeChoices ReadProjectChoices(const SettingsStore& settings, const std::string& caption) {
    const std::string section = ProjectSection(caption);
    ExeChoices choices;
    choices.outputPath = settings.Read(settings::ProjectExeName(section, DefaultExeName(caption)));
    choices.exeType = settings.Read(settings::ProjectExeType(section));
    choices.integrated = settings.Read(settings::ProjectIntegrated(section)) == 1;
    choices.iconFile = settings.Read(settings::ProjectIconFile(section));
    if (!choices.iconFile.empty() && !IsAcceptableIconFile(choices.iconFile))
        choices.iconFile.clear();
    return choices;
}

void StoreProjectChoices(SettingsStore& settings, const std::string& caption,
                         const ExeChoices& choices) {
    const std::string section = ProjectSection(caption);
    settings.Write(settings::ProjectExeName(section, {}), choices.outputPath);
    settings.Write(settings::ProjectExeType(section), choices.exeType);
    settings.Write(settings::ProjectIntegrated(section), choices.integrated ? 1 : 0);
    settings.Write(settings::ProjectIconFile(section), choices.iconFile);
}
