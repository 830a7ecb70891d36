// SPDX-License-Identifier: MIT
// Guards platform/file_system.cpp and platform/locale_dates.cpp: the wildcard matcher,
// the packed file time, reading dates and times, and the file operations that must
// never lose data or hang.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <pwd.h>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/file_system.h"
#include "platform/locale_dates.h"

namespace {

using platform::CalendarTime;

// --- Wildcards ---

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(WildcardTest, MatchesLikeTheDesktopDoes) {
    // Some literals are split after a hexadecimal escape because the next letter would be read as
    // another digit of it, such as the "e" behind "\x9F".
    const WildcardCase cases[] = {
        {"*.*", "README", true},  // *.* also matches names without a dot
        {"*.*", "a.b.c", true},
        {"*", "anything", true},
        {"*.txt", "A.TXT", true},  // a-z ignore case
        {"*.TXT", "notes.txt", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "txt", false},
        {"?.txt", "ab.txt", false},
        {"??.txt", "ab.txt", true},
        {"?", "\xC3\xBC", true},  // ? is one character, not one byte
        {"??", "\xC3\xBC", false},
        {"gr??e",
         "gr\xC3\xBC\xC3\x9F"
         "e",
         true},
        {"a?c",
         "a\xFF"
         "c",
         true},                                // a stray byte counts as one character
        {"\xC3\x84*", "\xC3\xA4rger", false},  // letters beyond a-z keep their case
        {"a*b", "ab", true},
        {"a*b", "acccb", true},
        {"a*b", "acbc", false},
        {"*a*b*", "xxaxxbxx", true},
        {"*ab", "aab", true},        // the star must give back what it took
        {"notes.*", "notes", true},  // a trailing .* may match nothing, dot included
        {"notes.*", "notes.txt", true},
        {"notes.*", "notesx", false},
        {"[a]", "[a]", true},  // no character classes
        {"[a]", "a", false},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"", "a", false},
    };
    for (const WildcardCase& c : cases)
        EXPECT_EQ(platform::MatchesWildcard(c.pattern, c.name), c.matches)
            << "pattern " << c.pattern << " name " << c.name;
}

TEST(WildcardTest, ManyStarsOnALongNameStayFast) {
    // A matcher that tries every way to share the name out among the stars would practically never
    // finish on the first pattern, since the missing b defeats each attempt. Only going back to
    // the latest star keeps the work small.
    const std::string name(5000, 'a');
    EXPECT_FALSE(platform::MatchesWildcard("*a*a*a*a*a*a*a*a*b", name));
    EXPECT_TRUE(platform::MatchesWildcard("*a*a*a*a*a*a*a*a*a", name));
}

TEST(WildcardTest, HasWildcards) {
    EXPECT_TRUE(platform::HasWildcards("a*"));
    EXPECT_TRUE(platform::HasWildcards("?"));
    EXPECT_FALSE(platform::HasWildcards("plain.txt"));
}

// --- Packed file times ---

TEST(PackedFileTimeTest, LayoutOfTheFields) {
    // From the top: 7 bits for the years since 1980, 4 for the month, 5 for the day, then 5 for
    // the hour, 6 for the minute and 5 for half the seconds. The first valid day therefore has
    // just month 1 at bit 21 and day 1 at bit 16.
    EXPECT_EQ(platform::PackFileTime({1980, 1, 1, 0, 0, 0}), (1u << 21) | (1u << 16));
    // 19 << 25, 12 << 21, 25 << 16, 10 << 11 and 30 << 5 add up to this number.
    EXPECT_EQ(platform::PackFileTime({1999, 12, 25, 10, 30, 0}), 664359872u);
    // The largest time that fits: the year field is full at 127, and 58 seconds are stored as 29.
    EXPECT_EQ(platform::PackFileTime({2107, 12, 31, 23, 59, 58}), 0xFF9FBF7Du);
    // Two-second resolution: an odd second is stored as the even one before it.
    EXPECT_EQ(platform::PackFileTime({2001, 3, 4, 8, 15, 59}),
              platform::PackFileTime({2001, 3, 4, 8, 15, 58}));
}

