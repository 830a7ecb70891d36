// SPDX-License-Identifier: MIT
// Guards the atomic writer of platform/file_system.cpp (SAVEFILE, FILE COPY, INI files):
// the temporary file is never readable by more people than the finished file, planted
// links in shared folders are refused, a replaced file keeps its owner, group and mode,
// and a killed writer's temporary files are cleaned up.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "tests/fuzz/script_runner.h"
#include "tests/unit/child_process.h"
#include "tests/unit/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

bool Root() {
    return geteuid() == 0;
}

// The names in folder that are temporary files of the writer.
std::vector<std::string> TemporaryFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".gvtmp.") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

struct stat StatOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// A pid that certainly belongs to no process: a child that has ended and been reaped.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// --- The temporary file's mode ---

// Saving over a 0600 file: while the bytes are being written, the temporary file beside
// it has no bits for anyone but its owner, and another user cannot open it.
TEST(AtomicFileWriterTest, TemporaryFileOfAPrivateFileIsPrivateBeforeTheFirstByte) {
    TemporaryFolder folder("atomic_private");
    chmod(folder.Path().c_str(), 0755);  // others may look into the folder
    const fs::path target = folder.Path() / "secret.txt";
    WriteBytes(target, "old secret\n");
    chmod(target.c_str(), 0600);

    const mode_t oldMask = umask(022);
    platform::AtomicFileWriter writer;
    const bool opened = writer.Open(target.string());
    umask(oldMask);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(writer.Write("new secret\n"));
    const std::vector<std::string> temporaries = TemporaryFiles(folder.Path());
    ASSERT_EQ(temporaries.size(), 1u);
    const fs::path temporary = folder.Path() / temporaries[0];
    EXPECT_EQ(StatOf(temporary).st_mode & 07777, 0600u);

    if (Root()) {
        const std::string seen = RunUnprivileged([&] {
            const int fd = open(temporary.c_str(), O_RDONLY);
            if (fd < 0) return std::string("refused");
            close(fd);
            return std::string("read");
        });
        EXPECT_EQ(seen, "refused");
    }
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadBytes(target), "new secret\n");
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0600u);
    EXPECT_TRUE(TemporaryFiles(folder.Path()).empty());
    if (!Root()) GTEST_SKIP() << "the second user's view needs root (to run it as nobody)";
}

// A new file is written privately and gets the usual mode (0666 less the umask) only
// when it is finished; given permissions (a copy's) apply before the first byte.
TEST(AtomicFileWriterTest, NewFilesAreWrittenPrivatelyAndFinishedWithTheUsualMode) {
    TemporaryFolder folder("atomic_new");
    struct Case {
        mode_t umask;
        int permissions;  // -1: none given
        mode_t whileWriting;
        mode_t finished;
    };
    const Case cases[] = {
        {022, -1, 0600, 0644},   {077, -1, 0600, 0600},     {0277, -1, 0400, 0400},
        {022, 0640, 0640, 0640}, {022, 04755, 0755, 04755},  // set-id bits only at the end: writing
                                                             // would clear them
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const fs::path target = folder.Path() / ("new" + std::to_string(n++));
        const mode_t oldMask = umask(c.umask);
        platform::AtomicFileWriter writer;
        if (c.permissions >= 0) writer.SetPermissions(uint32_t(c.permissions));
        const bool opened = writer.Open(target.string());
        ASSERT_TRUE(opened);
        ASSERT_TRUE(writer.Write("bytes"));
        const std::vector<std::string> temporaries = TemporaryFiles(folder.Path());
        ASSERT_EQ(temporaries.size(), 1u);
        EXPECT_EQ(StatOf(folder.Path() / temporaries[0]).st_mode & 07777, c.whileWriting);
        const bool committed = writer.Commit();
        umask(oldMask);
        ASSERT_TRUE(committed);
        EXPECT_EQ(StatOf(target).st_mode & 07777, c.finished);
    }
}

// --- Planted links ---

struct LinkCase {
    const char* name;
    mode_t folderMode;
    bool linkOfNobody;  // the link belongs to nobody (needs root), else to the caller
    bool followed;
};

