// SPDX-License-Identifier: MIT
// libFuzzer target pe: any bytes as an executable give a type and version strings, never
// a fault or a read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/executable_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so that the sanitizer sees every read past the end.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::ExecutableVersion version = platform::ParseExecutableVersion(bytes);
    const bool executable = version.type == platform::ExecutableType::Pe ||
                            version.type == platform::ExecutableType::Ne;
    if (!executable && (version.translation || !version.strings.empty())) std::abort();
    // Only the first of names that are equal without regard to case is ever found.
    for (size_t i = 0; i < version.strings.size(); ++i) {
        const std::string found = version.String(version.strings[i].first);
        bool earlier = false;
        for (size_t j = 0; j < i && !earlier; ++j)
            earlier = found == version.strings[j].second;
        if (found != version.strings[i].second && !earlier) std::abort();
    }
    version.String("FileVersion");
    version.String("ProductName");
    return 0;
}
