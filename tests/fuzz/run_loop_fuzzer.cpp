// SPDX-License-Identifier: MIT
// libFuzzer target run_loop: any bytes as a script must run or fail with a code, never
// crash, inside the fuzz sandbox with an inert host. One sandbox (and one registry,
// emptied between inputs) serves every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/script_runner.h"

namespace {
std::unique_ptr<fuzzing::Sandbox> sandbox;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sandbox = std::make_unique<fuzzing::Sandbox>();
    return 0;
}

// Each input runs at most kLineBudget lines, so the same input always stops at the same
// place; the clock only ends inputs that wait (a message box pause, a key delay).
constexpr int64_t kLineBudget = 400;
constexpr std::chrono::milliseconds kWaitBudget(100);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sandbox->Reset();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!fuzzing::RunScriptBytes(bytes, kWaitBudget, kLineBudget)) std::abort();
    return 0;
}
