// SPDX-License-Identifier: MIT
// Loading extension libraries and the fault guard around every call into them.
#include "platform/extension_library.h"
#include "platform/path_guard.h"

#include <dlfcn.h>
#include <setjmp.h>
#include <signal.h>

#include <array>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

constexpr std::array<int, 4> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Large enough for the handler under the sanitizers, which instrument it too.
constexpr size_t kAlternateStackSize = 256 * 1024;

struct Guard {
    sigjmp_buf jump;
    Guard* outer = nullptr;
};

// The innermost active guard of this thread.
thread_local Guard* activeGuard = nullptr;

// The handlers are installed while at least one guarded call runs, on any thread.
std::mutex installMutex;
int installedGuards = 0;
std::array<struct sigaction, kFaultSignals.size()> previousActions;

// The alternate stack belongs to the thread that runs the call: it is set up by each
// outermost guard of a thread and the thread's previous one (a sanitizer's, say) put
// back afterwards.
thread_local std::unique_ptr<char[]> alternateStack;
thread_local stack_t previousStack;

size_t IndexOf(int signal) {
    for (size_t i = 0; i < kFaultSignals.size(); ++i)
        if (kFaultSignals[i] == signal) return i;
    return 0;
}

void OnFault(int signal, siginfo_t* info, void*) {
    if (Guard* guard = activeGuard) siglongjmp(guard->jump, signal);
    // Not a fault of a guarded call (another thread, or a signal sent from outside): the
    // program's own disposition takes it. A fault repeats when the handler returns, so
    // it reaches that disposition by itself; a sent signal is sent again.
    sigaction(signal, &previousActions[IndexOf(signal)], nullptr);
    if (info == nullptr || info->si_code <= 0) raise(signal);
}

void InstallHandlers() {
    std::lock_guard lock(installMutex);
    if (installedGuards++ > 0) return;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kFaultSignals.size(); ++i)
        sigaction(kFaultSignals[i], &action, &previousActions[i]);
}

void RestoreHandlers() {
    std::lock_guard lock(installMutex);
    if (--installedGuards > 0) return;
    for (size_t i = 0; i < kFaultSignals.size(); ++i)
        sigaction(kFaultSignals[i], &previousActions[i], nullptr);
}

void UseAlternateStack() {
    if (!alternateStack) alternateStack = std::make_unique<char[]>(kAlternateStackSize);
    stack_t stack{};
    stack.ss_sp = alternateStack.get();
    stack.ss_size = kAlternateStackSize;
    stack.ss_flags = 0;
    sigaltstack(&stack, &previousStack);
}

void RestoreAlternateStack() {
    // A previous stack that was disabled is put back as disabled.
    sigaltstack(&previousStack, nullptr);
}

// A copy of a text the library returned; null is the empty text.
void CopyText(const char* text, std::string& out) {
    if (text == nullptr)
        out.clear();
    else
        out.assign(text, std::strlen(text));
}

}  // namespace

bool RunGuarded(void (*body)(void*), void* context) {
    Guard guard;
    guard.outer = activeGuard;
    const bool outermost = guard.outer == nullptr;
    if (outermost) UseAlternateStack();
    InstallHandlers();
    // Written after sigsetjmp and read after the jump back: volatile.
    volatile bool faulted = false;
    if (sigsetjmp(guard.jump, 1) == 0) {
        activeGuard = &guard;
        try {
            body(context);
        } catch (...) {
            faulted = true;
        }
    } else {
        faulted = true;
    }
    activeGuard = guard.outer;
    RestoreHandlers();
    if (outermost) RestoreAlternateStack();
    return !faulted;
}

ExtensionModule::OpenResult ExtensionModule::Open(const std::string& path,
                                                  std::unique_ptr<ExtensionModule>& library,
                                                  std::string& reason) {
    // A confined program loads only libraries inside its folder; a bare name would be
    // looked up in the system's folders.
    if (!PathPermitted(path) || (PathsConfined() && path.find('/') == std::string::npos)) {
        reason = "cannot be loaded";
        return OpenResult::NotLoadable;
    }
    void* handle = nullptr;
    if (!RunGuarded([&] { handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); })) {
        reason = "the library crashed while it was loaded";
        return OpenResult::Fault;
    }
    if (handle == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : "cannot be loaded";
        return OpenResult::NotLoadable;
    }
    std::unique_ptr<ExtensionModule> loaded(new ExtensionModule);
    loaded->handle_ = handle;
    loaded->init_ = reinterpret_cast<InitEntry>(dlsym(handle, "Init"));
    loaded->command_ = reinterpret_cast<CommandEntry>(dlsym(handle, "CommandProc"));
    loaded->function_ = reinterpret_cast<FunctionEntry>(dlsym(handle, "FuncProc"));
    loaded->status_ = reinterpret_cast<StatusEntry>(dlsym(handle, "StatProc"));
    if (loaded->init_ == nullptr || loaded->command_ == nullptr || loaded->function_ == nullptr ||
        loaded->status_ == nullptr) {
        // Stays loaded like every library: its constructors have run.
        reason = "the library lacks one of Init, CommandProc, FuncProc and StatProc";
        return OpenResult::MissingEntry;
    }
    library = std::move(loaded);
    return OpenResult::Loaded;
}

bool ExtensionModule::Init(unsigned long window, GrovaneEventCallback callback,
                           const std::string& init, int32_t& argumentLimit, int32_t& bufferSize,
                           std::string& word) {
    return RunGuarded([&] {
        CopyText(init_(window, callback, init.c_str(), &argumentLimit, &bufferSize), word);
    });
}

bool ExtensionModule::Command(char* block, int32_t& status) {
    return RunGuarded([&] { status = command_(block); });
}

bool ExtensionModule::Function(char* block, std::string& result, int32_t& status) {
    return RunGuarded([&] {
        CopyText(function_(block), result);
        status = status_();
    });
}

}  // namespace platform