// In a world-writable or sticky folder a link is followed only when it belongs to the
// folder's owner or to the caller; elsewhere links are followed as always. Every writer
// obeys: the atomic writer (SAVEFILE), FILE COPY and INI files.
TEST(AtomicFileWriterTest, LinksPlantedInSharedFoldersAreNotFollowed) {
    const LinkCase cases[] = {
        {"sticky, someone else's link", 01777, true, false},
        {"world-writable, someone else's link", 0777, true, false},
        {"sticky only, someone else's link", 01755, true, false},
        {"private folder, someone else's link", 0755, true, true},
        {"sticky, the caller's own link", 01777, false, true},
    };
    bool skipped = false;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.linkOfNobody && !Root()) {
            skipped = true;
            continue;
        }
        TemporaryFolder home("atomic_links");
        const fs::path shared = home.Path() / "shared";
        const fs::path victim = home.Path() / "victim.ini";
        fs::create_directory(shared);
        chmod(shared.c_str(), c.folderMode);
        const std::string original = "[S]\nk=victim\n";
        WriteBytes(victim, original);
        const fs::path source = home.Path() / "source.txt";
        WriteBytes(source, "copied\n");

        const fs::path link = shared / "link.ini";
        fs::create_symlink(victim, link);
        if (c.linkOfNobody) {
            ASSERT_EQ(lchown(link.c_str(), kNobody, kNogroup), 0);
        }

        platform::AtomicFileWriter writer;
        const bool saved = writer.Open(link.string()) && writer.Write("saved\n") && writer.Commit();
        EXPECT_EQ(saved, c.followed);
        EXPECT_EQ(ReadBytes(victim) == original, !c.followed);
        WriteBytes(victim, original);

        EXPECT_EQ(platform::CopyFile(source.string(), link.string(), true), c.followed);
        EXPECT_EQ(ReadBytes(victim) == original, !c.followed);
        WriteBytes(victim, original);

        EXPECT_EQ(platform::WriteIniValue(link.string(), "S", "k", "new"), c.followed);
        EXPECT_EQ(ReadBytes(victim) == original, !c.followed);
        // Nothing is written in the link's place either.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(TemporaryFiles(shared).empty());
    }
    if (skipped) GTEST_SKIP() << "links of another user need root (lchown to nobody)";
}

// A planted link to a folder on the way is refused the same way.
TEST(AtomicFileWriterTest, PlantedLinksToFoldersAreNotFollowed) {
    if (!Root()) GTEST_SKIP() << "links of another user need root (lchown to nobody)";
    TemporaryFolder home("atomic_folder_link");
    const fs::path shared = home.Path() / "shared";
    const fs::path inner = home.Path() / "inner";
    fs::create_directory(shared);
    fs::create_directory(inner);
    chmod(shared.c_str(), 01777);
    const fs::path link = shared / "dir";
    fs::create_symlink(inner, link);
    ASSERT_EQ(lchown(link.c_str(), kNobody, kNogroup), 0);
    platform::AtomicFileWriter writer;
    EXPECT_FALSE(writer.Open((link / "new.txt").string()));
    EXPECT_FALSE(fs::exists(inner / "new.txt"));
}

// --- Owner, group and mode of a replaced file ---

