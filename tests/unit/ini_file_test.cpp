// SPDX-License-Identifier: MIT
// Tests of platform/ini_file: the profile reading rules, rewriting against golden files,
// atomic replacement and failures that must leave the old file whole.
#include "platform/ini_file.h"
#include "platform/ini_write_lock.h"
#include "tests/unit/child_process.h"
#include "tests/unit/test_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using platform::DeleteIniKey;
using platform::DeleteIniSection;
using platform::IniDocument;
using platform::ReadIniValue;
using platform::WriteIniValue;

namespace {

// Goes from this source file up to the folder above its own and down to fixtures/ini, so the tests
// need the source tree at run time. If the compiler was given a relative path, they also depend on
// the working directory.
fs::path FixtureFolder() {
    return fs::path(__FILE__).parent_path().parent_path() / "fixtures/ini";
}

// A fresh folder that is the configuration home for the test's lifetime.
class TempHome {
  public:
    const fs::path& Folder() const { return folder_.Path(); }

  private:
    // Must stay declared before config_, whose initializer reads its path. Destruction runs the
    // other way round, so the environment is put back before the folder object goes.
    TemporaryFolder folder_{"ini_test"};
    // The config subfolder is just named here, not created. A test that writes under a bare name
    // therefore also checks that the writer makes the folders it needs.
    ScopedEnvironment config_{"XDG_CONFIG_HOME", (folder_.Path() / "config").string()};
};

}  // namespace

// ---- Reading rules --------------------------------------------------------------------

TEST(IniDocumentTest, ReadsValuesByTheProfileRules) {
    // Blanks around section names, keys and values do not count, and the value starts behind the
    // first equals sign. One pair of equal quotes is then removed, which is how "  padded  " keeps
    // its inner blanks, while a lone or mismatched quote stays part of the value.
    IniDocument doc = IniDocument::Parse(
        "orphan=before any section\n"
        "[Colours]\n"
        "  Back =  Blue  \n"
        "Back=second key of the same name\n"
        ";Fore=commented out\n"
        "Quoted=\"  padded  \"\n"
        "Single='x'\n"
        "Mixed=\"x'\n"
        "Lone=\"\n"
        "EmptyQuotes=\"\"\n"
        "Equation=a=b\n"
        "Empty=\n"
        "no equals sign here\n"
        "[ Spaced Name ]\n"
        "k=spaced\n"
        "[colours]\n"
        "Fore=from the second section of the name\n"
        "[Program\\SETUP\\Default]\n"
        "Key=1\n");
    struct Case {
        const char* section;
        const char* key;
        // nullopt means that the key was not found. That must stay distinct from a key with an
        // empty value, as in the rows Empty and EmptyQuotes.
        std::optional<std::string> value;
    } const cases[] = {
        {"Colours", "Back", "Blue"},
        {"COLOURS", "back", "Blue"},  // ASCII case is ignored, the first key wins
        {" Colours ", " Back ", "Blue"},
        {"Colours", "Quoted", "  padded  "},
        {"Colours", "Single", "x"},
        {"Colours", "Mixed", "\"x'"},
        {"Colours", "Lone", "\""},
        {"Colours", "EmptyQuotes", ""},
        {"Colours", "Equation", "a=b"},
        {"Colours", "Empty", ""},
        {"Colours", "Fore", std::nullopt},  // only the first [Colours] counts
        {"Colours", ";Fore", std::nullopt},
        {"Colours", "no equals sign here", std::nullopt},
        {"Colours", "Missing", std::nullopt},
        {"", "orphan", std::nullopt},
        {"Spaced Name", "k", "spaced"},
        {"program\\setup\\DEFAULT", "KEY", "1"},
        {"Nowhere", "Key", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.Value(c.section, c.key), c.value) << c.section << " / " << c.key;
}

// Values come out as UTF-8 whatever the file holds. The bytes F6 DF are not valid UTF-8, so that
// text is taken as Windows-1252, where they are ö and ß and 80 is the euro sign.
TEST(IniDocumentTest, DecodesEveryLineEndingAndCodePage) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string value;
    } const cases[] = {
        {"LF", "[S]\nk=v\n", "v"},
        {"CR LF", "[S]\r\nk=v\r\n", "v"},
        {"CR", "[S]\rk=v\r", "v"},
        {"no final break", "[S]\nk=v", "v"},
        {"byte order mark", "\xEF\xBB\xBF[S]\nk=v\n", "v"},
        {"UTF-8",
         "[S]\nk=Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC\n",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"Windows-1252",
         "[S]\nk=Gr\xF6\xDF"
         "e \x80\n",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC"},
    };
    // A line ending that is split wrongly would show up in the value: cutting CR LF at the LF
    // alone would give "v\r".
    for (const Case& c : cases)
        EXPECT_EQ(IniDocument::Parse(c.bytes).Value("S", "k"), c.value) << c.name;
}

