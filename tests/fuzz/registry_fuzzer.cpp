// SPDX-License-Identifier: MIT
// libFuzzer target registry: any type and bytes stored as a registry value are read back
// by @REGREAD, LIST REGVALS and REGISTRY WRITE as their type says, never a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/registry_store.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/script_runner.h"

namespace {

std::unique_ptr<fuzzing::Sandbox> sandbox;

// The signed decimal text of the 32-bit number in the first four bytes (missing high
// bytes zero), as a number value reads.
std::string NumberText(std::string_view bytes) {
    uint32_t bits = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i)
        bits |= uint32_t(uint8_t(bytes[i])) << (8 * i);
    return std::to_string(int32_t(bits));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sandbox = std::make_unique<fuzzing::Sandbox>();
    return 0;
}

// The input: one byte for OPTION REGBUF, four for the value's type (low byte first),
// then the value's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    // No Reset: the one value is written anew each time, and a new database for every
    // input would cost more than the input itself.
    const int buffer = int(data[0]) * 4 - 4;
    const uint32_t type = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 |
                          uint32_t(data[4]) << 24;
    const std::string bytes(reinterpret_cast<const char*>(data + 5), size - 5);
    platform::RegistryStore& store = platform::RegistryStore::Shared();
    if (!store.WriteValue(platform::RegistryRoot::CurUser, "Fuzz", "v", type, bytes)) std::abort();

    const std::vector<Text> lines = {
        U"OPTION REGBUF," + FromUtf8(std::to_string(buffer)),
        U"%A = @REGREAD(CURUSER,Fuzz,v,none)",
        U"%B = @OK()",
        U"LIST 1,CREATE",
        U"LIST 1,REGVALS,CURUSER,Fuzz",
        U"%C = @COUNT(1)",
        U"REGISTRY WRITE,CURUSER,Fuzz,v,7,8,9",
        U"%D = @REGREAD(CURUSER,Fuzz,v,none)",
    };
    fuzzing::BoundedHost host(std::chrono::milliseconds(2000));
    ScriptEngine engine(host);
    FunctionEvaluator evaluator(engine);
    OpenEngineCommands(engine);
    OpenFunctions(engine, evaluator);
    engine.PrepareRun(U"");
    host.Restart();
    engine.RunScript(lines);

    // %A is the tenth value slot, after %1 to %9.
    auto variable = [&engine](char name) { return ToUtf8(engine.Slot(10 + (name - 'A'))); };
    const bool fits = buffer >= 0 && bytes.size() <= size_t(buffer);
    if (variable('B') != (fits ? "1" : "")) std::abort();
    if (fits && type == platform::kRegNumber && variable('A') != NumberText(bytes)) std::abort();
    if (!fits && variable('A') != "none") std::abort();
    // The name "v" is listed when it fits the buffer with its terminating zero.
    if (variable('C') != (buffer >= 2 ? "1" : "0")) std::abort();
    return 0;
}