// Root saving over another user's file (SAVEFILE) or copying onto it (FILE COPY) gives
// it back: owner and group stay, and so does the mode (set-id bits included), for a
// saved file and for a copy alike (the source's 0600 does not replace the target's 0644).
TEST(AtomicFileWriterTest, ReplacedFilesKeepOwnerGroupAndMode) {
    if (!Root()) GTEST_SKIP() << "giving a file to another user needs root";
    TemporaryFolder folder("atomic_owner");
    const fs::path saved = folder.Path() / "saved.txt";
    const fs::path copied = folder.Path() / "copied.txt";
    const fs::path source = folder.Path() / "source.txt";
    for (const fs::path& file : {saved, copied}) {
        WriteBytes(file, "nobody's\n");
        ASSERT_EQ(chown(file.c_str(), kNobody, kNogroup), 0);
    }
    ASSERT_EQ(chmod(saved.c_str(), 02750), 0);
    ASSERT_EQ(chmod(copied.c_str(), 0644), 0);
    WriteBytes(source, "root's\n");
    chmod(source.c_str(), 0600);

    const std::string script = "LIST 1,CREATE\nLIST 1,ADD,line one\nLIST 1,SAVEFILE," +
                               saved.string() + "\nFILE COPY," + source.string() + "," +
                               copied.string() + "\n";
    ASSERT_TRUE(fuzzing::RunScriptBytes(script, std::chrono::milliseconds(5000)));
    EXPECT_EQ(ReadBytes(saved), "line one\n");
    EXPECT_EQ(ReadBytes(copied), "root's\n");
    const struct stat savedStat = StatOf(saved);
    EXPECT_EQ(savedStat.st_uid, kNobody);
    EXPECT_EQ(savedStat.st_gid, kNogroup);
    EXPECT_EQ(savedStat.st_mode & 07777, 02750u);
    const struct stat copiedStat = StatOf(copied);
    EXPECT_EQ(copiedStat.st_uid, kNobody);
    EXPECT_EQ(copiedStat.st_gid, kNogroup);
    EXPECT_EQ(copiedStat.st_mode & 07777, 0644u);
}

// An INI file keeps its owner, group and mode as well.
TEST(AtomicFileWriterTest, RewrittenIniFilesKeepOwnerGroupAndMode) {
    if (!Root()) GTEST_SKIP() << "giving a file to another user needs root";
    TemporaryFolder folder("atomic_ini_owner");
    const fs::path ini = folder.Path() / "owned.ini";
    WriteBytes(ini, "[S]\nk=1\n");
    ASSERT_EQ(chown(ini.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(chmod(ini.c_str(), 0640), 0);
    ASSERT_TRUE(platform::WriteIniValue(ini.string(), "S", "k", "2"));
    const struct stat st = StatOf(ini);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(ini), "[S]\nk=2\n");
}

// --- Temporary files of a killed writer ---

// A writer killed between Open and Commit leaves its temporary file; the next write into
// the folder removes it, and only it: not the temporary file of a process that still
// runs, nor a file that merely looks like one.
TEST(AtomicFileWriterTest, TemporaryFilesOfKilledWritersAreRemovedByTheNextWrite) {
    TemporaryFolder folder("atomic_stale");
    const fs::path target = folder.Path() / "data.txt";
    const pid_t writer = fork();
    if (writer == 0) {
        platform::AtomicFileWriter killed;
        if (killed.Open(target.string()) && killed.Write("half")) raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(TemporaryFiles(folder.Path()).size(), 1u);

    const std::string live = ".other.txt.gvtmp." + std::to_string(getppid()) + ".abc123";
    const std::string dead = ".older.txt.gvtmp." + std::to_string(DeadPid()) + ".zz9";
    const std::string lookalike = ".notes.gvtmp.12x.abc";
    const std::string visible = "report.gvtmp." + std::to_string(DeadPid()) + ".abc";
    for (const std::string& name : {live, dead, lookalike, visible})
        WriteBytes(folder.Path() / name, "x");

    platform::AtomicFileWriter next;
    ASSERT_TRUE(next.Open((folder.Path() / "other.txt").string()));
    ASSERT_TRUE(next.Write("whole") && next.Commit());
    std::vector<std::string> left = TemporaryFiles(folder.Path());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {live, lookalike, visible};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_FALSE(fs::exists(target));
}

// Another user's temporary files are theirs to clean up, even when their writer is gone.
TEST(AtomicFileWriterTest, OtherUsersTemporaryFilesAreLeftAlone) {
    if (!Root()) GTEST_SKIP() << "a file of another user needs root";
    TemporaryFolder folder("atomic_stale_other");
    const fs::path theirs =
        folder.Path() / (".theirs.txt.gvtmp." + std::to_string(DeadPid()) + ".abc");
    WriteBytes(theirs, "x");
    ASSERT_EQ(chown(theirs.c_str(), kNobody, kNogroup), 0);
    platform::AtomicFileWriter next;
    ASSERT_TRUE(next.Open((folder.Path() / "mine.txt").string()));
    ASSERT_TRUE(next.Write("whole") && next.Commit());
    EXPECT_TRUE(fs::exists(theirs));
}

}  // namespace