TEST(IniDocumentTest, UntouchedDocumentsSerializeToTheirOwnBytes) {
    // To return these bytes, a document has to remember each line's own ending, a missing final
    // break, the byte order mark and the blanks around a value. The bytes 81, 8D, 8F, 90 and 9D
    // have no character in Windows-1252 and still must survive the decoding.
    const std::string inputs[] = {"",
                                  "\n",
                                  "[A]\r\nx=1\n\ry=2",
                                  "\xEF\xBB\xBF; only a comment",
                                  "odd \x81\x8D\x8F\x90\x9D bytes\n",
                                  "[A]\nx = 1  \n\n\n"};
    for (const std::string& bytes : inputs)
        EXPECT_EQ(IniDocument::Parse(bytes).Serialize(), bytes);
}

// Each refused text would change its meaning on the next reading. The key "a=b" would come back as
// the key a with the value "b=x", ";k" would be a comment, "[k" begins like a section header, and
// a line break would start a new line of the file.
TEST(IniDocumentTest, RefusesWritesThatWouldNotReadBack) {
    const std::string original = "[S]\nk=v\n";
    struct Case {
        std::string section, key, value;
    } const refused[] = {
        {"S", "", "x"},         {"S", "  ", "x"},
        {"S", "a=b", "x"},      {"S", "[k", "x"},
        {"S", ";k", "x"},       {"S", "k", "two\nlines"},
        {"S", "k", "cr\rhere"}, {"S\n[T]", "k", "x"},
        {"S", "a\nb", "x"},     {"S", "k", std::string("nul\0byte", 8)},
    };
    for (const Case& c : refused) {
        // A fresh document for each row, so a write that is wrongly accepted cannot disturb the
        // rows after it.
        IniDocument doc = IniDocument::Parse(original);
        EXPECT_FALSE(doc.SetValue(c.section, c.key, c.value)) << c.key << "=" << c.value;
        EXPECT_EQ(doc.Serialize(), original);
    }
}

// An empty document has no line ending to copy, so LF is used. The second write must find the
// section made by the first and not add another, and an empty value is still written as "Fore=".
TEST(IniDocumentTest, WritesIntoAnEmptyDocumentWithLf) {
    IniDocument doc = IniDocument::Parse("");
    ASSERT_TRUE(doc.SetValue("Program\\SETUP\\Colours", "Back", "Blue"));
    ASSERT_TRUE(doc.SetValue("Program\\SETUP\\Colours", "Fore", ""));
    EXPECT_EQ(doc.Serialize(), "[Program\\SETUP\\Colours]\nBack=Blue\nFore=\n");
}

// The section has no entry yet, so the key goes directly below the header, ahead of the comment
// and the blank line. The header [A] is found under the name "a" and keeps its own spelling.
TEST(IniDocumentTest, KeyGoesBehindTheLastEntryOfItsSection) {
    IniDocument doc = IniDocument::Parse("[A]\n; only a comment\n\n[B]\nb=1\n");
    ASSERT_TRUE(doc.SetValue("a", "new", "1"));
    EXPECT_EQ(doc.Serialize(), "[A]\nnew=1\n; only a comment\n\n[B]\nb=1\n");
}

