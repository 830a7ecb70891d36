// SPDX-License-Identifier: MIT
// gvrun --check: reading the files, printing the findings, the exit status.
#include "checker/check_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "checker/script_checker.h"
#include "platform/terminal_text.h"

namespace {

// Reads script files whole, runs the checker over each and turns the findings into lines of output
// and an exit status. CheckFiles takes the files in the order given; ReadFile hands it the bytes,
// or a reason and untouched bytes when it fails. The counts of errors and warnings run over all
// the files, while the status keeps the worst outcome.
bool ReadFile(const std::string& path, std::string& bytes, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        reason = "read error";
        return false;
    }
    bytes = buffer.str();
    return true;
}

}  // namespace

int CheckFiles(const std::vector<std::string>& files, std::FILE* out, std::FILE* err) {
    int status = 0;
    size_t errors = 0, warnings = 0;
    for (const std::string& file : files) {
        std::string bytes, reason;
        if (!ReadFile(file, bytes, reason)) {
            std::fprintf(err, "gvrun: cannot read %s: %s\n",
                         platform::EscapeForTerminal(file).c_str(), reason.c_str());
            status = 2;
            continue;
        }
        const CheckResult result = CheckScript(SplitLines(DecodeFileText(bytes)));
        for (const Finding& finding : result.findings) {
            // Script text in a message cannot drive the terminal.
            std::fprintf(out, "%s\n",
                         platform::EscapeForTerminal(FormatFinding(file, finding)).c_str());
            (finding.severity == Severity::Error ? errors : warnings) += 1;
        }
        // A 2 from an earlier unreadable file is kept, and a later unreadable file still raises 1
        // to 2.
        if (result.HasErrors() && status == 0) status = 1;
    }
    // Flushed first, so that the findings come before the summary when both streams reach one
    // terminal.
    std::fflush(out);
    if (errors + warnings > 0)
        std::fprintf(err, "%zu error%s, %zu warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                     warnings == 1 ? "" : "s");
    return status;
}
