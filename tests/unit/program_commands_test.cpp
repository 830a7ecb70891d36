// SPDX-License-Identifier: MIT
// Guards engine/program_commands.cpp: splitting a command line, priority words, what
// each SHELL verb starts, waiting while serving window messages, and finding and
// starting the runtime program.
#include "engine/program_starting.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "platform/clock.h"
#include "tests/unit/recording_host.h"
#include "tests/unit/test_files.h"
#include "tests/unit/test_libraries.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string. WhatEachVerbStarts relies on this: no log file means
// that no helper ran.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes the file at the end of its statement, which matters because Linux
// refuses to execute a file still open for writing. The permissions replace the old mode with
// access for the owner alone, so no group or other write bit remains that the runtime search could
// object to.
void WriteExecutable(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
}

// Changes the current directory for one scope. The setting belongs to the whole process, so
// leaving it changed would affect later tests.
class ScopedCurrentDirectory {
  public:
    // The old directory is stored in the initializer list, before the body changes it.
    explicit ScopedCurrentDirectory(const std::string& path) : old_(fs::current_path()) {
        fs::current_path(path);
    }
    ~ScopedCurrentDirectory() { fs::current_path(old_); }

  private:
    fs::path old_;
};

// A temporary folder with a bin folder holding stand-ins for xdg-open and lp, each of
// which appends its name and arguments to log.txt; PATH is that bin folder then the
// system's folders.
class ProgramsTest : public ::testing::Test {
  protected:
    ProgramsTest()
        : root_(MakeRoot()),
          path_("PATH", root_ + "/bin:/usr/bin:/bin"),
          config_("XDG_CONFIG_HOME", root_ + "/config"),
          engine(host),
          evaluator(engine) {
        // Runs after the environment variables are set and the engine and evaluator are built,
        // since members are initialised before the constructor's body.
        OpenTestLibraries(engine, evaluator);
        fs::create_directory(root_ + "/bin");
        for (const char* helper : {"xdg-open", "lp"})
            WriteExecutable(root_ + "/bin/" + helper, std::string("#!/bin/sh\necho \"") + helper +
                                                          " $*\" >> " + Log() + "\n");
        engine.PrepareRun(U"");
    }
    ~ProgramsTest() override { fs::remove_all(root_); }

    // Static because it supplies the first member, root_, when nothing else in the object exists
    // yet; the values for PATH and XDG_CONFIG_HOME are then built from root_.
    static std::string MakeRoot() {
        std::string pattern = (fs::temp_directory_path() / "gvprog-XXXXXX").string();
        return mkdtemp(pattern.data());
    }
    std::string Root() const { return root_; }
    std::string Log() const { return root_ + "/log.txt"; }

    // Gives the program's exit code when waiting, 0 when not waiting, and -1 when nothing could be
    // started. Waiting is the default because most checks read a file that the program writes.
    int32_t Start(const std::string& verb, const std::string& file,
                  const std::string& parameters = {}, bool wait = true,
                  const std::string& directory = {}) {
        return StartProgram(engine, FromUtf8(verb), FromUtf8(file), FromUtf8(parameters),
                            kNormalPriorityClass, wait, kShowNormal, FromUtf8(directory));
    }

    // Runs script lines through the engine; the run's error code.
    int RunLines(const std::vector<std::string>& lines) {
        std::vector<Text> script;
        for (const std::string& line : lines)
            script.push_back(FromUtf8(line));
        // Preparing a run must leave the last exit code alone:
        // CommandsSetTheExitCodeAndTheStatusFlag sets 77 before calling here and expects to find
        // it again when a line starts nothing.
        engine.PrepareRun(U"");
        engine.RunScript(script);
        return engine.LastError().code;
    }

  private:
    std::string root_;
    ScopedEnvironment path_;
    ScopedEnvironment config_;

  protected:
    // The order of these three matters: the engine is built on the host and the evaluator on the
    // engine, and destruction runs the other way round.
    RecordingHost host{U"/tmp/programs.gvc"};
    ScriptEngine engine;
    FunctionEvaluator evaluator;
};

