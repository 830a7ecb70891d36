// SPDX-License-Identifier: MIT
// Guards platform/process.cpp: arguments reach the program untouched (no shell), exit
// codes, the working directory, nice values, waiting without spinning, and collecting
// programs nobody waited for.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"

namespace {

namespace fs = std::filesystem;

// Owns a fresh directory for one test and removes it with its contents on destruction, which also
// covers a test that leaves early through a failed ASSERT.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "gvproc-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters and creates the directory, so
        // it needs a writable buffer and not a string literal.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    // Joins plain text. Since / binds tighter than +, an expression such as "x > " + folder /
    // "redirected" builds the path first and then puts the prefix before it.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison and not as an exception.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Sh() {
    return platform::FindOnPath("sh").value_or("/bin/sh");
}

// Runs the program to its end and gives its exit code; -1000 when it did not start.
int RunToEnd(const platform::ProcessRequest& request) {
    auto process = platform::Process::Start(request);
    if (!process) return -1000;
    // A false result means the time slice ran out with the program still running, so the loop asks
    // again. There is no overall limit: a program that never ends holds the test here.
    while (!process->WaitFor(1000)) {
    }
    return process->ExitCode();
}

// Counts processor time used by this process over all its threads, not by the programs it starts.
// One reading means little; the tests subtract two.
double ProcessCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
    TempFolder folder;
    const std::string out = folder / "argv.txt";
    const std::string marker = folder / "marker";
    // The program writes each argument it receives on a line of its own. "$@" hands the
    // arguments over as data; a shell between us and it would run the substitution, make
    // a pipe, redirect and expand the pattern.
    const std::vector<std::string> arguments = {"a;b", "$(touch " + marker + ")",      "|",    ">",
                                                "*",   "x > " + folder / "redirected", "`id`", "",
                                                "'q'"};
    platform::ProcessRequest request;
    request.path = Sh();
    // With sh -c, the first word after the script becomes $0 and the following ones become $1
    // onwards. The output path therefore travels as $0 and stays out of "$@", and printf repeats
    // its format for every remaining argument.
    request.argv = {"sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"", out};
    request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(RunToEnd(request), 0);
    // Nine arguments must give nine lines. The empty one gives an empty line, so an argument
    // dropped on the way would be noticed as well as a changed one.
    std::string expected;
    for (const std::string& a : arguments)
        expected += a + "\n";
    EXPECT_EQ(ReadFile(out), expected);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(folder / "redirected"));
}

