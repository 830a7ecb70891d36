// The terminal host: messages on standard output and standard error.
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "engine/script_engine.h"
#include "runtime/hosts.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// Writes text and a line feed; CR LF and a lone CR inside the text become line feeds.
void WriteMessage(std::FILE* stream, TextView text) {
    Text out;
    out.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r') {
            out.push_back(U'\n');
            if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    out.push_back(U'\n');
    const std::string bytes = ToUtf8(out);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested() { return interrupted != 0; }

void ConsoleHost::ProcessMessages() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
    if (interrupted && engine_ != nullptr) engine_->stopRequest = true;
}

int ConsoleHost::ShowMessage(TextView, TextView text, int flags) {
    constexpr int kExclamationIcon = 48;
    WriteMessage((flags & 0xF0) == kExclamationIcon ? stderr : stdout, text);
    return 1;
}

void ConsoleHost::Beep() {
    // The terminal's bell, when there is a terminal to ring it.
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}
