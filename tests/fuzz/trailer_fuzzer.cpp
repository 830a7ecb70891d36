// SPDX-License-Identifier: MIT
// libFuzzer entry point: any bytes as the end of a built program must decode to a script or
// give a fault, never read outside the bytes (the fuzzer's sanitizers check that) or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exebuilder/script_trailer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so that a read past its end is a heap overflow.
    std::vector<unsigned char> file(data, data + size);
    PackagedScript script;
    const TrailerFault fault = DecodeScriptTrailer(file.data(), file.size(), script);
    if (fault == TrailerFault::kNone) {
        // A decoded trailer lies inside the file and gives one line per zero byte of its block.
        if (script.baseImageSize + 2 * kTrailerRecordSize > size) std::abort();
    } else if (!script.lines.empty()) {
        std::abort();
    }
    return 0;
}
