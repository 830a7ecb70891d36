// SPDX-License-Identifier: MIT
// Guards ide/tool_programs.cpp: the environment finds its tool programs in its folder of
// the installed layout (libexec/grovane beside bin/) and of the build tree (its own), by
// the names they have on Linux and had on Windows, and takes none that someone else could
// have changed.
#include "ide/tool_programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/install_layout.h"
#include "tests/unit/test_files.h"

namespace {

namespace fs = std::filesystem;

void WriteTool(const fs::path& path, mode_t mode = 0755) {
    WriteBytes(path, "#!/bin/sh\n");
    chmod(path.c_str(), mode);
}

QString Found(const std::string& exeFolder, const char* name) {
    return ToolProgramIn(QString::fromStdString(platform::EnvironmentFolderFor(exeFolder)),
                         QString::fromLatin1(name));
}

TEST(ToolPrograms, FoundInTheEnvironmentsFolderOfEachLayout) {
    TemporaryFolder root("tool-programs");
    chmod(root.Path().c_str(), 0755);
    const fs::path prefix = root.Path() / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "libexec/grovane");
    WriteTool(prefix / "libexec/grovane/tipofday");
    WriteTool(prefix / "libexec/grovane/ToolMgr.EXE");
    WriteTool(prefix / "bin/winspy");  // beside the installed grovane: not its folder
    const std::string bin = (prefix / "bin").string() + "/";
    EXPECT_EQ(Found(bin, "TipOfDay").toStdString(), (prefix / "libexec/grovane/tipofday").string());
    EXPECT_EQ(Found(bin, "ToolMgr").toStdString(),
              (prefix / "libexec/grovane/ToolMgr.EXE").string());
    EXPECT_TRUE(Found(bin, "WinSpy").isEmpty());

    // A build tree: the tools beside the environment.
    fs::create_directories(root.Path() / "build/ide");
    WriteTool(root.Path() / "build/ide/winspy");
    EXPECT_EQ(Found((root.Path() / "build/ide").string() + "/", "WinSpy").toStdString(),
              (root.Path() / "build/ide/winspy").string());

    // A tool that others may change, or in a folder others may write, is not taken.
    chmod((prefix / "libexec/grovane/tipofday").c_str(), 0777);
    EXPECT_TRUE(Found(bin, "TipOfDay").isEmpty());
    chmod((prefix / "libexec/grovane/tipofday").c_str(), 0755);
    chmod((prefix / "libexec/grovane").c_str(), 01777);
    EXPECT_TRUE(Found(bin, "TipOfDay").isEmpty());
    chmod((prefix / "libexec/grovane").c_str(), 0755);
}

}  // namespace
