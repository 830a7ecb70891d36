// SPDX-License-Identifier: MIT
// Programs started with posix_spawn, waited for through a pidfd, and looked up on PATH.
#include "platform/process.h"

#include "platform/config_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/path_guard.h"

// Starts programs directly, waits for them and finds them on PATH. Start builds the argument
// vector, the spawn actions and the attributes, then wraps the new pid and, where the kernel
// offers one, a pidfd. WaitFor sleeps on that descriptor or looks repeatedly with waitpid; both
// ways end in Collect, which reaps the child and records its exit code. A child still running when
// its Process is dropped goes into a process-wide list, which the next Start sweeps.
extern char** environ;

namespace platform {

namespace {

// Programs that were started without waiting and have not been collected yet. Each
// start and each dropped Process collects those that have ended, so none stays a zombie
// for longer than the next start.
std::vector<pid_t>& Abandoned() {
    static std::vector<pid_t> pids;
    return pids;
}

void CollectAbandoned() {
    auto& pids = Abandoned();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t pid) {
                                  int status;
                                  pid_t r = waitpid(pid, &status, WNOHANG);
                                  // 0 means still running and keeps the pid for the next sweep.
                                  // ECHILD means there is no such child left to wait for, so the
                                  // pid is dropped as well.
                                  return r == pid || (r < 0 && errno == ECHILD);
                              }),
               pids.end());
}

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    // Called by number, so the C library needs no wrapper for it. Where the kernel refuses, the -1
    // below sends WaitFor to its waitpid loop.
    long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#endif
    (void)pid;
    return -1;
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program killed by SIGKILL (9) gives 137, the same value as one that itself exits with 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return {};
    return buffer;
}

// RAII holders for the spawn attribute objects.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

}  // namespace

std::unique_ptr<Process> Process::Start(const ProcessRequest& request) {
    CollectAbandoned();
    if (request.path.empty() || !PathPermitted(request.path)) return nullptr;

    std::vector<char*> argv;
    argv.reserve(request.argv.size() + 2);
    // An empty vector still gets a program name: the path as requested, not the absolute one. argv
    // holds bare pointers, so argv0 and rest must live until posix_spawn returns.
    std::string argv0 = request.argv.empty() ? request.path : request.argv[0];
    argv.push_back(argv0.data());
    // Filled completely before any pointer is taken: growing it afterwards could move the strings
    // and leave argv dangling.
    std::vector<std::string> rest(request.argv.begin() + (request.argv.empty() ? 0 : 1),
                                  request.argv.end());
    for (std::string& argument : rest)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // A relative program path counts from our directory, not from the program's.
    const std::string path = AbsolutePath(request.path);

    SpawnActions actions;
    // Only recorded here and carried out in the child, so a folder that does not exist shows up as
    // a failing posix_spawn below.
    if (!request.directory.empty() &&
        posix_spawn_file_actions_addchdir_np(&actions.actions, request.directory.c_str()) != 0)
        return nullptr;
    // The program inherits standard input, output and error, nothing else of ours.
    posix_spawn_file_actions_addclosefrom_np(&actions.actions, 3);

    // Signal dispositions and the mask go back to the defaults, whatever this process
    // (or a library in it) changed.
    SpawnAttributes attributes;
    sigset_t defaults;
    sigfillset(&defaults);
    // No process can change what these two signals do, so they stay out of the set.
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(&attributes.attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes.attributes, &mask);
    // Without these flags the two sets above would have no effect.
    posix_spawnattr_setflags(&attributes.attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions.actions, &attributes.attributes, argv.data(),
                    environ) != 0)
        return nullptr;
    // The priority is set once the program runs, as the design's priority classes were;
    // a change the system refuses is ignored.
    if (request.niceValue != 0) setpriority(PRIO_PROCESS, id_t(pid), request.niceValue);
    // A child keeps its pid until it is waited for, so the pidfd means the right process even if
    // the program has already ended. The constructor is private, which rules out make_unique.
    return std::unique_ptr<Process>(new Process(pid, OpenPidFd(pid)));
}

Process::~Process() {
    if (pidfd_ >= 0) close(pidfd_);
    if (!ended_ && !Collect(false)) Abandoned().push_back(pid_);
}

// Reaps the child and stores its exit code; false only while it still runs and block is off. Any
// other waitpid error counts as ended with code -1, so callers do not wait for ever. Not to be
// called again after true, since the pid may by then name another child; both callers test ended_
// first.
bool Process::Collect(bool block) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    ended_ = true;
    exitCode_ = r == pid_ ? ExitCodeOf(status) : -1;
    return true;
}

bool Process::WaitFor(int ms) {
    if (ended_) return true;
    // A fixed deadline lets an interrupted poll go on with the time left: with ms = 100 and a
    // signal after 30, the second poll gets 70.
    const int64_t deadline = MonotonicMilliseconds() + std::max(ms, 0);
    if (pidfd_ >= 0) {
        for (;;) {
            const int64_t left = deadline - MonotonicMilliseconds();
            pollfd p{pidfd_, POLLIN, 0};
            int r = poll(&p, 1, int(std::max<int64_t>(left, 0)));
            // A pidfd turns readable when its process ends, so the blocking waitpid returns at
            // once.
            if (r > 0) return Collect(true);
            if (r == 0 || errno != EINTR) break;
        }
        // Time is up or poll failed: one last look catches a program that ended just now.
        return Collect(false);
    }
    // Without a pidfd: look every few milliseconds, sleeping in between.
    for (;;) {
        if (Collect(false)) return true;
        const int64_t left = deadline - MonotonicMilliseconds();
        if (left <= 0) return false;
        // With 3 ms left it sleeps 3, not 5, and the loop looks once more before giving up.
        SleepMilliseconds(int(std::min<int64_t>(left, 5)));
    }
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    // The regular-file test is needed because access also grants X_OK on a folder that may be
    // searched.
    return PathPermitted(path) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return PathPermitted(path) && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string AbsolutePath(const std::string& path, const std::string& base) {
    if (path.empty() || path[0] == '/') return path;
    // A relative base is itself resolved first: "x" with base "sub" under /home/u gives
    // /home/u/sub/x. The inner call has no base, so it goes no deeper.
    std::string absolute = base.empty() ? CurrentDirectory() : AbsolutePath(base);
    // The current directory is unknown, so the path comes back still relative.
    if (absolute.empty()) return path;
    if (absolute.back() != '/') absolute += '/';
    std::string_view rest = path;
    while (rest.substr(0, 2) == "./")
        rest.remove_prefix(2);
    return absolute + std::string(rest);
}

std::vector<std::string> PathFolders() {
    const char* value = std::getenv("PATH");
    std::string_view path = value != nullptr ? value : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> folders;
    for (;;) {
        size_t colon = path.find(':');
        // "/a::/b" gives "/a", "" and "/b"; a PATH that is set but empty gives a single empty
        // entry.
        folders.emplace_back(path.substr(0, colon));
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return folders;
}

std::optional<std::string> FindOnPath(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    for (const std::string& folder : PathFolders()) {
        // An empty folder leaves the bare name, which both the check and AbsolutePath count from
        // the current directory.
        std::string candidate =
            folder.empty() ? std::string(name) : folder + "/" + std::string(name);
        if (IsExecutableFile(candidate)) return AbsolutePath(candidate);
    }
    return std::nullopt;
}

std::string OwnExecutablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the length it returns.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, size_t(n));
}

std::string OwnExecutableFolder() {
    const std::string path = OwnExecutablePath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace platform
