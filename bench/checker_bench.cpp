// SPDX-License-Identifier: MIT
// How long the checker takes over a 100,000-line script of every kind of line (labels,
// jumps, IF blocks, loops, calls, dialog descriptions). Not a test: prints medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "checker/script_checker.h"

namespace {

// Blocks of 20 lines, repeated: each block has its own labels.
std::vector<Text> BigScript(int lineCount) {
    std::vector<Text> lines;
    for (int block = 0; int(lines.size()) < lineCount; ++block) {
        // The block number ends each label and the jumps to it, so GOSUB sub3 and GOTO next3 both
        // lead forward to labels in their own block.
        const std::string n = std::to_string(block);
        for (const std::string& line :
             std::vector<std::string>{":start" + n,
                                      "%A = @SUCC(%A)",
                                      "IF @GREATER(%A,10)",
                                      "  INFO big " + n,
                                      "ELSE",
                                      "  INFO @UPPER(small),@LEN(%A)",
                                      "END",
                                      "REPEAT",
                                      "  %B = @SUBSTR(%A,1,2)",
                                      "UNTIL @EQUAL(%B,1)",
                                      "GOSUB sub" + n,
                                      "DIALOG CREATE,Box,-1,0,240,160,-",
                                      "  BUTTON(B" + n + ";10;10;64;24;OK),-",
                                      "  EDIT(E" + n + ";40;10;;;text;PASSWORD)",
                                      "REM a comment, with @FOO(x)",
                                      "LIST 1,ADD,%A",
                                      "GOTO next" + n,
                                      ":sub" + n,
                                      "EXIT",
                                      ":next" + n})
            lines.push_back(FromUtf8(line));
    }
    // Whole blocks are added until there are enough lines, and the surplus is cut here: a count of
    // 50 builds 60 lines and may end in the middle of a block.
    lines.resize(size_t(lineCount));
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const int lineCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    // With an odd number of rounds, such as the default 9, the middle time is a true median; an
    // even number gives the upper of the two middle times.
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    // The script is built and decoded once, before the clock starts, so the times cover the
    // checker alone.
    const std::vector<Text> lines = BigScript(lineCount);
    std::vector<double> seconds;
    size_t findings = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const CheckResult result = CheckScript(lines);
        // The time is taken while result still exists, so freeing the findings is not counted.
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds.push_back(took.count());
        // Each round overwrites the count, and the last round's is printed.
        findings = result.findings.size();
    }
    // Both figures printed below depend on this order: the first element is the best time and the
    // middle one the median.
    std::sort(seconds.begin(), seconds.end());
    std::printf("check %d lines: median %.3f s, best %.3f s (%zu findings; goal < 0.2 s)\n",
                lineCount, seconds[seconds.size() / 2], seconds.front(), findings);
    return 0;
}
