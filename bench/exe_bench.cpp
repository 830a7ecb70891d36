// SPDX-License-Identifier: MIT
// Building a 10,000-line script into a launcher and an integrated program, and the start-up
// of a built program beside gvrun starting the same script (build on request: ninja
// exe_bench, then bench/exe_bench GVRUN [ROUNDS]).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exebuilder/exe_builder.h"

// Measures two things and prints each median beside a target: how long BuildExe takes on a
// generated script, in both kinds of output, and how long a two-line script takes to run through
// gvrun and as two built programs. main sets PATH and a temporary folder, times the builds in a
// loop, then builds the start-up programs and hands them to RunOnce, which starts one process and
// waits for it. The samples are reduced by Median and printed by Row; both halves share the
// folder, which is removed at the end.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy, so the caller's samples keep their order. There must be at least one value;
// of an even number it takes the upper middle one, so four samples give index 2.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the program to its end with its output thrown away; the wall time it took.
double RunOnce(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the call, so nothing is copied.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    // posix_spawn returns the error number itself, and args[0] is used as a path, without a search
    // along PATH.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(1);
    }
    int status = 0;
    // Waiting for the child makes the measured time cover its whole run and not just its start.
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return Milliseconds(Clock::now() - start);
}

void Row(const char* what, double value, double target, const char* unit) {
    std::printf("%-52s %9.2f %-3s target %7.2f  %s\n", what, value, unit, target,
                value <= target ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: exe_bench GVRUN [ROUNDS]\n", stderr);
        return 64;
    }
    const std::filesystem::path gvrun = std::filesystem::absolute(argv[1]);
    // At least one round runs, since Median needs a sample; a text that is no number gives 0 and
    // becomes 1.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const std::string path =
        gvrun.parent_path().string() + ":" + (getenv("PATH") ? getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "exe_bench";
    std::filesystem::create_directories(folder);

    std::vector<std::string> lines;
    for (int i = 0; i < 10000; ++i)
        lines.push_back(i % 10 == 0 ? "  REM a comment line " + std::to_string(i)
                                    : "  %A = @SUM(%A," + std::to_string(i) + ")  ");
    lines.push_back("INFO %A");

    for (bool integrated : {false, true}) {
        ExeChoices choices;
        choices.outputPath = (folder / (integrated ? "integrated" : "launcher")).string();
        choices.integrated = integrated;
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            const Clock::time_point start = Clock::now();
            const ExeBuildResult result = BuildExe(lines, choices);
            times.push_back(Milliseconds(Clock::now() - start));
            if (!result.Finished()) {
                std::fprintf(stderr, "%s: %s\n", result.status.c_str(), result.detail.c_str());
                return 1;
            }
        }
        Row(integrated ? "build a 10,000-line script, integrated (median)"
                       : "build a 10,000-line script, launcher (median)",
            Median(times), 200, "ms");
    }

    // Start-up: the same small script through gvrun and as built programs (console host).
    const std::string script = (folder / "startup.gvc").string();
    // The unnamed stream is closed at the end of this statement, so the script is on disk before
    // gvrun opens it.
    std::ofstream(script) << "%A = 1\nINFO %A\n";
    ExeChoices choices;
    choices.outputPath = (folder / "startup-launcher").string();
    BuildExe({"%A = 1", "INFO %A"}, choices);
    choices.outputPath = (folder / "startup-integrated").string();
    choices.integrated = true;
    BuildExe({"%A = 1", "INFO %A"}, choices);
    setenv("GROVANE_CONSOLE", "1", 1);
    std::vector<double> plain, launcher, integrated;
    for (int round = 0; round < rounds; ++round) {  // taking turns, so that drift hits all three
        plain.push_back(RunOnce({gvrun.string(), "--console", script}));
        launcher.push_back(RunOnce({(folder / "startup-launcher").string()}));
        integrated.push_back(RunOnce({(folder / "startup-integrated").string()}));
    }
    // The built programs are judged relative to this median: 22 ms against 20 ms gives 110 %,
    // which still meets the target.
    const double base = Median(plain);
    std::printf("%-52s %9.2f ms\n", "gvrun --console of a two-line script (median)", base);
    Row("launcher start-up, relative to gvrun", 100 * Median(launcher) / base, 110, "%");
    Row("integrated start-up, relative to gvrun", 100 * Median(integrated) / base, 110, "%");
    std::filesystem::remove_all(folder);
    return 0;
}