TEST(SplitCommandLine, ProgramAndArguments) {
    // The first blank outside quotes ends the program, and quotes are dropped from that part: a"b
    // c"d e gives "ab cd" and "e". The blanks after it are skipped, but the arguments are
    // otherwise kept as written, with their quotes and trailing blanks, for SplitArguments to deal
    // with. An unclosed quote runs to the end of the line.
    struct Case {
        std::u32string line, program, arguments;
    } cases[] = {
        {U"notepad.exe readme.txt", U"notepad.exe", U"readme.txt"},
        {U"prog", U"prog", U""},
        {U"prog    a  b ", U"prog", U"a  b "},
        {U"\"/opt/my app/run\" -x \"y z\"", U"/opt/my app/run", U"-x \"y z\""},
        {U"a\"b c\"d e", U"ab cd", U"e"},
        {U"\"unclosed quote and more", U"unclosed quote and more", U""},
        {U"prog ", U"prog", U""},
        {U"", U"", U""},
    };
    for (const Case& c : cases) {
        Text program, arguments;
        SplitCommandLine(c.line, program, arguments);
        // Compared as UTF-8 so that a failure prints readable text instead of a list of code
        // points.
        EXPECT_EQ(ToUtf8(program), ToUtf8(c.program)) << ToUtf8(c.line);
        EXPECT_EQ(ToUtf8(arguments), ToUtf8(c.arguments)) << ToUtf8(c.line);
    }
}

TEST(SplitArguments, BlanksSeparateAndQuotesGroup) {
    // Quotes switch grouping on and off without ending the argument, so x"a b"y is the single
    // argument "xa by". An empty pair still makes an argument, while blanks alone make none. Shell
    // characters and backslashes are ordinary text here.
    struct Case {
        std::u32string text;
        std::vector<std::u32string> argv;
    } cases[] = {
        {U"", {}},
        {U"  a \tb  ", {U"a", U"b"}},
        {U"\"a b\" c", {U"a b", U"c"}},
        {U"x\"a b\"y", {U"xa by"}},
        {U"\"\" z", {U"", U"z"}},
        {U"\"open to the end", {U"open to the end"}},
        {U"a;b $(x) | > *", {U"a;b", U"$(x)", U"|", U">", U"*"}},
        {U"C:\\dir\\file", {U"C:\\dir\\file"}},
    };
    for (const Case& c : cases) {
        std::vector<Text> argv = SplitArguments(c.text);
        std::vector<std::string> seen, expected;
        for (const Text& a : argv)
            seen.push_back(ToUtf8(a));
        for (const auto& a : c.argv)
            expected.push_back(ToUtf8(a));
        EXPECT_EQ(seen, expected) << ToUtf8(c.text);
    }
}

TEST(PriorityClassOf, WordsOfThePackedTable) {
    // An abbreviation counts when its first occurrence in the table is the start of a priority
    // word: "id" reaches IDLE, but "I" is met earlier as the second letter of HIGH. "TIME" is a
    // later part of REALTIME. Both of these fall back to normal priority, as do unknown and empty
    // words.
    struct Case {
        std::u32string word;
        int priorityClass;
    } cases[] = {
        {U"", kNormalPriorityClass},       {U"HIGH", kHighPriorityClass},
        {U"h", kHighPriorityClass},        {U"realtime", kRealtimePriorityClass},
        {U"REAL", kRealtimePriorityClass}, {U"IDLE", kIdlePriorityClass},
        {U"id", kIdlePriorityClass},       {U"I", kNormalPriorityClass},  // first found inside HIGH
        {U"TIME", kNormalPriorityClass},   {U"normal", kNormalPriorityClass},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PriorityClassOf(c.word), c.priorityClass) << ToUtf8(c.word);
}