TEST(Process, ExitCodes) {
    // A program ended by a signal is reported as 128 plus the signal number, the convention of
    // shells: 143 for SIGTERM and 137 for SIGKILL. $$ is the shell's own process id, so those
    // scripts end themselves.
    struct Case {
        const char* script;
        int exitCode;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -TERM $$", 128 + SIGTERM},
        {"kill -KILL $$", 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        platform::ProcessRequest request;
        request.path = Sh();
        request.argv = {"sh", "-c", c.script};
        EXPECT_EQ(RunToEnd(request), c.exitCode) << c.script;
    }
}

TEST(Process, WhatCannotStartGivesNoProcess) {
    TempFolder folder;
    const std::string plain = folder / "plain.txt";
    std::ofstream(plain) << "echo hi\n";
    // The system refuses to execute a text without "#!", and the execvp family then retries it
    // with a shell. The script would create the file "ran", so its absence shows that no such
    // retry took place.
    const std::string noShebang = folder / "noshebang";
    std::ofstream(noShebang) << "touch " << folder / "ran"
                             << "\n";
    fs::permissions(noShebang, fs::perms::owner_all);

    platform::ProcessRequest missing;
    missing.path = folder / "no-such-program";
    EXPECT_EQ(platform::Process::Start(missing), nullptr);

    platform::ProcessRequest notExecutable;
    notExecutable.path = plain;
    EXPECT_EQ(platform::Process::Start(notExecutable), nullptr);

    // An executable text without "#!" is not handed to a shell either.
    platform::ProcessRequest script;
    script.path = noShebang;
    EXPECT_EQ(platform::Process::Start(script), nullptr);
    EXPECT_FALSE(fs::exists(folder / "ran"));

    platform::ProcessRequest badFolder;
    badFolder.path = Sh();
    badFolder.argv = {"sh", "-c", "exit 0"};
    // The program itself is fine here, so the folder alone must make Start give null; a process
    // that starts and then ends with an error code would not do.
    badFolder.directory = folder / "no-such-folder";
    EXPECT_EQ(platform::Process::Start(badFolder), nullptr);
}

TEST(Process, RunsInTheGivenDirectory) {
    TempFolder folder;
    platform::ProcessRequest request;
    request.path = Sh();
    // The relative out.txt lands in the program's working directory, which already proves half the
    // point. pwd -P prints the path with links resolved, hence the canonical path on the other
    // side, as the temporary folder may be reached through a link.
    request.argv = {"sh", "-c", "pwd -P > out.txt"};
    request.directory = folder.path();
    ASSERT_EQ(RunToEnd(request), 0);
    EXPECT_EQ(ReadFile(folder / "out.txt"), fs::canonical(folder.path()).string() + "\n");
}

TEST(Process, RelativeProgramPathCountsFromOurDirectoryNotTheProgramsOne) {
    TempFolder folder;
    TempFolder elsewhere;
    const std::string program = folder / "tool";
    std::ofstream(program) << "#!/bin/sh\nexit 9\n";
    fs::permissions(program, fs::perms::owner_all);
    const fs::path before = fs::current_path();
    // The tool exists in this folder and not in the other one, so exit code 9 is possible just
    // when "./tool" is resolved against our directory. Resolved against the program's directory it
    // would not start, and RunToEnd would give -1000.
    fs::current_path(folder.path());
    platform::ProcessRequest request;
    request.path = "./tool";
    request.directory = elsewhere.path();
    const int code = RunToEnd(request);
    // The current directory belongs to the whole process, so it is put back before the check and
    // before the folder is deleted.
    fs::current_path(before);
    EXPECT_EQ(code, 9);
}

TEST(Process, NiceValueIsApplied) {
    for (int nice : {19, -5}) {
        platform::ProcessRequest request;
        request.path = platform::FindOnPath("sleep").value_or("/bin/sleep");
        // Five seconds keep the program alive while its priority is read; it is killed as soon as
        // that is done.
        request.argv = {"sleep", "5"};
        request.niceValue = nice;
        auto process = platform::Process::Start(request);
        ASSERT_NE(process, nullptr);
        errno = 0;
        // Read straight after Start returns, so the nice value must be in place by then. For -5
        // without the privilege, the program must show the value it inherited from this process.
        const int seen = getpriority(PRIO_PROCESS, id_t(process->Pid()));
        // Raising the priority needs the privilege; without it the change is ignored.
        const int expected = nice > 0 || geteuid() == 0 ? nice : getpriority(PRIO_PROCESS, 0);
        EXPECT_EQ(seen, expected) << "nice " << nice;
        kill(process->Pid(), SIGKILL);
        EXPECT_TRUE(process->WaitFor(5000));
    }
}

TEST(Process, WaitingSleepsInsteadOfSpinning) {
    platform::ProcessRequest request;
    request.path = platform::FindOnPath("sleep").value_or("/bin/sleep");
    // With slices of 100 ms, a sleep of 0.6 s makes about five or six waits expire before the one
    // that sees the end. The limits of 4 and 7 leave room for a busy machine.
    request.argv = {"sleep", "0.6"};
    auto process = platform::Process::Start(request);
    ASSERT_NE(process, nullptr);
    const double cpuBefore = ProcessCpuSeconds();
    const int64_t start = platform::MonotonicMilliseconds();
    int slices = 0;
    while (!process->WaitFor(100))
        ++slices;
    const int64_t elapsed = platform::MonotonicMilliseconds() - start;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    EXPECT_EQ(process->ExitCode(), 0);
    EXPECT_GE(elapsed, 550);
    // Each slice lasted its 100 ms: neither returned early nor overslept much.
    EXPECT_GE(slices, 4);
    EXPECT_LE(slices, 7);
    // A loop that polled without sleeping would burn close to the whole 0.6 s, far above this
    // limit.
    EXPECT_LT(cpu, 0.05) << "waiting used " << cpu << " s of processor time";
}

TEST(Process, AProgramNobodyWaitedForIsCollected) {
    platform::ProcessRequest quick;
    quick.path = Sh();
    quick.argv = {"sh", "-c", "exit 0"};
    int pid;
    {
        // The object is destroyed at the end of this block without a WaitFor, and the process id
        // is kept to ask the system about the program later.
        auto process = platform::Process::Start(quick);
        ASSERT_NE(process, nullptr);
        pid = process->Pid();
    }
    // Gives the shell time to exit, so that it is an ended but uncollected child when the next
    // program starts.
    platform::SleepMilliseconds(200);
    // The next start collects it.
    auto next = platform::Process::Start(quick);
    ASSERT_NE(next, nullptr);
    int status;
    errno = 0;
    // For a child that ended but was not collected, waitpid would return its id, and for a running
    // one 0. The result -1 with ECHILD means that this process has no such child any more.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(next->WaitFor(5000));
}

TEST(Process, FindOnPathFindsExecutablesOnly) {
    TempFolder folder;
    std::ofstream(folder / "tool") << "#!/bin/sh\n";
    fs::permissions(folder / "tool", fs::perms::owner_all);
    std::ofstream(folder / "data") << "x";
    fs::create_directory(folder / "sub");
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    const char* old = std::getenv("PATH");
    const std::string saved = old != nullptr ? old : "";
    setenv("PATH", (folder.path() + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(platform::FindOnPath("tool"), folder / "tool");
    EXPECT_EQ(platform::FindOnPath("data"), std::nullopt);
    EXPECT_EQ(platform::FindOnPath("sub"), std::nullopt);
    // A name containing a slash is not searched for, although joining it to the first folder would
    // reach the tool.
    EXPECT_EQ(platform::FindOnPath("./tool"), std::nullopt);
    EXPECT_EQ(platform::FindOnPath(""), std::nullopt);
    // Later tests in the same program share the environment. The checks above use EXPECT, so a
    // failure among them still reaches this line.
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace

namespace {

// The test program itself is the running executable: its own path, and its folder with
// the trailing "/" that the runtime search appends names to.
TEST(Process, OwnExecutablePathAndFolder) {
    const std::string path = platform::OwnExecutablePath();
    EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(std::filesystem::path(path).filename(), "unit_tests");
    // Adding 1 keeps the slash itself: "/build/unit_tests" gives "/build/".
    EXPECT_EQ(platform::OwnExecutableFolder(), path.substr(0, path.rfind('/') + 1));
}

}  // namespace