// A document kept across writes (as the file layer keeps the last version of each file)
// must go on exactly as the bytes it wrote would when read again: same bytes after every
// further change, same values.
TEST(IniDocumentTest, KeptDocumentBehavesAsItsBytesReadBack) {
    const std::string inputs[] = {
        "",
        "[A]\nx=1\n",
        "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2",
        "orphan=1\n[A]\n\n[a]\nx=dup section\n[B]\nk=1\nk=2\n",
        "[A]\rx=1\r",
        "a=1\nx=1\r",                 // a CR line end before the LF of a new blank line
        "[A]\rx=1\r\n\n[B]\ry=1\r",   // a new line's CR before the LF of a blank line
        "\xEF\xBB\xBF[A]\nx=1\n",     // byte order mark
        "[A]\n[B]\n  K = v  \n;c\n",  // empty section, spaced key, comment at the end
    };
    struct Step {
        const char* section;
        const char* key;
        const char* value;  // nullptr: remove the key; key nullptr too: remove the section
    } const steps[] = {
        {"A", "x", "changed"},      {"a", "new", "1"},   {"C", "k", "v"},
        {"B", "K", "longer value"}, {"A", "x", nullptr}, {"b", "k", "3"},
        {"C", nullptr, nullptr},    {"D", "z", ""},      {"A", "y", "2"},
        {"B", nullptr, nullptr},    {"A", "x", "back"},  {"D", nullptr, nullptr},
        {"A", nullptr, nullptr},  // the last section goes
    };
    for (const std::string& input : inputs) {
        IniDocument kept = IniDocument::Parse(input);
        std::string bytes = input;
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "input " << testing::PrintToString(input)
                                            << ", step " << (step.section ? step.section : "")
                                            << "/" << (step.key ? step.key : ""));
            IniDocument reread = IniDocument::Parse(bytes);
            for (IniDocument* doc : {&kept, &reread}) {
                if (step.value != nullptr)
                    doc->SetValue(step.section, step.key, step.value);
                else if (step.key != nullptr)
                    doc->RemoveKey(step.section, step.key);
                else
                    doc->RemoveSection(step.section);
            }
            ASSERT_EQ(kept.Serialize(), reread.Serialize());
            bytes = reread.Serialize();
            for (const char* section : {"A", "B", "C", "D"})
                for (const char* key : {"x", "new", "k", "K", "z", "y"})
                    ASSERT_EQ(kept.Value(section, key), reread.Value(section, key))
                        << section << "/" << key;
        }
    }
}

// ---- Golden files -----------------------------------------------------------------------

TEST(IniFileTest, RewritesMatchTheGoldenFiles) {
    using Change = std::function<bool(const std::string& file)>;
    struct Case {
        const char* name;
        Change change;
    } const cases[] = {
        {"replace_value",
         [](const std::string& f) {
             return WriteIniValue(f, "program\\setup\\COLOURS", "BACK", "Blue") &&
                    WriteIniValue(f, "General", "COLOUR", "green");
         }},
        {"append_key",
         [](const std::string& f) {
             return WriteIniValue(f, "Fonts", "Style", "bold") &&
                    WriteIniValue(f, "colours", "Fore", "Black");
         }},
        {"append_section",
         [](const std::string& f) {
             return WriteIniValue(f, "Program\\SETUP\\Default", "Key", "");
         }},
        {"crlf",
         [](const std::string& f) {
             return WriteIniValue(f, "A", "z", "3") && WriteIniValue(f, "C", "w", "4");
         }},
        {"cr",
         [](const std::string& f) {
             return WriteIniValue(f, "A", "x", "9") && WriteIniValue(f, "A", "y", "8");
         }},
        {"delete",
         [](const std::string& f) {
             return DeleteIniSection(f, "drop") && DeleteIniKey(f, "Keep2", "D");
         }},
        {"windows1252",
         [](const std::string& f) {
             return WriteIniValue(f, "Caf\xC3\xA9", "City", "K\xC3\xB6ln");
         }},
        {"windows1252_to_utf8",
         [](const std::string& f) {
             return WriteIniValue(f, "CAF\xC3\xA9", "City", "\xC5\x81\xC3\xB3\x64\xC5\xBA");
         }},
        {"bom", [](const std::string& f) { return WriteIniValue(f, "A", "y", "2"); }},
    };
    TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path input = FixtureFolder() / (std::string(c.name) + ".input.ini");
        fs::path expected = FixtureFolder() / (std::string(c.name) + ".expected.ini");
        ASSERT_TRUE(fs::exists(input) && fs::exists(expected));
        fs::path file = home.Folder() / (std::string(c.name) + ".ini");
        fs::copy_file(input, file);
        ASSERT_TRUE(c.change(file.string()));
        EXPECT_EQ(ReadBytes(file), ReadBytes(expected));
        // Nothing is left beside the file: no temporary file, no lock file.
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.Folder()))
            ++entries;
        EXPECT_EQ(entries, 1);
        fs::remove(file);
    }
}

