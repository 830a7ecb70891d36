// SPDX-License-Identifier: MIT
// libFuzzer target dialog: any bytes as script lines must read into a dialog description
// and its elements and be written back stably (tests/fuzz/dialog_round_trip.h says what
// that means); a broken promise aborts with the lines that broke it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "dialog_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<Text> lines = SplitLines(DecodeFileText(bytes));
    const std::string fault = DialogRoundTripFault(lines);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
