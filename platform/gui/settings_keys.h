// SPDX-License-Identifier: MIT
// Every setting of the environment, declared once: its section, value name, type and default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A 32-bit number value and what a reader gets when it is absent or of another type.
struct IntSetting {
    std::string section;
    std::string name;
    int32_t defaultValue = 0;
};

// A string value and what a reader gets when it is absent.
struct StringSetting {
    std::string section;
    std::string name;
    std::string defaultText;
};

// A font kept as "Name", "Size", "Color" and "Style" in one section; the section holds a
// font when it holds a "Color" value.
struct FontSetting {
    std::string section;
};

// A window placement: "State", "Top", "Left" and, for resizable windows, "Width" and
// "Height" in one section.
struct PlacementSetting {
    std::string section;
    bool withSize = false;
};

namespace settings {

// Window placements.
inline const PlacementSetting kMainWindow{"Main", false};
inline const PlacementSetting kScriptWindow{"Sourcewin", true};
inline const PlacementSetting kDebugWindow{"DebugWin", true};
inline const PlacementSetting kExeDialog{"ExeDialog", false};
inline const PlacementSetting kDialogEditor{"DialogEditor", false};
inline const PlacementSetting kIconEditor{"IconEditor", false};

// The script editor: its font, the tab interval (1..5) and smart enter.
inline const FontSetting kEditorFont{"Sourcewin"};
inline const IntSetting kTabInterval{"Sourcewin", "TabSet", 1};
inline const IntSetting kSmartEnter{"Sourcewin", "IE", 0};

// The debug window: its font, whether it lists the string lists, whether it stays on top.
inline const FontSetting kDebugFont{"DebugWin"};
inline const IntSetting kDebugLists{"Program", "DBList", 0};
inline const IntSetting kDebugOnTop{"Program", "DBOnTop", 0};

// Minimise the environment while a script runs.
inline const IntSetting kMinimiseOnRun{"Program", "MinOnRun", 0};

// Any non-empty value suppresses the tip of the day at start-up (the tip program keeps it).
inline const StringSetting kShowTip{"TipOfDay", "Show Tip", ""};

// The recently used scripts, most recent first: History0, History1, ...
inline StringSetting HistoryEntry(int position) {
    return {"History", "History" + std::to_string(position), ""};
}

// User tool n (from 1), kept by the tool manager: its caption and its command. The first
// empty caption ends the list.
inline std::string ToolSection(int n) {
    return "Tools\\Tool" + std::to_string(n);
}
inline StringSetting ToolName(std::string_view toolSection) {
    return {std::string(toolSection), "Name", ""};
}
inline StringSetting ToolPath(std::string_view toolSection) {
    return {std::string(toolSection), "Path", ""};
}

// Create EXE's choices for one script, in its section "Project\" + script name. The output
// file's default is derived from the script's path by the builder.
inline StringSetting ProjectExeName(std::string_view projectSection, std::string defaultPath) {
    return {std::string(projectSection), "EXEName", std::move(defaultPath)};
}
inline IntSetting ProjectExeType(std::string_view projectSection) {
    return {std::string(projectSection), "ExeType", 1};
}
inline IntSetting ProjectIntegrated(std::string_view projectSection) {
    return {std::string(projectSection), "Integrated", 0};
}
inline StringSetting ProjectIconFile(std::string_view projectSection) {
    return {std::string(projectSection), "IconFile", ""};
}

// The placement of a running script's dialog created with SAVEPOS, in the section the
// engine's ScriptKey names ("UserScripts\" + the script's base name).
inline PlacementSetting ScriptDialog(std::string_view scriptKey) {
    return {std::string(scriptKey), false};
}

}  // namespace settings