TEST(PackedFileTimeTest, OutOfRangeGivesZero) {
    // Zero can stand for failure because no valid time packs to it; month and day start at 1. The
    // rows step just outside the years 1980 to 2107 and outside the range of each field, with days
    // checked against the month's real length.
    const CalendarTime bad[] = {
        {1979, 12, 31, 23, 59, 59}, {2108, 1, 1, 0, 0, 0},  {2001, 0, 1, 0, 0, 0},
        {2001, 13, 1, 0, 0, 0},     {2001, 2, 29, 0, 0, 0}, {2001, 4, 31, 0, 0, 0},
        {2001, 1, 0, 0, 0, 0},      {2001, 1, 1, 24, 0, 0}, {2001, 1, 1, 0, 60, 0},
        {2001, 1, 1, 0, 0, 60},     {2001, 1, 1, -1, 0, 0},
    };
    for (const CalendarTime& t : bad)
        EXPECT_EQ(platform::PackFileTime(t), 0u) << t.year << "-" << t.month << "-" << t.day << " "
                                                 << t.hour << ":" << t.minute << ":" << t.second;
    // 2000 is divisible by 100 but also by 400, so it is a leap year; a rule that stopped at 100
    // would refuse this day.
    EXPECT_NE(platform::PackFileTime({2000, 2, 29, 0, 0, 0}), 0u);  // a leap day
}

TEST(PackedFileTimeTest, UnpackReversesPackAndRejectsInvalidFields) {
    // The seconds are all even, since an odd one would come back one lower and fail the
    // comparison.
    const CalendarTime samples[] = {{1980, 1, 1, 0, 0, 0},
                                    {1999, 12, 25, 10, 30, 0},
                                    {2044, 6, 15, 12, 0, 2},
                                    {2107, 12, 31, 23, 59, 58},
                                    {2024, 2, 29, 7, 5, 30}};
    for (const CalendarTime& t : samples) {
        auto back = platform::UnpackFileTime(platform::PackFileTime(t));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->year, t.year);
        EXPECT_EQ(back->month, t.month);
        EXPECT_EQ(back->day, t.day);
        EXPECT_EQ(back->hour, t.hour);
        EXPECT_EQ(back->minute, t.minute);
        EXPECT_EQ(back->second, t.second);
    }
    EXPECT_FALSE(platform::UnpackFileTime(0).has_value());                         // month 0, day 0
    EXPECT_FALSE(platform::UnpackFileTime((2u << 21) | (30u << 16)).has_value());  // 30 February
    // Hour 24 fits in the five bits, which hold up to 31, so the reader must check the value and
    // can't rely on the field's width.
    EXPECT_FALSE(platform::UnpackFileTime((1u << 21) | (1u << 16) | (24u << 11)).has_value());
    EXPECT_FALSE(platform::UnpackFileTime((1u << 21) | (1u << 16) | 30u).has_value());  // 60 s
}

