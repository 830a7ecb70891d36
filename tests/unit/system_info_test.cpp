// SPDX-License-Identifier: MIT
// Kernel version and free-memory parsing, and the configuration folder's location.
#include "platform/system_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/config_folder.h"
#include "tests/unit/test_files.h"

namespace {

TEST(SystemInfo, MajorMinorVersionOfKernelReleases) {
    // The result is the first two numbers joined by a dot, whatever follows them. It is empty
    // unless the text starts with a digit and has a dot and a second number: "6." lacks the
    // number, "6-1" the dot.
    struct Case {
        const char* release;
        const char* version;
    } cases[] = {
        {"6.1.0-18-amd64", "6.1"},
        {"6.18.44-fc-v3296", "6.18"},
        {"5.10", "5.10"},
        {"4.19.0+", "4.19"},
        {"6", ""},
        {"6.", ""},
        {"", ""},
        {"x6.1", ""},
        {"6-1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::MajorMinorVersion(c.release), c.version) << c.release;
    // The running kernel differs between machines, so only the presence of a version can be
    // checked.
    EXPECT_FALSE(platform::KernelVersion().empty());
}

TEST(SystemInfo, AvailableMemoryFromMeminfo) {
    // MemAvailable wins even when MemFree comes first, and MemFree is the fallback. The name must
    // match up to its colon, so "MemAvailableSoon" is passed over and 12 is read, after a tab and
    // without a final line break. A label without a number gives no value.
    struct Case {
        const char* text;
        std::optional<uint64_t> kilobytes;
    } cases[] = {
        {"MemTotal:       32000000 kB\nMemFree:         1000 kB\nMemAvailable:   24085204 kB\n",
         24085204},
        {"MemTotal: 100 kB\nMemFree: 77 kB\n", 77},  // kernels before 3.14
        {"MemAvailableSoon: 5 kB\nMemFree:\t12 kB", 12},
        {"MemAvailable: kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::AvailableKilobytesInMeminfo(c.text), c.kilobytes) << c.text;
    // A missing value counts as 0 here, so both no answer and an answer of zero fail.
    EXPECT_GT(platform::AvailableMemoryKilobytes().value_or(0), 0u);
}

TEST(ConfigFolder, FollowsXdgConfigHome) {
    // Fixes the fallback location, so the expected paths do not depend on who runs the test.
    ScopedEnvironment home("HOME", "/home/someone");
    {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ(platform::UserConfigFolder(), "/srv/config/grovane");
    }
    // An empty or relative value is treated as if the variable were unset, and the folder under
    // HOME is used.
    for (const char* ignored : {"", "relative/config"}) {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(platform::UserConfigFolder(), "/home/someone/.config/grovane") << ignored;
    }
    ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(platform::UserConfigFolder(), "/home/someone/.config/grovane");
}

TEST(ConfigFolder, IsCreatedWithItsParentsOnDemand) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/gv-config-XXXXXX";
    const std::string root = mkdtemp(pattern);
    ScopedEnvironment xdg("XDG_CONFIG_HOME", (root + "/deep/config").c_str());
    EXPECT_TRUE(platform::EnsureUserConfigFolder());
    struct stat st;
    ASSERT_EQ(stat((root + "/deep/config/grovane").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits; what remains must give access to the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(platform::EnsureUserConfigFolder());  // already there

    // A file where the folder should be cannot be replaced.
    ScopedEnvironment blocked("XDG_CONFIG_HOME", (root + "/file").c_str());
    // The file takes the place of the folder that XDG_CONFIG_HOME names, so no subfolder can be
    // created below it.
    std::ofstream(root + "/file") << "in the way";
    EXPECT_FALSE(platform::EnsureUserConfigFolder());
    std::filesystem::remove_all(root);
}

}  // namespace