TEST_F(ProgramsTest, OpenRunsAnExecutableWithItsArguments) {
    const std::string out = Root() + "/args.txt";
    fs::create_directory(Root() + "/my folder");
    // Prints every argument in brackets on its own line, which makes the borders between arguments
    // visible.
    WriteExecutable(Root() + "/my folder/tool",
                    "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " + out + "\nexit 4\n");
    // A quoted program path holding a blank, as RUN receives it from a variable.
    EXPECT_EQ(RunLines({"%Q = @chr(34)", "%P = %Q" + Root() + "/my folder/tool%Q one %Qtwo three%Q",
                        "RUN %P,WAIT"}),
              0);
    // Three results are kept apart: the run's error code is 0, the exit code is the program's 4,
    // and the status flag is true because the program started, whatever code it ended with.
    EXPECT_EQ(engine.LastExitCode(), 4);
    EXPECT_TRUE(engine.State().Status());
    // %Q stands for a quote character, so quotes that come out of a variable group words just like
    // typed ones.
    EXPECT_EQ(ReadFile(out), "[one]\n[two three]\n");
}

TEST_F(ProgramsTest, WhatEachVerbStarts) {
    const std::string document = Root() + "/notes.txt";
    std::ofstream(document) << "text";
    // The text before the colon could pass for the scheme of a URL, so this file checks that an
    // existing file is looked for first.
    std::ofstream(Root() + "/minutes:1.txt") << "text";
    fs::create_directory(Root() + "/folder");
    // A refused case has both an exit code of -1 and an empty log, which shows that no helper was
    // started before the refusal.
    struct Case {
        std::string verb, file, log;
        int32_t exitCode;
    } cases[] = {
        {"", document, "xdg-open " + document + "\n", 0},
        {"open", "notes.txt", "xdg-open " + document + "\n", 0},  // found in the directory
        {"OPEN", "https://example.org/a?b=c", "xdg-open https://example.org/a?b=c\n", 0},
        {"open", "mailto:someone@example.org", "xdg-open mailto:someone@example.org\n", 0},
        // A file whose name looks like a URL is still the file.
        {"open", "minutes:1.txt", "xdg-open " + Root() + "/minutes:1.txt\n", 0},
        {"open", Root() + "/folder", "xdg-open " + Root() + "/folder\n", 0},
        {"print", document, "lp " + document + "\n", 0},
        {"Explore", Root() + "/folder", "xdg-open " + Root() + "/folder\n", 0},
        {"explore", document, "", -1},  // not a folder
        {"print", Root() + "/folder", "", -1},
        {"print", Root() + "/missing.txt", "", -1},
        {"edit", document, "", -1},
        {"open", Root() + "/missing.txt", "", -1},
        {"open", "no-such-program-anywhere", "", -1},
    };
    for (const Case& c : cases) {
        // Clears the previous case's line, since the helpers append. Removing a file that does not
        // exist is no error here.
        fs::remove(Log());
        // Waiting is needed for the next check: the helper has finished writing its log line by
        // the time this returns. Root() is the directory in which the relative names are found.
        EXPECT_EQ(Start(c.verb, c.file, {}, true, Root()), c.exitCode) << c.verb << " " << c.file;
        EXPECT_EQ(ReadFile(Log()), c.log) << c.verb << " " << c.file;
    }
}

TEST_F(ProgramsTest, ARelativeProgramIsLookedForInTheDirectoryAndRunsThere) {
    fs::create_directory(Root() + "/work");
    // The script writes to a relative path, so where.txt shows both which folder the program ran
    // in and what it believed that folder to be.
    WriteExecutable(Root() + "/work/build.sh", "#!/bin/sh\npwd -P > where.txt\nexit 6\n");
    EXPECT_EQ(Start("open", "build.sh", {}, true, Root() + "/work"), 6);
    EXPECT_EQ(ReadFile(Root() + "/work/where.txt"),
              fs::canonical(Root() + "/work").string() + "\n");
    // Backslashes in the paths a script gives are folder separators.
    fs::remove(Root() + "/work/where.txt");
    // where.txt was removed just before, so finding it again proves that this second run also took
    // place in the work folder.
    EXPECT_EQ(Start("open", "build.sh", {}, true, Root() + "\\work"), 6);
    EXPECT_TRUE(fs::exists(Root() + "/work/where.txt"));
}