TEST(IniFileTest, WrittenValuesReadBack) {
    TempHome home;
    std::string file = (home.Folder() / "rw.ini").string();
    // A missing file reads like a missing key and is not an error of its own.
    EXPECT_EQ(ReadIniValue(file, "S", "k"), std::nullopt);  // no file yet
    ASSERT_TRUE(WriteIniValue(file, "S", "k", "first"));
    // The value goes into the file as given, blanks and quotes included, and the reading rules
    // strip them again. A value with its own outer quotes therefore does not come back unchanged.
    // The section and key keep the spelling of the first write.
    ASSERT_TRUE(WriteIniValue(file, "s", "K", "  \"quoted value\"  "));
    EXPECT_EQ(ReadIniValue(file, "S", "k"), "quoted value");
    std::string longValue(5000, 'x');
    ASSERT_TRUE(WriteIniValue(file, "S", "long", longValue));
    EXPECT_EQ(ReadIniValue(file, "S", "long"), longValue);  // no 255-character limit
    EXPECT_EQ(ReadBytes(file), "[S]\nk=  \"quoted value\"  \nlong=" + longValue + "\n");
}

// The wanted state is already there in each case, so the calls report success. A missing file must
// not be created just to delete something from it.
TEST(IniFileTest, DeletingWhatIsNotThereSucceedsWithoutWriting) {
    TempHome home;
    fs::path file = home.Folder() / "d.ini";
    EXPECT_TRUE(DeleteIniKey(file.string(), "S", "k"));
    EXPECT_TRUE(DeleteIniSection(file.string(), "S"));
    EXPECT_FALSE(fs::exists(file));
    WriteBytes(file, "[S]\nk=1\n");
    auto before = fs::last_write_time(file);
    EXPECT_TRUE(DeleteIniKey(file.string(), "S", "other"));
    EXPECT_TRUE(DeleteIniSection(file.string(), "T"));
    // Equal bytes alone could also come from a needless rewrite; an unchanged modification time
    // speaks against one.
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_EQ(ReadBytes(file), "[S]\nk=1\n");
}

