// SPDX-License-Identifier: MIT
// Extension libraries: loading a shared object and calling its four entries under the
// fault guard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "include/grovane_extension.h"

namespace platform {

// Runs body(context) so that a fault inside it cannot end the program: a SIGSEGV,
// SIGBUS, SIGFPE or SIGILL raised on this thread while it runs, or a C++ exception that
// escapes it, returns false instead. Returns true when body returned normally.
//
// The guard installs its handlers (on an alternate signal stack, so that a stack
// overflow is caught too) for the duration of the call only, and jumps back with
// siglongjmp, the signal mask restored. A fault signal that arrives while a guard is
// installed but not active on the receiving thread gets the disposition the program had
// before, as does every signal outside a guarded call. Guards nest.
//
// What the faulting code left behind (memory, locks, half-written data) stays as it is:
// the guard is for calls into code we do not own, which is never called again when the
// user does not ask for it.
bool RunGuarded(void (*body)(void*), void* context);

// Convenience form for any callable.
template <typename Body>
bool RunGuarded(Body&& body) {
    return RunGuarded([](void* context) { (*static_cast<Body*>(context))(); },
                      static_cast<void*>(&body));
}

// One loaded extension library and its four entries. The library is never unloaded:
// the object can go, the code stays mapped, because a library may have handed out
// pointers (its callback registrations, its threads) that outlive any call.
class ExtensionModule {
  public:
    enum class OpenResult { Loaded, NotLoadable, MissingEntry, Fault };

    // Loads path (dlopen with RTLD_NOW | RTLD_LOCAL, the library's constructors under the
    // guard) and looks up Init, CommandProc, FuncProc and StatProc. path is used as
    // given; a name without "/" would make the dynamic loader search its own folders,
    // so callers pass a path. Leaves a description of the failure in reason.
    static OpenResult Open(const std::string& path, std::unique_ptr<ExtensionModule>& library,
                           std::string& reason);

    // The guarded calls; each returns false when the call faulted. Texts the library
    // returns are copied inside the guard, so a bad pointer is a fault too; a null
    // pointer counts as the empty text.
    bool Init(unsigned long window, GrovaneEventCallback callback, const std::string& init,
              int32_t& argumentLimit, int32_t& bufferSize, std::string& word);
    bool Command(char* block, int32_t& status);
    // FuncProc, then StatProc.
    bool Function(char* block, std::string& result, int32_t& status);

  private:
    using InitEntry = const char* (*)(unsigned long, GrovaneEventCallback, const char*, int32_t*,
                                      int32_t*);
    using CommandEntry = int32_t (*)(char*);
    using FunctionEntry = const char* (*)(char*);
    using StatusEntry = int32_t (*)();

    ExtensionModule() = default;

    void* handle_ = nullptr;
    InitEntry init_ = nullptr;
    CommandEntry command_ = nullptr;
    FunctionEntry function_ = nullptr;
    StatusEntry status_ = nullptr;
};

}  // namespace platform