TEST_F(ProgramsTest, WaitingServesWindowMessagesAndSleeps) {
    timespec before;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    const int64_t start = platform::MonotonicMilliseconds();
    // The 0.45 s wait must serve window messages 3 to 8 times, about once every 56 to 150 ms.
    // Fewer would leave windows unresponsive, and more would mean a loop that hardly sleeps.
    EXPECT_EQ(Start("open", "sleep", "0.45"), 0);
    const int64_t elapsed = platform::MonotonicMilliseconds() - start;
    timespec after;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    // The nanosecond difference may be negative, and the sum still comes out right: from 2.9 s to
    // 3.1 s it is 1 - 0.8 = 0.2 s.
    const double cpu =
        double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_GE(elapsed, 400);
    EXPECT_GE(host.pumps, 3);
    EXPECT_LE(host.pumps, 8);
    EXPECT_LT(cpu, 0.05);
}

TEST_F(ProgramsTest, NotWaitingGivesZeroAtOnce) {
    const int64_t start = platform::MonotonicMilliseconds();
    // The program's own code 3 is not known yet when Start returns, so the result is 0 for a
    // program that was started. The limit of 300 ms lies well below its sleep of 0.5 s.
    EXPECT_EQ(Start("open", "sh", "-c \"sleep 0.5; exit 3\"", false), 0);
    EXPECT_LT(platform::MonotonicMilliseconds() - start, 300);
}

TEST_F(ProgramsTest, FindRuntimeSearchOrder) {
    // Nothing called gvrun16 exists yet, unless a copy is installed on this machine.
    for (const std::string& folder : {std::string("/usr/bin/"), std::string("/usr/local/bin/")})
        if (fs::exists(folder + "gvrun16")) GTEST_SKIP() << "gvrun16 is installed in " << folder;
    {
        ScopedCurrentDirectory here(Root());
        EXPECT_EQ(FindRuntime(true), U"");
    }
    // The configuration folder.
    fs::create_directories(Root() + "/config/grovane");
    // XDG_CONFIG_HOME was pointed at this config folder by the fixture, so the real user's
    // settings play no part.
    WriteExecutable(Root() + "/config/grovane/gvrun16", "#!/bin/sh\n");
    EXPECT_EQ(ToUtf8(FindRuntime(true)), Root() + "/config/grovane/gvrun16");
    // A folder on PATH comes after it.
    WriteExecutable(Root() + "/bin/gvrun16", "#!/bin/sh\n");
    // Both copies exist now, and the one in the configuration folder still wins. Removing it then
    // lets the PATH copy through.
    EXPECT_EQ(ToUtf8(FindRuntime(true)), Root() + "/config/grovane/gvrun16");
    fs::remove(Root() + "/config/grovane/gvrun16");
    EXPECT_EQ(ToUtf8(FindRuntime(true)), Root() + "/bin/gvrun16");
    // The current directory never counts, nor does an empty PATH entry that names it, and
    // a runtime others could have changed is passed over.
    fs::create_directory(Root() + "/here");
    // Stays in force to the end of the test, so the program written next lies in the current
    // directory for all the remaining searches.
    ScopedCurrentDirectory here(Root() + "/here");
    WriteExecutable("gvrun16", "#!/bin/sh\n");
    // The leading colon makes an empty entry, which by convention means the current directory. The
    // shared folder stands before bin, so the bin copy can be the answer just when both earlier
    // places are passed over.
    ScopedEnvironment path("PATH", ":" + Root() + "/shared:" + Root() + "/bin");
    fs::create_directory(Root() + "/shared");
    WriteExecutable(Root() + "/shared/gvrun16", "#!/bin/sh\n");
    // Mode 01777, as a system's temporary folder has it: anyone may create files there.
    fs::permissions(Root() + "/shared", fs::perms::all | fs::perms::sticky_bit);
    EXPECT_EQ(ToUtf8(FindRuntime(true)), Root() + "/bin/gvrun16");
    // The same search in its detailed form, which keeps the refused programs and the reason along
    // with the result.
    const platform::ProgramSearch search = platform::SearchRuntime(true);
    EXPECT_NE(search.Places().find(Root() + "/shared/gvrun16 (its folder is sticky)"),
              std::string::npos)
        << search.Places();
    fs::remove(Root() + "/bin/gvrun16");
    // Two runnable copies remain, in the current directory and in the shared folder, yet neither
    // may be taken.
    EXPECT_EQ(FindRuntime(true), U"");
}