// Sets TZ for one test and restores it afterwards.
class TimeZone {
  public:
    // The old value is copied into a string before setenv, which may invalidate the pointer getenv
    // returned. tzset makes the C library take up the new zone.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old, hadOld_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        // An unset TZ and an empty one mean different things to the C library, so a variable that
        // did not exist is removed again and not set to "".
        if (hadOld_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string saved_;
    bool hadOld_ = false;
};

TEST(PackedFileTimeTest, LocalTimeConversions) {
    TimeZone utc("UTC");
    EXPECT_EQ(platform::SecondsOfLocalTime({1999, 12, 25, 10, 30, 0}), 946117800);
    const CalendarTime t = platform::LocalCalendarTime(946117800);
    EXPECT_EQ(platform::PackFileTime(t), 664359872u);
    // The second zone is set while the first object still lives. Locals are destroyed in reverse
    // order, so this one puts "UTC" back and then the first restores what the test began with.
    TimeZone plusOne("CET-1");  // one hour east, no summer time
    // The POSIX sign is reversed: CET-1 is one hour ahead of UTC. Local 10:30 is then 09:30 UTC,
    // hence 3600 seconds less.
    EXPECT_EQ(platform::SecondsOfLocalTime({1999, 12, 25, 10, 30, 0}), 946117800 - 3600);
}

// --- Dates and times in the locale's form ---

using platform::LocaleDateFormat;

// Leaves the time separator at its default, since the date tests don't use it.
LocaleDateFormat Format(LocaleDateFormat::Order order, char separator) {
    LocaleDateFormat format;
    format.order = order;
    format.dateSeparator = separator;
    return format;
}

TEST(LocaleDateTest, ReadsTheLocaleOrder) {
    const auto mdy = Format(LocaleDateFormat::Order::MonthDayYear, '/');
    const auto dmy = Format(LocaleDateFormat::Order::DayMonthYear, '.');
    const auto ymd = Format(LocaleDateFormat::Order::YearMonthDay, '-');
    // The rows pin the rule for two-digit years, where 49 gives 2049 and 50 gives 1950, and for a
    // date without a year, where the remaining two numbers keep the format's order: "12-25" in
    // year-month-day is 25 December.
    struct Case {
        const char* text;
        const LocaleDateFormat* format;
        int year, month, day;
    } cases[] = {
        {"12/25/1999", &mdy, 1999, 12, 25}, {" 1/2/2003 ", &mdy, 2003, 1, 2},
        {"25.12.1999", &dmy, 1999, 12, 25}, {"1999-12-25", &ymd, 1999, 12, 25},
        {"2/29/2004", &mdy, 2004, 2, 29},   {"12/25/99", &mdy, 1999, 12, 25},
        {"12/25/49", &mdy, 2049, 12, 25},   {"12/25/50", &mdy, 1950, 12, 25},
        {"12/25", &mdy, 2030, 12, 25},      {"25.12", &dmy, 2030, 12, 25},
        {"12-25", &ymd, 2030, 12, 25},
    };
    for (const Case& c : cases) {
        // 2030 is the year given to a date that has none. It is passed in, so the result does not
        // depend on the day the test runs.
        auto date = platform::ParseLocaleDate(c.text, *c.format, 2030);
        ASSERT_TRUE(date.has_value()) << c.text;
        EXPECT_EQ(date->year, c.year) << c.text;
        EXPECT_EQ(date->month, c.month) << c.text;
        EXPECT_EQ(date->day, c.day) << c.text;
    }
}

TEST(LocaleDateTest, RejectsWhatIsNoDate) {
    const auto mdy = Format(LocaleDateFormat::Order::MonthDayYear, '/');
    // Besides impossible days, this covers an empty part, too many or too few numbers, text behind
    // the year, and a separator that is not the format's own.
    for (const char* text : {"", "13/1/2003", "2/29/2003", "4/31/2003", "0/1/2003", "1/0/2003",
                             "1/2/3/4", "a/b/c", "1//2003", "12.25.1999", "1/2/20033x", "1"})
        EXPECT_FALSE(platform::ParseLocaleDate(text, mdy, 2030).has_value()) << text;
}

TEST(LocaleDateTest, ReadsTimesWithAndWithoutMeridiem) {
    LocaleDateFormat format;
    // The twelve-hour clock has two special cases: 12:00 AM is hour 0 and 12:30 pm stays hour 12,
    // while other pm hours gain 12, so 7:05 pm is 19:05.
    struct Case {
        const char* text;
        int hour, minute, second;
    } cases[] = {
        {"10:30", 10, 30, 0}, {"10:30:15", 10, 30, 15}, {" 7:05 pm", 19, 5, 0},
        {"7:05PM", 19, 5, 0}, {"12:00 AM", 0, 0, 0},    {"12:30 pm", 12, 30, 0},
        {"0:00", 0, 0, 0},    {"23:59:59", 23, 59, 59},
    };
    for (const Case& c : cases) {
        auto time = platform::ParseLocaleTime(c.text, format);
        ASSERT_TRUE(time.has_value()) << c.text;
        EXPECT_EQ(time->hour, c.hour) << c.text;
        EXPECT_EQ(time->minute, c.minute) << c.text;
        EXPECT_EQ(time->second, c.second) << c.text;
    }
    // With am or pm the hour must be 1 to 12, so "13:00 PM" and "0:30 am" fail although 13:00 and
    // 0:30 are valid alone. The minutes can't be left out.
    for (const char* text : {"", "10", "24:00", "10:60", "10:00:60", "13:00 PM", "0:30 am",
                             "10:30:00:00", "ten:30", "10:30 xm"})
        EXPECT_FALSE(platform::ParseLocaleTime(text, format).has_value()) << text;
    format.timeSeparator = '.';
    auto dotted = platform::ParseLocaleTime("10.30", format);
    ASSERT_TRUE(dotted.has_value());
    EXPECT_EQ(dotted->minute, 30);
}

TEST(LocaleDateTest, TheCLocaleWritesMonthDayYear) {
    const char* old = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer; old itself is used afterwards only
    // to tell whether the variable was set.
    const std::string saved = old ? old : "";
    // LC_ALL overrides LC_TIME and LANG, so this one variable settles the locale whatever the
    // machine uses.
    setenv("LC_ALL", "C", 1);
    const LocaleDateFormat format = platform::CurrentDateFormat();
    // These are EXPECT and not ASSERT so that a failure still reaches the lines that restore
    // LC_ALL.
    EXPECT_EQ(format.order, LocaleDateFormat::Order::MonthDayYear);
    EXPECT_EQ(format.dateSeparator, '/');
    EXPECT_EQ(format.timeSeparator, ':');
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// --- File operations ---

class FileOperationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array. Each test gets a folder of its own, and
        // the slash added below lets tests write dir + name.
        char templ[] = "/tmp/gvfs-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        dir += "/";
    }
    void TearDown() override {
        // Write permission comes back first, because rm can't empty a folder that its owner may
        // not write to.
        std::string command = "chmod -R u+w '" + dir + "' && rm -rf '" + dir + "'";
        [[maybe_unused]] int ignored = std::system(command.c_str());
    }
    void Write(const std::string& name, const std::string& bytes) {
        // The unnamed stream closes at the end of the statement, so the bytes are on file when the
        // next line runs. An existing file is emptied and rewritten and keeps its mode.
        std::ofstream(dir + name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) {
        // A missing file gives "" just like an empty one, so tests compare with text that isn't
        // empty.
        std::ifstream in(dir + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Counts names that begin with a dot as well, so a hidden temporary file left behind would
    // show.
    int EntriesInDir() {
        int count = 0;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++count;
        closedir(d);
        return count;
    }
    std::string dir;
};

TEST_F(FileOperationsTest, ReadTextFileBytesRefusesBinaryFoldersPipesAndHugeFiles) {
    Write("text.txt", "one\ntwo\n");
    Write("binary.bin", std::string("ab\0cd", 5));
    EXPECT_EQ(platform::ReadTextFileBytes(dir + "text.txt", 100), "one\ntwo\n");
    // The file has 8 bytes. One over the limit means no result at all, not the first 7 bytes.
    EXPECT_FALSE(platform::ReadTextFileBytes(dir + "text.txt", 7).has_value());
    EXPECT_FALSE(platform::ReadTextFileBytes(dir + "binary.bin", 100).has_value());
    EXPECT_FALSE(platform::ReadTextFileBytes(dir, 100).has_value());
    EXPECT_FALSE(platform::ReadTextFileBytes(dir + "missing", 100).has_value());
    // A C call would see this name only up to the zero byte, as "a", and could open a different
    // file from the one asked for.
    EXPECT_FALSE(platform::ReadTextFileBytes(std::string("a\0b", 3), 100).has_value());
    // A named pipe without a writer must fail at once, not wait for one.
    ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(platform::ReadTextFileBytes(dir + "pipe", 100).has_value());
    // /proc files report size 0 and still have text.
    auto status = platform::ReadTextFileBytes("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->find("Name:"), std::string::npos);
}

TEST_F(FileOperationsTest, AtomicWriterLeavesTheOldFileUntilCommit) {
    Write("target.txt", "old");
    {
        platform::AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(dir + "target.txt"));
        ASSERT_TRUE(writer.Write("new content"));
        EXPECT_EQ(Read("target.txt"), "old");
    }  // destroyed without Commit
    EXPECT_EQ(Read("target.txt"), "old");
    EXPECT_EQ(EntriesInDir(), 1);  // no temporary file left behind

    // 0640 differs from the 0644 that a newly created file gets under the usual umask of 022, so
    // finding it after Commit shows that the old file's mode was carried over.
    chmod((dir + "target.txt").c_str(), 0640);
    platform::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(dir + "target.txt"));
    ASSERT_TRUE(writer.Write("new"));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(Read("target.txt"), "new");
    struct stat st;
    ASSERT_EQ(stat((dir + "target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesInDir(), 1);
}

TEST_F(FileOperationsTest, AtomicWriterRewritesTheTargetOfALink) {
    Write("real.txt", "old");
    // The link's target is relative, so it has to be resolved from the link's folder and not from
    // the working directory.
    ASSERT_EQ(symlink("real.txt", (dir + "link.txt").c_str()), 0);
    platform::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(dir + "link.txt"));
    ASSERT_TRUE(writer.Write("new"));
    ASSERT_TRUE(writer.Commit());
    struct stat st;
    // lstat looks at the link itself. Had the new file simply been renamed over the name given,
    // the link would now be a plain file and real.txt would still hold "old".
    ASSERT_EQ(lstat((dir + "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read("real.txt"), "new");
}

TEST_F(FileOperationsTest, CopyNeverDestroysItsSource) {
    Write("a.txt", "precious");
    // A hard link is the same file under a second name, which comparing paths can't detect.
    // Opening it for writing would empty the source before a byte was copied. Replacing is allowed
    // in both calls below, so the refusal comes from the files being one and the same.
    ASSERT_EQ(link((dir + "a.txt").c_str(), (dir + "same.txt").c_str()), 0);
    EXPECT_FALSE(platform::CopyFile(dir + "a.txt", dir + "a.txt", true));
    EXPECT_FALSE(platform::CopyFile(dir + "a.txt", dir + "same.txt", true));
    EXPECT_EQ(Read("a.txt"), "precious");
    // Replace off: never over an existing file.
    Write("b.txt", "other");
    EXPECT_FALSE(platform::CopyFile(dir + "a.txt", dir + "b.txt", false));
    EXPECT_EQ(Read("b.txt"), "other");
    EXPECT_TRUE(platform::CopyFile(dir + "a.txt", dir + "b.txt", true));
    EXPECT_EQ(Read("b.txt"), "precious");
}

// A copy's mode, owner and group, as FILE COPY leaves them: a new copy has the source's
// permission bits less the umask and never a set-id bit; a replaced file keeps its own.
// The rows with another user's files run as root with the user nobody.
TEST_F(FileOperationsTest, CopiesCarryNoSetIdBitsAndKeepTheReplacedFilesOwnerAndMode) {
    const passwd* nobody = getpwnam("nobody");
    // Changing an owner needs root, and the rows also need the account to exist, since getpwnam
    // gives null for an unknown user.
    const bool root = geteuid() == 0 && nobody != nullptr;
    // source and target are the modes set before the copy, and expected is the copy's full mode.
    // The two OfNobody flags hand the source or the existing target to the other user.
    struct Case {
        const char* what;
        mode_t source;
        bool sourceOfNobody;
        int target;  // the existing target's mode; -1: none
        bool targetOfNobody;
        mode_t expected;
    };
    const Case cases[] = {
        {"a set-user-id program", 04755, false, -1, false, 0755},
        {"a set-group-id program", 02755, false, -1, false, 0755},
        {"a file everybody may write", 0666, false, -1, false, 0644},
        {"a private file", 0600, false, -1, false, 0600},
        {"a set-user-id program over a plain file", 04755, false, 0644, false, 0644},
        {"a file over a group-readable file", 0666, false, 0640, false, 0640},
        {"nobody's set-user-id program, copied by root", 04755, true, -1, false, 0755},
        {"nobody's set-group-id program over root's file", 02755, true, 0600, false, 0600},
        {"over nobody's file, by root", 0644, false, 0640, true, 0640},
    };
    // A fixed mask makes the expected modes the same for whoever runs the test: 0666 less 022 is
    // 0644. The mask belongs to the whole process, so the old one is put back at the end.
    const mode_t oldMask = umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.sourceOfNobody || c.targetOfNobody) && !root) {
            std::printf("skipped \"%s\": needs root and the user nobody\n", c.what);
            continue;
        }
        const std::string from = dir + "source", to = dir + "copy";
        // Removes the previous row's files, so that a row without a target really creates one and
        // no owner or mode carries over. In the first row there is nothing to remove, and the
        // failure doesn't matter.
        unlink(to.c_str());
        unlink(from.c_str());
        Write("source", "bytes");
        // The owner is changed before the mode because Linux clears set-id bits when an executable
        // file changes hands; in the other order the source would lose the very bits under test.
        if (c.sourceOfNobody) {
            ASSERT_EQ(chown(from.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        ASSERT_EQ(chmod(from.c_str(), c.source), 0);
        // A new copy belongs to whoever runs the test, even when the source is another user's;
        // only an existing target keeps a different owner.
        uid_t owner = geteuid();
        gid_t group = getegid();
        if (c.target >= 0) {
            Write("copy", "old");
            if (c.targetOfNobody) {
                ASSERT_EQ(chown(to.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                owner = nobody->pw_uid;
                group = nobody->pw_gid;
            }
            ASSERT_EQ(chmod(to.c_str(), mode_t(c.target)), 0);
        }
        ASSERT_TRUE(platform::CopyFile(from, to, true));
        struct stat st;
        ASSERT_EQ(stat(to.c_str(), &st), 0);
        // 07777 and not 0777, so that a set-id bit left on the copy makes the comparison fail.
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(Read("copy"), "bytes");
    }
    umask(oldMask);
}

// A rename to another file system copies: the permission bits stay (as a rename keeps
// them), the set-id bits do not.
TEST_F(FileOperationsTest, MovesToAnotherFileSystemDropSetIdBits) {
    char templ[] = "/dev/shm/gvmove-XXXXXX";
    struct stat here, there;
    // The order matters: mkdtemp fills in the name that stat then looks up. Equal device numbers
    // mean one file system, where a plain rename would do and the copying would go untested.
    if (mkdtemp(templ) == nullptr || stat(dir.c_str(), &here) != 0 || stat(templ, &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string other = std::string(templ) + "/";
    for (const mode_t mode : {mode_t(04755), mode_t(02750), mode_t(0640)}) {
        Write("moved", "bytes");
        ASSERT_EQ(chmod((dir + "moved").c_str(), mode), 0);
        ASSERT_TRUE(platform::MoveFile(dir + "moved", other + "moved"));
        struct stat st;
        ASSERT_EQ(stat((other + "moved").c_str(), &st), 0);
        // The umask takes no part here; only the set-id bits go, so 02750 arrives as 0750.
        EXPECT_EQ(st.st_mode & 07777, mode & 0777) << std::oct << mode;
        EXPECT_EQ(access((dir + "moved").c_str(), F_OK), -1);
        // The next round moves to the same name, and a move never replaces a file. The folder must
        // also be empty for rmdir at the end.
        unlink((other + "moved").c_str());
    }
    rmdir(templ);
}

TEST_F(FileOperationsTest, MoveNeverReplacesAndDeleteSparesFoldersAndReadOnlyFiles) {
    Write("a.txt", "a");
    Write("b.txt", "b");
    EXPECT_FALSE(platform::MoveFile(dir + "a.txt", dir + "b.txt"));
    EXPECT_EQ(Read("a.txt"), "a");
    EXPECT_EQ(Read("b.txt"), "b");
    EXPECT_TRUE(platform::MoveFile(dir + "a.txt", dir + "c.txt"));
    EXPECT_EQ(Read("c.txt"), "a");

    ASSERT_TRUE(platform::MakeFolder(dir + "sub"));
    // A folder that already exists counts as a failure, so the caller can tell that it did not
    // create it.
    EXPECT_FALSE(platform::MakeFolder(dir + "sub"));
    EXPECT_FALSE(platform::DeleteFile(dir + "sub"));
    // Archive is passed along with read-only because a plain file always carries it here, and
    // asking for it to be off is refused.
    ASSERT_TRUE(platform::SetFileAttributes(
        dir + "c.txt", platform::kAttributeReadOnly | platform::kAttributeArchive));
    // Linux would allow this: removing a file depends on the folder's permissions and not on the
    // file's own. DeleteFile therefore has to check for read-only itself.
    EXPECT_FALSE(platform::DeleteFile(dir + "c.txt"));
    ASSERT_TRUE(platform::SetFileAttributes(dir + "c.txt", platform::kAttributeArchive));
    EXPECT_TRUE(platform::DeleteFile(dir + "c.txt"));
}

TEST_F(FileOperationsTest, AttributesFollowTheLinuxMapping) {
    Write("plain", "x");
    Write(".dot", "x");
    ASSERT_TRUE(platform::MakeFolder(dir + "folder"));
    // A plain file has the archive attribute, a leading dot in the name adds hidden, and a folder
    // has the folder attribute alone, also when the path ends in a slash.
    EXPECT_EQ(platform::FileAttributes(dir + "plain"), platform::kAttributeArchive);
    EXPECT_EQ(platform::FileAttributes(dir + ".dot"),
              platform::kAttributeArchive | platform::kAttributeHidden);
    EXPECT_EQ(platform::FileAttributes(dir + "folder/"), platform::kAttributeFolder);
    EXPECT_FALSE(platform::FileAttributes(dir + "missing").has_value());

    // Read-only on clears every write bit; off gives the owner's back.
    chmod((dir + "plain").c_str(), 0666);
    ASSERT_TRUE(platform::SetFileAttributes(
        dir + "plain", platform::kAttributeArchive | platform::kAttributeReadOnly));
    struct stat st;
    stat((dir + "plain").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // Turning read-only off adds only the owner's write bit, 0444 to 0644. The group and other
    // write bits of the original 0666 are not remembered.
    ASSERT_TRUE(platform::SetFileAttributes(dir + "plain", platform::kAttributeArchive));
    stat((dir + "plain").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // What Linux cannot represent fails and changes nothing.
    EXPECT_FALSE(platform::SetFileAttributes(dir + "plain", platform::kAttributeArchive |
                                                                platform::kAttributeHidden |
                                                                platform::kAttributeReadOnly));
    stat((dir + "plain").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(platform::SetFileAttributes(dir + "plain", 0));  // archive off
    EXPECT_FALSE(platform::SetFileAttributes(dir + "folder", platform::kAttributeArchive));
    // Asking for the attributes a folder already has succeeds, so a caller can write back what it
    // read.
    EXPECT_TRUE(platform::SetFileAttributes(dir + "folder", platform::kAttributeFolder));
}

TEST_F(FileOperationsTest, ListingsSkipDotEntriesAndReportLinksByTheirTarget) {
    Write("a.txt", "12345");
    ASSERT_TRUE(platform::MakeFolder(dir + "sub"));
    ASSERT_EQ(symlink("sub", (dir + "to-sub").c_str()), 0);
    // Points at nothing, so its target can't be examined; the entry must still be listed and not
    // counted as a folder.
    ASSERT_EQ(symlink("nowhere", (dir + "dangling").c_str()), 0);
    std::vector<platform::FileInfo> entries;
    ASSERT_TRUE(platform::ListMatches(dir, "*", true, entries));
    ASSERT_EQ(entries.size(), 4u);
    // A folder is listed in no fixed order, so entries are recognised by name and not by position.
    for (const auto& e : entries) {
        if (e.name == "a.txt") {
            EXPECT_EQ(e.size, 5u);
            EXPECT_EQ(e.attributes, platform::kAttributeArchive);
        } else if (e.name == "sub") {
            EXPECT_TRUE(e.realFolder);
            EXPECT_EQ(e.size, 0u);
        } else if (e.name == "to-sub") {
            EXPECT_EQ(e.attributes, platform::kAttributeFolder);
            // The attributes describe the link's target, so only realFolder tells a real folder
            // from a link to one.
            EXPECT_FALSE(e.realFolder);
        } else {
            EXPECT_EQ(e.name, "dangling");
            EXPECT_EQ(e.attributes & platform::kAttributeFolder, 0u);
        }
    }
    entries.clear();
    // Finding nothing is still success; the result is an empty list. Case counts here because the
    // name is taken literally, while the wildcard below ignores it and "A.TX?" finds a.txt.
    ASSERT_TRUE(platform::ListMatches(dir, "A.TXT", false, entries));
    EXPECT_TRUE(entries.empty());  // a name without wildcards is exact
    ASSERT_TRUE(platform::ListMatches(dir, "A.TX?", false, entries));
    EXPECT_EQ(entries.size(), 1u);
    entries.clear();
    // ".." exists in every folder, so looking it up by its exact name would succeed; it must be
    // left out on this path too.
    ASSERT_TRUE(platform::ListMatches(dir, "..", true, entries));
    EXPECT_TRUE(entries.empty());
    // A folder that can't be read gives false, which keeps it apart from a folder without matches.
    EXPECT_FALSE(platform::ListMatches(dir + "missing", "*", true, entries));
}

}  // namespace
