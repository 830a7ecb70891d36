// SPDX-License-Identifier: MIT
// Starting programs: the layer behind RUN and SHELL that the environment's tools menu,
// Create EXE's Test and the runtime contract use as well.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "platform/program_trust.h"

class ScriptEngine;

// Show values of a started program's first window.
inline constexpr int kShowHidden = 0;
inline constexpr int kShowMinimised = 2;
inline constexpr int kShowMaximised = 3;
inline constexpr int kShowNormal = 5;

// Priority classes. On Linux they become nice values: high -5, real-time -10, idle 19,
// normal unchanged.
inline constexpr int kNormalPriorityClass = 32;
inline constexpr int kIdlePriorityClass = 64;
inline constexpr int kHighPriorityClass = 128;
inline constexpr int kRealtimePriorityClass = 256;

// Starts a program or opens a document and gives the exit code: the program's exit
// status after waiting (128 + n when signal n ended it), 0 when not waiting, -1 when
// nothing could be started.
//
// verb "" or "open": an executable file (by path, else a name found on PATH) runs with
// parameters as its arguments, split at blanks with double quotes grouping; any other
// existing file or folder, and a URL, is opened with xdg-open. "print" hands a file to
// lp; "explore" opens a folder with xdg-open; any other verb gives -1. directory, when
// given, is the program's working directory, and a relative file is looked for there
// first. While waiting, window messages are served every 100 ms. The show value is
// applied, best effort, to the program's first top-level window.
int32_t StartProgram(ScriptEngine& engine, TextView verb, TextView file, TextView parameters,
                     int priorityClass, bool wait, int show, TextView directory);

// The priority class a word names: HIGH, REALTIME or IDLE (a leading part selects, as
// in every packed table: "H", "REAL", "ID"); anything else, and the empty word, is the
// normal class.
int PriorityClassOf(TextView word);

// The full path of the runtime program as platform::SearchRuntime finds it (the folder
// of the running program, the environment's folder, the configuration folder, /usr/bin,
// the folders of PATH, /usr/local/bin and ~/.local/bin, in that order); empty when there
// is none. Only a runtime that nobody but the user or the system could have put there is
// taken (platform::ProgramDistrust), and never one from the current folder.
Text FindRuntime(bool sixteenBit);

// Runs the packaged script file with the runtime program, shown normally: the exit code
// as StartProgram gives it, -1 when the runtime or the file cannot be found.
int32_t RunWithRuntime(ScriptEngine& engine, TextView file, bool wait, bool sixteenBit);

// Splits a command line into the program and its argument text: the program runs to the
// first blank outside double quotes (the quotes are removed; an unclosed quote takes
// the rest of the line), the arguments follow that blank with leading blanks skipped.
void SplitCommandLine(TextView line, Text& program, Text& arguments);

// Splits argument text into the program's argument vector: at blanks and tabs, double
// quotes grouping (and removed), so "a b"c is the one argument a bc and "" an empty one.
std::vector<Text> SplitArguments(TextView arguments);
