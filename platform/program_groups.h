// SPDX-License-Identifier: MIT
// Program groups and their items as desktop menu entries (the XDG desktop-menu rules).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The program groups of older scripts, kept as a submenu of the desktop's application
// menu each:
//
// - a group is a directory entry $XDG_DATA_HOME/desktop-directories/grovane-G.directory
//   (its Name is the group's name) and a menu file
//   $XDG_CONFIG_HOME/menus/applications-merged/grovane-G.menu that adds a submenu
//   holding every entry of the category X-Grovane-G;
// - an item is an application entry $XDG_DATA_HOME/applications/grovane-G_I.desktop
//   with that category, its name as Name and its command line as Exec.
//
// G and I are the names made file-name safe: ASCII letters (lower-cased) and digits
// kept, every other byte "-" and two hex digits. Names compare without regard to ASCII
// case, as they always did; a group keeps the spelling it was created with, except that
// the Name the desktop shows has a blank for every control character (C0 and DEL). Every
// file is written whole or not at all.
class ProgramGroups {
  public:
    // The user's folders: $XDG_DATA_HOME and $XDG_CONFIG_HOME, or their defaults.
    ProgramGroups();
    ProgramGroups(std::string dataHome, std::string configHome);

    // Creates the group when it does not exist; true when it exists afterwards.
    bool CreateGroup(const std::string& name);
    bool GroupExists(const std::string& name) const;
    // Removes the group with all its items; false when there is no such group.
    bool DeleteGroup(const std::string& name);
    // Adds an item to an existing group, replacing an item of the same name. The command
    // line is split at blanks, double quotes grouping; "\" in the program's path counts
    // as "/". An empty name is the program's file name without its extension. False for
    // an empty command line or a group that does not exist.
    bool AddItem(const std::string& group, const std::string& commandLine, const std::string& name);
    bool DeleteItem(const std::string& group, const std::string& name);

    // The names of the groups, sorted without regard to ASCII case.
    std::vector<std::string> Groups() const;
    // The names of a group's items, sorted the same way; nothing when there is no such group.
    std::optional<std::vector<std::string>> Items(const std::string& group) const;

    // The files of a group and of an item (whether they exist or not).
    std::string DirectoryFile(const std::string& group) const;
    std::string MenuFile(const std::string& group) const;
    std::string ItemFile(const std::string& group, const std::string& item) const;

  private:
    std::string dataHome_;
    std::string configHome_;
};

// A name made file-name safe (see ProgramGroups).
std::string MenuFileId(const std::string& name);
// A command line as the Exec value of a desktop entry: split as ProgramGroups::AddItem
// says, every argument quoted where the desktop-entry rules ask for it.
std::string DesktopExecValue(const std::string& commandLine);

}  // namespace platform
