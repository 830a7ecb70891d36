// SPDX-License-Identifier: MIT
// The installed layout as the programs find it from their own folder: the environment's
// folder and the shared data folder, installed and in the build tree.
#include "platform/install_layout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

TEST(InstallLayout, InstalledProgramsFindTheirFoldersBesideTheirOwn) {
    TemporaryFolder root("install-layout");
    const fs::path prefix = root.Path() / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "libexec/grovane");
    fs::create_directories(prefix / "share/grovane/help");
    const std::string bin = (prefix / "bin").string() + "/";
    const std::string environment = (prefix / "libexec/grovane").string() + "/";
    const std::string data = (prefix / "share/grovane").string() + "/";

    // From bin/ (grovane, gvrun) and from the environment's folder (the tool programs'
    // runtime link resolves to bin/, a program living there finds the same folders).
    EXPECT_EQ(platform::EnvironmentFolderFor(bin), environment);
    EXPECT_EQ(platform::EnvironmentFolderFor((prefix / "bin").string()), environment);
    EXPECT_EQ(platform::SharedDataFolderFor(bin), data);
    EXPECT_EQ(platform::SharedDataFolderFor(environment), data);
    EXPECT_EQ(platform::EnvironmentFolderFor(environment), environment);
}

TEST(InstallLayout, BuildTreeKeepsItsProgramsBesideEachOther) {
    // A build folder has no libexec/ and no share/: the environment's folder is the
    // program's own, and there is no installed data (each look-up keeps its build-tree
    // place, such as ../help for the help collections).
    TemporaryFolder root("install-layout-build");
    fs::create_directories(root.Path() / "build/ide");
    const std::string ide = (root.Path() / "build/ide").string() + "/";
    EXPECT_EQ(platform::EnvironmentFolderFor(ide), ide);
    EXPECT_EQ(platform::SharedDataFolderFor(ide), "");
    EXPECT_EQ(platform::EnvironmentFolderFor(""), "");
    EXPECT_EQ(platform::SharedDataFolderFor(""), "");
}

TEST(InstallLayout, AFileInTheWayIsNoFolder) {
    TemporaryFolder root("install-layout-file");
    fs::create_directories(root.Path() / "bin");
    fs::create_directories(root.Path() / "share");
    fs::create_directories(root.Path() / "libexec");
    WriteBytes(root.Path() / "share/grovane", "not a folder");
    WriteBytes(root.Path() / "libexec/grovane", "not a folder");
    const std::string bin = (root.Path() / "bin").string() + "/";
    EXPECT_EQ(platform::SharedDataFolderFor(bin), "");
    EXPECT_EQ(platform::EnvironmentFolderFor(bin), bin);
}

}  // namespace