TEST(IniFileTest, BareNamesLiveInTheConfigurationFolder) {
    TempHome home;
    fs::path config = home.Folder() / "config" / "grovane";
    EXPECT_EQ(platform::ResolveIniPath("GV16.INI"), (config / "GV16.INI").string());
    // A name with a folder separator in it is not bare, so it stays relative to the working
    // directory, with the backslash turned into a slash.
    EXPECT_EQ(platform::ResolveIniPath("sub\\my.ini"), "sub/my.ini");
    EXPECT_EQ(platform::ResolveIniPath("/etc/x.ini"), "/etc/x.ini");

    // The configuration folders do not exist yet and are made by this write. Backslashes are
    // converted in file names, not in section names, as the bytes below show.
    ASSERT_TRUE(WriteIniValue("GV16.INI", "Program\\SETUP\\Colours", "Back", "Blue"));
    EXPECT_EQ(ReadBytes(config / "GV16.INI"), "[Program\\SETUP\\Colours]\nBack=Blue\n");
    EXPECT_EQ(ReadIniValue("gv16.ini", "Program\\SETUP\\Colours", "Back"), std::nullopt)
        << "file names are case-sensitive on Linux";
    EXPECT_EQ(ReadIniValue("GV16.INI", "program\\setup\\colours", "BACK"), "Blue");
    // The folder made by the write is open to its owner alone, mode 0700.
    EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, fs::perms::owner_all);

    // Backslashes in a path are folder separators.
    fs::create_directory(home.Folder() / "sub");
    std::string windowsStyle = (home.Folder() / "sub").string() + "\\w.ini";
    ASSERT_TRUE(WriteIniValue(windowsStyle, "S", "k", "v"));
    EXPECT_EQ(ReadBytes(home.Folder() / "sub" / "w.ini"), "[S]\nk=v\n");
}

// Replacing a file by renaming a new one over it would lose the old mode and turn a link into a
// plain file, so the rewrite has to take care of both.
TEST(IniFileTest, RewriteKeepsPermissionsAndFollowsSymbolicLinks) {
    TempHome home;
    fs::path file = home.Folder() / "perm.ini";
    WriteBytes(file, "[S]\nk=1\n");
    chmod(file.c_str(), 0640);
    ASSERT_TRUE(WriteIniValue(file.string(), "S", "k", "2"));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    fs::path link = home.Folder() / "link.ini";
    fs::create_symlink(file, link);
    ASSERT_TRUE(WriteIniValue(link.string(), "S", "k", "3"));
    EXPECT_TRUE(fs::is_symlink(link));
    // The value went through the link into perm.ini, while the link itself is still a link.
    EXPECT_EQ(ReadBytes(file), "[S]\nk=3\n");

    // A new file gets the usual mode: 0666 less the umask.
    mode_t oldMask = umask(027);
    fs::path fresh = home.Folder() / "fresh.ini";
    // The result is kept and tested after the mask is back. An ASSERT failing here would return at
    // once and leave the process with umask 027 for later tests.
    bool written = WriteIniValue(fresh.string(), "S", "k", "v");
    umask(oldMask);
    ASSERT_TRUE(written);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640. A temporary file's private 0600, carried over as it
    // is, would fail here.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(IniFileTest, FailuresAreReportedAndLoseNothing) {
    TempHome home;
    // A folder that does not exist, and a "folder" that is a file.
    fs::path plainFile = home.Folder() / "plain";
    WriteBytes(plainFile, "not a folder");
    EXPECT_FALSE(WriteIniValue((home.Folder() / "missing" / "x.ini").string(), "S", "k", "v"));
    EXPECT_FALSE(WriteIniValue((plainFile / "x.ini").string(), "S", "k", "v"));
    // For reading, a path that leads through a plain file counts as a missing file.
    EXPECT_EQ(ReadIniValue((plainFile / "x.ini").string(), "S", "k"), std::nullopt);
    // A folder in place of the file.
    fs::create_directory(home.Folder() / "dir.ini");
    EXPECT_FALSE(WriteIniValue((home.Folder() / "dir.ini").string(), "S", "k", "v"));
    EXPECT_EQ(ReadIniValue((home.Folder() / "dir.ini").string(), "S", "k"), std::nullopt);
    EXPECT_FALSE(WriteIniValue("", "S", "k", "v"));

    // A file we may read but whose folder we may not write, and a file we may not read.
    fs::path locked = home.Folder() / "locked";
    fs::create_directory(locked);
    fs::path readable = locked / "readable.ini";
    fs::path secret = home.Folder() / "secret.ini";
    const std::string original = "; keep me\n[S]\nk=old\n";
    WriteBytes(readable, original);
    // An unreadable file must not be mistaken for an absent one: a write would then replace it by
    // a document holding just the new key, and the comment and old value would be gone.
    WriteBytes(secret, original);
    // Lets another user pass through the home folder to the files below, in case the restricted
    // calls run under one.
    chmod(home.Folder().c_str(), 0755);
    chmod(readable.c_str(), 0644);
    // The folder can be entered and listed, but no name can be added, renamed or removed in it, so
    // a rewrite by way of a temporary file has to fail.
    chmod(locked.c_str(), 0555);
    chmod(secret.c_str(), 0000);
    // Permission bits do not stop root, so without giving up privileges the refusals would not
    // happen in a run as root. The five outcomes come back as one string and are compared outside.
    std::string result = RunUnprivileged([&] {
        std::string r;
        r += ReadIniValue(readable.string(), "S", "k").value_or("none") + " ";
        r += WriteIniValue(readable.string(), "S", "k", "new") ? "written " : "refused ";
        r += DeleteIniSection(readable.string(), "S") ? "deleted " : "refused ";
        r += ReadIniValue(secret.string(), "S", "k").value_or("none") + " ";
        r += WriteIniValue(secret.string(), "S", "k", "new") ? "written" : "refused";
        return r;
    });
    EXPECT_EQ(result, "old refused refused none refused");
    EXPECT_EQ(ReadBytes(readable), original);
    EXPECT_EQ(ReadBytes(secret), original);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(locked))
        ++entries;
    // Just readable.ini: the refused writes left neither a temporary file nor a lock file.
    EXPECT_EQ(entries, 1);
}

