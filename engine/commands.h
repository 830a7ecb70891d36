// The command words of the language and the five tables that recognise them.
#pragma once

#include <cstdint>

#include "engine/packed_keyword_table.h"

// Every command word. The run loop finds the word in the table of its first letter and
// calls the handler attached to it; a word whose handler is not attached is error 1.
enum class Command : uint8_t {
    Beep, Clipboard, Break,
    Dialog, Else, End, Dde, Exit, Directory, ExitWin, External,
    Gosub, Goto, If, Info, IniFile, File, List,
    Registry, Rem, Repeat, Run, RunH, RunM, RunZ, Play, Option, Parse,
    Shift, Title, Until, Wait, Window, Warn, Shell, Stop, WinHelp,
    Count
};

inline constexpr size_t kCommandCount = size_t(Command::Count);

// Group 1: every first character below "D".
inline constexpr PackedKeywordTable<Command, 3> kCommandGroup1{
    "BEEPCLIPBOARDBREAK",
    {{{1, Command::Beep}, {5, Command::Clipboard}, {14, Command::Break}}}};

// Group 2: "D" and "E".
inline constexpr PackedKeywordTable<Command, 8> kCommandGroup2{
    "DIALOGELSENDDEXITDIRECTORYEXITWINEXTERNAL",
    {{{1, Command::Dialog}, {7, Command::Else}, {10, Command::End}, {12, Command::Dde},
      {14, Command::Exit}, {18, Command::Directory}, {27, Command::ExitWin},
      {34, Command::External}}}};

// Group 3: "F" to "M".
inline constexpr PackedKeywordTable<Command, 7> kCommandGroup3{
    "GOSUBGOTOIFINFOINIFILELIST",
    {{{1, Command::Gosub}, {6, Command::Goto}, {10, Command::If}, {12, Command::Info},
      {16, Command::IniFile}, {19, Command::File}, {23, Command::List}}}};

// Group 4: "N" to "R".
inline constexpr PackedKeywordTable<Command, 10> kCommandGroup4{
    "REGISTRYREMREPEATRUNRUNHRUNMRUNZPLAYOPTIONPARSE",
    {{{1, Command::Registry}, {9, Command::Rem}, {12, Command::Repeat}, {18, Command::Run},
      {21, Command::RunH}, {25, Command::RunM}, {29, Command::RunZ}, {33, Command::Play},
      {37, Command::Option}, {43, Command::Parse}}}};

// Group 5: "S" and every character above it.
inline constexpr PackedKeywordTable<Command, 9> kCommandGroup5{
    "SHIFTITLEUNTILWAITWINDOWARNSHELLSTOPWINHELP",
    {{{1, Command::Shift}, {5, Command::Title}, {10, Command::Until}, {15, Command::Wait},
      {19, Command::Window}, {24, Command::Warn}, {28, Command::Shell}, {33, Command::Stop},
      {37, Command::WinHelp}}}};

// The command that an upper-cased command word names; false when none does.
bool FindCommand(TextView word, Command& command);
