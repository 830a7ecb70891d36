// SPDX-License-Identifier: MIT
// @SHORTNAME's absolute paths: the lexical tidy-up and when it may be used.
#include "platform/short_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ShortName, LexicallyNormal) {
    struct Case {
        const char* path;
        const char* normal;
    } cases[] = {
        {"/", "/"},         {"/a/b", "/a/b"},  {"/a/./b/", "/a/b"},
        {"//a//b", "/a/b"}, {"/a/b/..", "/a"}, {"/a/../../b", "/b"},
        {"/..", "/"},       {"/a/.", "/a"},    {"/a/..b/c", "/a/..b/c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::LexicallyNormal(c.path), c.normal) << c.path;
}

TEST(ShortName, AbsolutePathOfExistingFiles) {
    char pattern[] = "/tmp/gv-short-XXXXXX";
    const std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/real/inner");
    std::ofstream(root + "/real/file.txt") << "x";
    std::filesystem::create_directory_symlink(root + "/real/inner", root + "/link");

    EXPECT_EQ(platform::ShortNameOf(root + "/real/./inner/../file.txt"), root + "/real/file.txt");
    EXPECT_EQ(platform::ShortNameOf(root + "\\real\\file.txt"), root + "/real/file.txt");
    EXPECT_EQ(platform::ShortNameOf(root + "/missing.txt"), std::nullopt);
    EXPECT_EQ(platform::ShortNameOf(""), std::nullopt);
    // "link/.." is the parent of the link's target, real/: tidying it to root would name
    // another folder, so the path stays as it was.
    EXPECT_EQ(platform::ShortNameOf(root + "/link/../file.txt"), root + "/link/../file.txt");

    const std::string before = std::filesystem::current_path();
    ASSERT_EQ(chdir((root + "/real").c_str()), 0);
    EXPECT_EQ(platform::ShortNameOf("file.txt"), root + "/real/file.txt");
    EXPECT_EQ(platform::ShortNameOf("."), root + "/real");
    ASSERT_EQ(chdir(before.c_str()), 0);
    std::filesystem::remove_all(root);
}

}  // namespace
