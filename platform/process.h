// SPDX-License-Identifier: MIT
// Starting programs without a shell, waiting for them to end, and finding them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What to start. The program is executed directly (posix_spawn): no shell ever sees the
// arguments, so no globbing, no variables, no redirection.
struct ProcessRequest {
    // The file to execute, as a path (relative paths count from the current directory).
    std::string path;
    // The argument vector, argv[0] included.
    std::vector<std::string> argv;
    // The working directory of the program; empty: the current directory.
    std::string directory;
    // The nice value to give the program; 0 leaves the inherited one. A change the system
    // refuses (a negative value without the privilege) is ignored.
    int niceValue = 0;
};

// A started program. Dropping a Process without waiting for it leaves the program
// running; its exit is collected later, so no zombie stays behind.
class Process {
  public:
    // Starts the program; nothing when it cannot be started (no such file, not
    // executable, the directory does not exist).
    static std::unique_ptr<Process> Start(const ProcessRequest& request);

    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int Pid() const { return pid_; }

    // Waits up to ms milliseconds for the program to end, sleeping meanwhile; true once
    // it has ended (then ExitCode is valid). ms <= 0 only looks.
    bool WaitFor(int ms);

    // The exit status of an ended program; 128 + n when signal n killed it.
    int ExitCode() const { return exitCode_; }

  private:
    Process(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
    bool Collect(bool block);

    int pid_;
    int pidfd_;
    bool ended_ = false;
    int exitCode_ = -1;
};

// The first executable regular file called name in the folders of PATH, as an absolute
// path; nothing when there is none. A name holding "/" is never looked up.
std::optional<std::string> FindOnPath(std::string_view name);

// Whether path names a regular file that the caller may execute.
bool IsExecutableFile(const std::string& path);

// Whether path names an existing folder.
bool IsFolder(const std::string& path);

// path as an absolute path: relative paths count from base (the current directory when
// base is empty). No file needs to exist.
std::string AbsolutePath(const std::string& path, const std::string& base = {});

// The full path of the running executable (the file itself, links resolved); empty when
// unknown.
std::string OwnExecutablePath();
// The folder of the running executable, with its trailing "/"; empty when unknown.
std::string OwnExecutableFolder();

// The folders of PATH, in order; an empty entry stands for the current directory.
std::vector<std::string> PathFolders();

}  // namespace platform
