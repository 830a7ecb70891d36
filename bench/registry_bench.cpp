// SPDX-License-Identifier: MIT
// Registry store throughput: single-value writes (one transaction each) and reads per second.
//
//   registry_bench [WRITES]
//
// Works on a database in a fresh temporary folder, never on the user's registry, and
// prints one line per measurement.
#include "platform/registry_store.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using platform::RegistryRoot;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void Report(const char* what, int count, double seconds) {
    std::printf("%-44s %8d in %7.3f s  = %9.0f per second\n", what, count, seconds,
                count / seconds);
}

}  // namespace

int main(int argc, char** argv) {
    int writes = argc > 1 ? std::atoi(argv[1]) : 50000;
    if (writes <= 0) writes = 50000;
    std::string folder =
        (std::filesystem::temp_directory_path() / "registry_bench.XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    int failures = 0;
    {
        platform::RegistryStore store(folder + "/registry.sqlite");
        // The key path a script's REGISTRY WRITE,DEFAULT,... uses: seven key names deep.
        const std::string key = "Software\\Tarnwell\\Grovane\\2.0\\UserScripts\\Bench";
        if (!store.CreateKey(RegistryRoot::CurUser, key)) {
            std::fprintf(stderr, "cannot create the database in %s\n", folder.c_str());
            return 1;
        }

        auto start = Clock::now();
        for (int n = 0; n < writes; ++n) {
            std::string name = "Value" + std::to_string(n);
            if (!store.WriteValue(RegistryRoot::CurUser, key, name, platform::kRegString,
                                  name + '\0'))
                ++failures;
        }
        Report("writes of new values", writes, Seconds(start));

        start = Clock::now();
        for (int n = 0; n < writes; ++n) {
            std::string data = std::to_string(n);
            if (!store.WriteValue(RegistryRoot::CurUser, key, "Counter", platform::kRegString,
                                  data + '\0'))
                ++failures;
        }
        Report("writes over one existing value", writes, Seconds(start));

        start = Clock::now();
        for (int n = 0; n < writes; ++n) {
            std::string name = "Value" + std::to_string(n);
            if (!store.ReadValue(RegistryRoot::CurUser, key, name)) ++failures;
        }
        Report("reads", writes, Seconds(start));

        // Reopening checks the file (quick_check) once per process.
        store.Close();
        start = Clock::now();
        if (!store.KeyExists(RegistryRoot::CurUser, key)) ++failures;
        Report("open of the filled database", 1, Seconds(start));
    }
    std::filesystem::remove_all(folder);
    if (failures != 0) std::printf("%d operations failed\n", failures);
    return failures == 0 ? 0 : 1;
}
