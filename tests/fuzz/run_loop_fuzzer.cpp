// libFuzzer entry point: any bytes as a script must run or fail with a code, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/script_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!fuzzing::RunScriptBytes(bytes, std::chrono::milliseconds(20))) std::abort();
    return 0;
}