// Eight processes writing 200 keys each into one file at the same time: every rewrite
// holds the file's lock from reading to renaming, so all 1,600 keys are there.
TEST(IniFileTest, ConcurrentWritersLoseNoUpdates) {
    TempHome home;
    const fs::path file = home.Folder() / "shared.ini";
    constexpr int kWriters = 8;
    constexpr int kKeys = 200;
    // The pipe is used as a starting gate. Nothing is written to it; the children wait in read
    // until its last write end is closed.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = fork();
        if (child == 0) {
            // The child inherits a copy of the write end. If it stayed open, the child would wait
            // for itself and read would not reach the end of input.
            close(start[1]);
            char go;
            // End of input gives 0 and is the start signal; a negative result is a real error and
            // ends the child with its own exit code.
            if (read(start[0], &go, 1) < 0) _exit(3);  // all start together
            for (int k = 0; k < kKeys; ++k) {
                // Keys differ between the writers but the sections are shared. Writer 3 stores key
                // w3k7 with the value 3007 in "Section 1", among the other writers' keys, so an
                // update based on an outdated copy would wipe out theirs.
                const std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
                if (!WriteIniValue(file.string(), "Section " + std::to_string(k % 3), key,
                                   std::to_string(w * 1000 + k)))
                    _exit(1);
            }
            // Leaves the process on the spot. Going on would let the child fork writers of its own
            // and run the destructor of its copy of TempHome while the others still work.
            _exit(0);
        }
        writers.push_back(child);
    }
    close(start[0]);
    close(start[1]);  // end of input starts every writer
    for (pid_t child : writers) {
        int status = 0;
        // The file is read after each writer has ended, so the count below sees the final state.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Parsed once for the 1,600 lookups, instead of opening the file for each of them.
    const IniDocument document = IniDocument::Parse(ReadBytes(file));
    int found = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k)
            if (document.Value("Section " + std::to_string(k % 3),
                               "w" + std::to_string(w) + "k" + std::to_string(k)) ==
                std::to_string(w * 1000 + k))
                ++found;
    EXPECT_EQ(found, kWriters * kKeys);
}

