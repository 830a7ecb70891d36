// SPDX-License-Identifier: MIT
// The classic program-group commands of the "progman" DDE service.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_groups.h"

// One command of an EXECUTE string: "[Name(argument,argument,...)]".
struct ProgmanCommand {
    std::string name;
    std::vector<std::string> arguments;
};

// The commands of an EXECUTE string, several in a row: "[CreateGroup(Tools)][AddItem(
// xterm,Terminal)]". Blanks between and around them, and around unquoted arguments,
// are ignored; commas and parentheses inside double quotes belong to the argument, and
// an argument that is one quoted text loses its quotes. Nothing
// when the text is not a sequence of such commands.
std::optional<std::vector<ProgmanCommand>> ParseProgmanCommands(std::string_view text);

// What one client of the service talks to: the groups, and the group that its last
// CreateGroup or ShowGroup made current (AddItem and DeleteItem work on it).
class ProgmanSession {
  public:
    explicit ProgmanSession(platform::ProgramGroups& groups) : groups_(groups) {}

    // Runs the commands in order and stops at the first one that fails: CreateGroup(name),
    // ShowGroup(name,how), AddItem(command line[,name]), DeleteItem(name),
    // ReplaceItem(name), DeleteGroup(name), and Reload and ExitProgman, which have
    // nothing to do here. True when every command succeeded.
    bool Execute(std::string_view text);
    // "Groups": the group names, one per line; a group's name: its items' names, one per
    // line. Nothing for a group that does not exist.
    std::optional<std::string> Request(std::string_view item) const;

  private:
    bool Run(const ProgmanCommand& command);

    platform::ProgramGroups& groups_;
    std::string current_;
};
