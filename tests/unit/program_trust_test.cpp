// SPDX-License-Identifier: MIT
// Guards platform/program_trust.cpp: which runtime and tool program files may be taken,
// and the search that skips the others and says where it looked. The cases that need a
// second user run as root with the user nobody.
#include "platform/program_trust.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/unit/test_files.h"

namespace {

namespace fs = std::filesystem;

// The mode is set by chmod after writing because the process's umask would take bits away from a
// mode given at creation, and cases such as 0757 depend on exact bits.
void WriteProgram(const fs::path& path, mode_t mode = 0755) {
    WriteBytes(path, "#!/bin/sh\n");
    chmod(path.c_str(), mode);
}

// The user nobody's id, when this test runs as root and the user exists.
std::optional<uid_t> Nobody() {
    // Giving a file to another user needs root, so without it the cases marked needsNobody cannot
    // be built.
    if (geteuid() != 0) return std::nullopt;
    const passwd* entry = getpwnam("nobody");
    if (entry == nullptr) return std::nullopt;
    return entry->pw_uid;
}

struct TrustCase {
    const char* what;
    bool needsNobody;
    // Prepares folder/program (the folder exists, mode 0755) and gives the path to check.
    std::function<fs::path(const fs::path& folder, uid_t nobody)> make;
    const char* distrust;  // empty: the program may be taken
};

TEST(ProgramTrust, WhoCouldHaveChangedTheProgram) {
    const std::optional<uid_t> nobody = Nobody();
    // Every case but the first two spoils one thing in an otherwise acceptable setup, so the
    // expected text names the one reason for the refusal.
    const TrustCase cases[] = {
        {"the user's own program", false,
         [](const fs::path& f, uid_t) {
             WriteProgram(f / "gvrun");
             return f / "gvrun";
         },
         ""},
        {"a link in the user's folder to the user's program", false,
         [](const fs::path& f, uid_t) {
             fs::create_directory(f / "bin");
             WriteProgram(f / "bin/gvrun");
             // A relative link target counts from the folder holding the link, so this reaches
             // bin/gvrun wherever the root lies.
             fs::create_symlink("bin/gvrun", f / "gvrun");
             return f / "gvrun";
         },
         ""},
        {"a file that cannot run", false,
         [](const fs::path& f, uid_t) {
             WriteProgram(f / "gvrun", 0644);
             return f / "gvrun";
         },
         "not an executable file"},
        {"a program everybody may change", false,
         [](const fs::path& f, uid_t) {
             // The owner is still the user; the write bit for others is enough for a refusal.
             WriteProgram(f / "gvrun", 0757);
             return f / "gvrun";
         },
         "others may change it"},
        {"a program in a sticky folder", false,
         [](const fs::path& f, uid_t) {
             WriteProgram(f / "gvrun");
             // This folder is also writable by everybody, but the sticky bit is the reason
             // expected. The next case has the same mode without that bit and expects the other
             // text.
             chmod(f.c_str(), 01777);
             return f / "gvrun";
         },
         "its folder is sticky"},
        {"a program in a folder everybody may write", false,
         [](const fs::path& f, uid_t) {
             WriteProgram(f / "gvrun");
             chmod(f.c_str(), 0777);
             return f / "gvrun";
         },
         "others may write into its folder"},
        {"a link to a program in a sticky folder", false,
         [](const fs::path& f, uid_t) {
             fs::create_directory(f / "shared");
             WriteProgram(f / "shared/gvrun");
             chmod((f / "shared").c_str(), 01777);
             // The link lies in a good folder and its target does not, so the check has to follow
             // the link and judge the folder the program really lies in.
             fs::create_symlink("shared/gvrun", f / "gvrun");
             return f / "gvrun";
         },
         "its folder is sticky"},
        {"a link planted in a sticky folder", false,
         [](const fs::path& f, uid_t) {
             WriteProgram(f / "gvrun");
             fs::create_directory(f / "shared");
             // The reverse of the case before: the target is fine, but the folder holding the link
             // is not. Looking at the resolved path alone would miss this.
             fs::create_symlink("../gvrun", f / "shared/gvrun");
             chmod((f / "shared").c_str(), 01777);
             return f / "shared/gvrun";
         },
         "its folder is sticky"},
        {"another user's program", true,
         [](const fs::path& f, uid_t other) {
             WriteProgram(f / "gvrun");
             // A group of -1 leaves the group unchanged, so ownership is the single difference
             // from the accepted program.
             EXPECT_EQ(chown((f / "gvrun").c_str(), other, uid_t(-1)), 0);
             return f / "gvrun";
         },
         "it belongs to another user"},
        {"a program in another user's folder", true,
         [](const fs::path& f, uid_t other) {
             fs::create_directory(f / "theirs");
             WriteProgram(f / "theirs/gvrun");
             // The program inside still belongs to the user, but the owner of a folder can replace
             // what is in it.
             EXPECT_EQ(chown((f / "theirs").c_str(), other, uid_t(-1)), 0);
             return f / "theirs/gvrun";
         },
         "its folder belongs to another user"},
        {"a program its group may change, the group being nobody's", true,
         [](const fs::path& f, uid_t other) {
             WriteProgram(f / "gvrun", 0775);
             // Changes the group and keeps the owner. Mode 0775 lets that group write, and its
             // members are other people than the user.
             EXPECT_EQ(chown((f / "gvrun").c_str(), uid_t(-1), getpwuid(other)->pw_gid), 0);
             return f / "gvrun";
         },
         "others may change it"},
    };
    for (const TrustCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Moves on to the next case with a message, because GTEST_SKIP would end the whole test
        // and lose the cases that follow.
        if (c.needsNobody && !nobody) {
            std::printf("skipped \"%s\": needs root and the user nobody\n", c.what);
            continue;
        }
        TemporaryFolder root("program-trust");
        // A fixed starting mode, so that the verdict depends on what the case does and not on the
        // umask.
        chmod(root.Path().c_str(), 0755);
        const fs::path program = c.make(root.Path(), nobody.value_or(0));
        EXPECT_EQ(platform::ProgramDistrust(program.string()), c.distrust);
    }
}

TEST(ProgramTrust, SearchTakesTheFirstTrustedProgramAndSaysWhereItLooked) {
    TemporaryFolder root("program-search");
    chmod(root.Path().c_str(), 0755);
    const fs::path planted = root.Path() / "planted";
    const fs::path mine = root.Path() / "mine";
    fs::create_directories(planted);
    fs::create_directories(mine);
    WriteProgram(planted / "gvrun");
    // The program in this folder is fine in itself, and the folder comes before "mine" in the
    // list, so the search must refuse it and carry on.
    chmod(planted.c_str(), 01777);
    WriteProgram(mine / "gvrun");

    // The current folder holds a program too: relative entries never reach it.
    const fs::path old = fs::current_path();
    // From here "" and "." would lead to the root's own gvrun if relative entries were followed.
    fs::current_path(root.Path());
    WriteProgram(root.Path() / "gvrun");
    // Seven entries go in and three folders come out. The three relative ones are dropped, and the
    // sticky folder, given once with a trailing slash and once without, counts as one. The folder
    // "empty" was never created but is still listed as a place that was searched.
    const platform::ProgramSearch search = platform::FindTrustedProgram(
        "gvrun", {"", ".", "gvrun-folder", planted.string() + "/", (root.Path() / "empty").string(),
                  planted.string(), mine.string()});
    // Restored before the checks, and before the temporary folder that is now the current
    // directory goes away.
    fs::current_path(old);

    EXPECT_EQ(search.found, (mine / "gvrun").string());
    EXPECT_EQ(search.folders,
              (std::vector<std::string>{planted.string(), (root.Path() / "empty").string(),
                                        mine.string()}));
    // One refusal although the folder was named twice, so a message built from it does not repeat
    // itself.
    EXPECT_EQ(search.refused,
              std::vector<std::string>{(planted / "gvrun").string() + " (its folder is sticky)"});
    // The text meant for a message: commas between the folders, "or" before the last, then the
    // refused programs with their reasons.
    EXPECT_EQ(search.Places(), planted.string() + ", " + (root.Path() / "empty").string() + " or " +
                                   mine.string() + "; refused: " + (planted / "gvrun").string() +
                                   " (its folder is sticky)");

    // When the single candidate is refused, nothing is found, but the refusal is still recorded so
    // that the failure can be explained.
    const platform::ProgramSearch none = platform::FindTrustedProgram("gvrun", {planted.string()});
    EXPECT_EQ(none.found, "");
    EXPECT_EQ(none.refused.size(), 1u);
}

}  // namespace