// The file layer keeps each file's last document, but a change by anyone else is seen at
// once: a rewrite by rename (a new inode), a rewrite in place (new size, or new times),
// and a file removed and made again.
TEST(IniFileTest, AnotherProcesssChangeIsSeenAtOnce) {
    TempHome home;
    const fs::path file = home.Folder() / "seen.ini";
    ASSERT_TRUE(WriteIniValue(file.string(), "S", "k", "mine"));
    ASSERT_EQ(ReadIniValue(file.string(), "S", "k"), "mine");
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* value;
    } const cases[] = {
        {"renamed over",
         [&] {
             WriteBytes(home.Folder() / "other.ini", "[S]\nk=theirs\n");
             fs::rename(home.Folder() / "other.ini", file);
         },
         "theirs"},
        {"written in place, same size",
         [&] {
             std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
             out.seekp(6);
             out.write("THEIRS", 6);
             out.close();
             // Two changes within one tick of the file system's clock look alike; a
             // later change has a later time.
             struct timespec later[2] = {{0, UTIME_OMIT}, {1700000000, 5}};
             utimensat(AT_FDCWD, file.c_str(), later, 0);
         },
         "THEIRS"},
        {"written in place, longer", [&] { WriteBytes(file, "[S]\nk=much longer\n"); },
         "much longer"},
        {"removed", [&] { fs::remove(file); }, nullptr},
        {"made again", [&] { WriteBytes(file, "[S]\nk=new file\n"); }, "new file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunInChild([&] {
                      c.change();
                      return std::string("done");
                  }),
                  "done");
        EXPECT_EQ(ReadIniValue(file.string(), "S", "k"),
                  c.value ? std::optional<std::string>(c.value) : std::nullopt);
    }
    // A write after another's change builds on their version, not on the kept one.
    WriteBytes(home.Folder() / "other.ini", "[S]\nk=new file\nt=theirs\n");
    fs::rename(home.Folder() / "other.ini", file);
    ASSERT_TRUE(WriteIniValue(file.string(), "S", "u", "mine"));
    EXPECT_EQ(ReadBytes(file), "[S]\nk=new file\nt=theirs\nu=mine\n");
}

// The lock of a rewrite lives in this user's private folder: nothing stays beside the
// file, and a lock file that an earlier version left beside the file is removed by the
// next write.
TEST(IniFileTest, RewritesLeaveNoLockFiles) {
    TempHome home;
    const fs::path file = home.Folder() / "app.ini";
    const fs::path oldLock = home.Folder() / ".app.ini.gvlock";
    WriteBytes(oldLock, "");
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(WriteIniValue(file.string(), "S", "k" + std::to_string(k), "v"));
    ASSERT_TRUE(DeleteIniKey(file.string(), "S", "k0"));
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(home.Folder()))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"app.ini"});

    const std::string& locks = platform::IniLockFolder();
    ASSERT_FALSE(locks.empty());
    struct stat st;
    ASSERT_EQ(lstat(locks.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u) << "only this user may make or hold a lock";
}

// Writing INI files in many folders keeps only a few descriptors open: the lock files
// and the cached documents of the last ones, not one per file ever written.
TEST(IniFileTest, ManyFilesKeepFewDescriptorsOpen) {
    TempHome home;
    auto openDescriptors = [] {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
            ++count;
        return count;
    };
    const size_t before = openDescriptors();
    for (int k = 0; k < 200; ++k) {
        const fs::path folder = home.Folder() / ("f" + std::to_string(k));
        fs::create_directory(folder);
        const std::string file = (folder / "app.ini").string();
        ASSERT_TRUE(WriteIniValue(file, "S", "k", std::to_string(k)));
        ASSERT_EQ(ReadIniValue(file, "S", "k"), std::to_string(k));
    }
    EXPECT_LE(openDescriptors(), before + 40);
    // The first file is written and read again after its lock file was closed.
    const std::string first = (home.Folder() / "f0" / "app.ini").string();
    ASSERT_TRUE(WriteIniValue(first, "S", "k", "again"));
    EXPECT_EQ(ReadIniValue(first, "S", "k"), "again");
}