TEST_F(ProgramsTest, RunWithRuntimeHandsOverTheFileAsOneArgument) {
    const std::string out = Root() + "/runtime-args.txt";
    // $# is the number of arguments. A path split at its blanks would give "3:" and a cut path
    // instead of "1:" and the whole one.
    WriteExecutable(Root() + "/bin/gvrun", "#!/bin/sh\necho \"$#:$1\" > " + out + "\nexit 2\n");
    fs::create_directory(Root() + "/my scripts");
    const std::string packaged = Root() + "/my scripts/Tool Manager";
    // The packaged file is not executable and need not be, because the runtime receives it as an
    // argument.
    std::ofstream(packaged) << "packaged";
    {
        ScopedCurrentDirectory here(Root());
        EXPECT_EQ(RunWithRuntime(engine, FromUtf8(packaged), true, false), 2);
    }
    EXPECT_EQ(ReadFile(out), "1:" + packaged + "\n");
    // The runtime is still in place here, so the missing file alone causes the -1.
    EXPECT_EQ(RunWithRuntime(engine, FromUtf8(Root() + "/missing"), true, false), -1);
    fs::remove(Root() + "/bin/gvrun");
    // A gvrun installed on this machine could still be found after ours is gone, so the failure is
    // checked just when the search comes back empty.
    if (FindRuntime(false).empty()) {
        EXPECT_EQ(RunWithRuntime(engine, FromUtf8(packaged), true, false), -1);
    }
}

TEST_F(ProgramsTest, CommandsSetTheExitCodeAndTheStatusFlag) {
    // @chr(34) puts a quote character into the line, which keeps "exit 5" together as one argument
    // for sh. Status tells whether a program was started, not whether it succeeded: false ends
    // with code 1 and still gives true.
    struct Case {
        std::vector<std::string> lines;
        int error;
        int32_t exitCode;
        bool status;
    } cases[] = {
        {{"RUN sh -c @chr(34)exit 5@chr(34),WAIT"}, 0, 5, true},
        {{"RUNH sh -c @chr(34)exit 0@chr(34),wait"}, 0, 0, true},
        {{"RUNM false,WAIT"}, 0, 1, true},
        {{"RUNZ true,WAIT,IDLE"}, 0, 0, true},
        {{"RUN no-such-program-anywhere,WAIT"}, 0, -1, false},
        {{"RUN sh -c @chr(34)exit 5@chr(34)"}, 0, 0, true},  // no waiting: 0
        {{"SHELL ,sh,-c @chr(34)exit 8@chr(34),,WAIT"}, 0, 8, true},
        {{"SHELL bogus,sh,,,WAIT"}, 0, -1, false},
        {{"SHELL open,,,,WAIT"}, 2, 77, true},  // the file is required; nothing starts
        {{"RUN ,WAIT"}, 2, 77, true},
    };
    for (const Case& c : cases) {
        // No program in the table ends with 77, so seeing it afterwards proves that the line left
        // the exit code untouched, as the two lines with error 2 must.
        engine.SetLastExitCode(77);
        EXPECT_EQ(RunLines(c.lines), c.error) << c.lines[0];
        EXPECT_EQ(engine.LastExitCode(), c.exitCode) << c.lines[0];
        // The SHELL line without a file follows a case that ended with the flag false and still
        // expects true, so every run has to begin with the flag set.
        EXPECT_EQ(engine.State().Status(), c.status) << c.lines[0];
    }
}

}  // namespace
