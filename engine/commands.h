// SPDX-License-Identifier: MIT
// The command words of the language and the five tables that recognise them.
#pragma once

#include <cstdint>

#include "base/packed_keyword_table.h"

// Every command word. The run loop finds the word in the table of its first letter and
// calls the handler attached to it; a word whose handler is not attached is error 1.
// clang-format off: one row per keyword table
enum class Command : uint8_t {
    Beep,
    Clipboard,
    Break,
    Dialog,
    Else,
    End,
    Dde,
    Exit,
    Directory,
    ExitWin,
    External,
    Gosub,
    Goto,
    If,
    Info,
    IniFile,
    File,
    List,
    Registry,
    Rem,
    Repeat,
    Run,
    RunH,
    RunM,
    RunZ,
    Play,
    Option,
    Parse,
    Shift,
    Title,
    Until,
    Wait,
    Window,
    Warn,
    Shell,
    Stop,
    WinHelp,
    Count
};
// clang-format on

inline constexpr size_t kCommandCount = size_t(Command::Count);

// Group 1: every first character below "D".
inline constexpr auto kCommandGroup1 = KeywordTable<Command>(
    "BEEPCLIPBOARDBREAK",
    {{"BEEP", Command::Beep}, {"CLIPBOARD", Command::Clipboard}, {"BREAK", Command::Break}});

// Group 2: "D" and "E".
inline constexpr auto kCommandGroup2 = KeywordTable<Command>(
    "DIALOGELSENDDEXITDIRECTORYEXITWINEXTERNAL", {{"DIALOG", Command::Dialog},
                                                  {"ELSE", Command::Else},
                                                  {"END", Command::End},
                                                  {"DDE", Command::Dde},
                                                  {"EXIT", Command::Exit},
                                                  {"DIRECTORY", Command::Directory},
                                                  {"EXITWIN", Command::ExitWin},
                                                  {"EXTERNAL", Command::External}});

// Group 3: "F" to "M".
inline constexpr auto kCommandGroup3 =
    KeywordTable<Command>("GOSUBGOTOIFINFOINIFILELIST", {{"GOSUB", Command::Gosub},
                                                         {"GOTO", Command::Goto},
                                                         {"IF", Command::If},
                                                         {"INFO", Command::Info},
                                                         {"INIFILE", Command::IniFile},
                                                         {"FILE", Command::File},
                                                         {"LIST", Command::List}});

// Group 4: "N" to "R".
inline constexpr auto kCommandGroup4 = KeywordTable<Command>(
    "REGISTRYREMREPEATRUNRUNHRUNMRUNZPLAYOPTIONPARSE", {{"REGISTRY", Command::Registry},
                                                        {"REM", Command::Rem},
                                                        {"REPEAT", Command::Repeat},
                                                        {"RUN", Command::Run},
                                                        {"RUNH", Command::RunH},
                                                        {"RUNM", Command::RunM},
                                                        {"RUNZ", Command::RunZ},
                                                        {"PLAY", Command::Play},
                                                        {"OPTION", Command::Option},
                                                        {"PARSE", Command::Parse}});

// Group 5: "S" and every character above it.
inline constexpr auto kCommandGroup5 = KeywordTable<Command>(
    "SHIFTITLEUNTILWAITWINDOWARNSHELLSTOPWINHELP", {{"SHIFT", Command::Shift},
                                                    {"TITLE", Command::Title},
                                                    {"UNTIL", Command::Until},
                                                    {"WAIT", Command::Wait},
                                                    {"WINDOW", Command::Window},
                                                    {"WARN", Command::Warn},
                                                    {"SHELL", Command::Shell},
                                                    {"STOP", Command::Stop},
                                                    {"WINHELP", Command::WinHelp}});

// The command that an upper-cased command word names; false when none does.
bool FindCommand(TextView word, Command& command);
