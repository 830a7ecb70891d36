// SPDX-License-Identifier: MIT
// Running a piece of a test in a child process and taking back what it reports.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Runs body in a forked child and returns the text body returned, or "pipe failed" /
// "child failed". Unprivileged: the child drops root for nobody (uid and gid 65534)
// first, because tests run as root on CI, where permission bits alone stop nothing.
inline std::string RunInChild(const std::function<std::string()>& body, bool unprivileged = false) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        std::string result = body();
        ssize_t ignored = write(fds[1], result.data(), result.size());
        static_cast<void>(ignored);
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return result;
}

inline std::string RunUnprivileged(const std::function<std::string()>& body) {
    return RunInChild(body, true);
}