// A lock file planted beside root's INI file by another user, and held by them, is never
// even opened by root's write, which therefore cannot wait for it (earlier versions waited
// ten seconds on each write).
TEST(IniFileTest, APlantedLockDoesNotHoldUpTheWrite) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to plant the lock as the user nobody";
    TempHome home;
    const fs::path shared = home.Folder() / "shared";
    fs::create_directory(shared);
    chmod(home.Folder().c_str(), 0755);
    chmod(shared.c_str(), 01777);  // sticky and world-writable, as /tmp
    const fs::path file = shared / "app.ini";
    WriteBytes(file, "[S]\nk=1\n");
    const fs::path planted = shared / ".app.ini.gvlock";
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        close(ready[0]);
        close(release[1]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const int fd = open(planted.c_str(), O_RDWR | O_CREAT, 0644);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(3);
        if (write(ready[1], "x", 1) != 1) _exit(4);
        char go;
        if (read(release[0], &go, 1) < 0) _exit(5);  // holds until the parent is done
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1) << "the holder could not take its lock";
    close(ready[0]);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, planted.c_str(), IN_OPEN), 0);

    EXPECT_TRUE(WriteIniValue(file.string(), "S", "k", "2"));
    EXPECT_EQ(ReadIniValue(file.string(), "S", "k"), "2");
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the planted lock was opened";
    EXPECT_TRUE(fs::exists(planted)) << "another user's file is theirs";
    close(watch);
    close(release[1]);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A writer killed at any moment leaves the old file or the new one, never a torn one:
// whatever keys the file holds afterwards are the first ones written, with their values.
TEST(IniFileTest, KilledWritersLeaveAWholeFile) {
    TempHome home;
    const fs::path file = home.Folder() / "killed.ini";
    for (int round = 0; round < 12; ++round) {
        const pid_t writer = fork();
        if (writer == 0) {
            for (int k = 0;; ++k)
                WriteIniValue(file.string(), "S",
                              "r" + std::to_string(round) + "k" + std::to_string(k),
                              std::string(size_t(k % 50), 'v'));
        }
        usleep(useconds_t(2000 + round * 1500));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        // No file at all is the old version too, when the first write was not done yet.
        const std::string bytes = fs::exists(file) ? ReadBytes(file) : std::string();
        const IniDocument document = IniDocument::Parse(bytes);
        int present = 0;
        while (document.Value("S", "r" + std::to_string(round) + "k" + std::to_string(present)))
            ++present;
        for (int k = 0; k < present; ++k)
            ASSERT_EQ(document.Value("S", "r" + std::to_string(round) + "k" + std::to_string(k)),
                      std::string(size_t(k % 50), 'v'));
        // Nothing after the gap: the file is one whole version.
        for (int k = present; k < present + 50; ++k)
            ASSERT_EQ(document.Value("S", "r" + std::to_string(round) + "k" + std::to_string(k)),
                      std::nullopt);
        if (!bytes.empty()) {
            EXPECT_EQ(bytes.back(), '\n');
        }
    }
}

// A file name holding a NUL character names no file: the system would see only the part
// before it. Nothing is read or written, and no file of the shorter name appears.
TEST(IniFileTest, NamesHoldingNulAreRefused) {
    TempHome home;
    const fs::path shorter = home.Folder() / "cut";
    // The length of 5 covers the zero byte and ".ini"; without it the literal would end at once
    // and the name would just be that of the shorter file.
    const std::string name = shorter.string() + std::string("\0.ini", 5);
    EXPECT_FALSE(WriteIniValue(name, "S", "k", "v"));
    EXPECT_FALSE(DeleteIniKey(name, "S", "k"));
    EXPECT_FALSE(fs::exists(shorter));
    // Now a file of the shorter name exists. A name cut at the zero byte would read "there" from
    // it or overwrite it, which the first half of the test could not show for reading.
    WriteBytes(shorter, "[S]\nk=there\n");
    EXPECT_EQ(ReadIniValue(name, "S", "k"), std::nullopt);
    EXPECT_FALSE(WriteIniValue(name, "S", "k", "v"));
    EXPECT_EQ(ReadBytes(shorter), "[S]\nk=there\n");
    // A bare name lives in the configuration folder; the same holds there.
    EXPECT_FALSE(WriteIniValue(std::string("bare\0.ini", 9), "S", "k", "v"));
    EXPECT_FALSE(fs::exists(home.Folder() / "config" / "bare"));
}
