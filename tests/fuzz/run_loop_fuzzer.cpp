// libFuzzer target run_loop: any bytes as a script must run or fail with a code, never
// crash, inside the fuzz sandbox with an inert host.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sandbox->Reset();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!fuzzing::RunScriptBytes(bytes, std::chrono::milliseconds(10))) std::abort();
    return 0;
}
