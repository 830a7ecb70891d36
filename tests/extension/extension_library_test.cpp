// SPDX-License-Identifier: MIT
// The extension library across runs and the fault guard itself. Run by
// tests/system/extension_test.py with EXTENSION_FIXTURES naming the folder of the
// fixture libraries it built.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "platform/extension_library.h"
#include "tests/unit/recording_host.h"
#include "tests/unit/test_libraries.h"

namespace {

// An unset variable gives empty text, as a std::string must not be built from a null pointer;
// SetUp turns that empty text into a skip.
std::string Fixtures() {
    const char* folder = std::getenv("EXTENSION_FIXTURES");
    return folder != nullptr ? folder : "";
}

std::vector<Text> Lines(std::initializer_list<const char*> lines) {
    std::vector<Text> out;
    for (const char* line : lines)
        out.push_back(FromUtf8(line));
    return out;
}

// An engine whose script lies in the fixture folder, so that relative library names
// resolve there.
class ExtensionTest : public ::testing::Test {
  protected:
    ExtensionTest() { OpenTestLibraries(engine, evaluator); }
    void SetUp() override {
        if (Fixtures().empty()) GTEST_SKIP() << "EXTENSION_FIXTURES is not set";
    }
    // Each call is a run of its own on the same engine, so a test sees what one run leaves behind
    // for the next.
    void Run(std::initializer_list<const char*> lines) {
        engine.PrepareRun(U"");
        engine.RunScript(Lines(lines));
    }
    // The order matters: the engine is built on the host and the evaluator on the engine, and they
    // are destroyed in reverse.
    RecordingHost host{FromUtf8(Fixtures() + "/script.gvc")};
    ScriptEngine engine{host};
    FunctionEvaluator evaluator{engine};
};

TEST_F(ExtensionTest, TheLibraryStaysLoadedAcrossRunsAndRelativeNamesResolveBesideTheScript) {
    Run({"EXTERNAL record.so,MYCMD:2:8"});
    EXPECT_EQ(engine.LastError().code, 0);
    // No EXTERNAL line here, so both calls succeed only if the library of the run before is still
    // loaded.
    Run({"mycmd a", "%A = @mycmd(block)"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(ToUtf8(engine.Slot(10)), "a|||||||");
}

TEST_F(ExtensionTest, AFaultEndsOnlyItsRunAndTheLibraryIsCalledAgain) {
    for (const char* kind : {"null", "divide", "throw", "trap", "bus", "stack"}) {
        const std::string crash = std::string("FAULT ") + kind;
        const std::string function = std::string("%A = @FAULT(") + kind + ")";
        Run({"EXTERNAL faults.so", crash.c_str(), "%B = never reached"});
        EXPECT_EQ(engine.LastError().code, 27) << kind;
        EXPECT_EQ(engine.State().CurrentLine(), 2) << kind;
        Run({function.c_str()});
        EXPECT_EQ(engine.LastError().code, 27) << kind;
        // After a fault as a command and another as a function, both forms must work again without
        // a new EXTERNAL line.
        Run({"FAULT ok", "%A = @FAULT(ok)"});
        EXPECT_EQ(engine.LastError().code, 0) << kind;
        EXPECT_EQ(ToUtf8(engine.Slot(10)), "fine") << kind;
    }
}

TEST_F(ExtensionTest, AFailedLoadKeepsThePreviousLibraryAnEmptyWordLeavesNone) {
    Run({"EXTERNAL record.so,MYCMD:2:8"});
    Run({"EXTERNAL nosuch.so"});
    EXPECT_EQ(engine.LastError().code, 28);
    Run({"EXTERNAL noentry.so"});
    EXPECT_EQ(engine.LastError().code, 28);
    // Both failed loads lie behind this run, yet the command and the function still come from
    // record.so.
    Run({"mycmd b", "%A = @mycmd(block)"});
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(ToUtf8(engine.Slot(10)), "b|||||||");

    // This gives the same code 28 as the failed loads above, but here the earlier library is gone
    // too: mycmd then fails as a command with 1 and as a function with 7.
    Run({"EXTERNAL record.so,:2:8"});
    EXPECT_EQ(engine.LastError().code, 28);
    Run({"mycmd b"});
    EXPECT_EQ(engine.LastError().code, 1);
    Run({"%A = @mycmd(block)"});
    EXPECT_EQ(engine.LastError().code, 7);
}

// The guard without a library.

TEST(FaultGuard, ReturnsTrueForANormalCallAndFalseForAnException) {
    int calls = 0;
    EXPECT_TRUE(platform::RunGuarded([&] { ++calls; }));
    EXPECT_FALSE(platform::RunGuarded([&] { throw std::runtime_error("x"); }));
    EXPECT_FALSE(platform::RunGuarded([&] {
        // A guard inside a guard: the inner fault returns to the inner guard only.
        EXPECT_FALSE(platform::RunGuarded([] { raise(SIGSEGV); }));
        // Reached only when the inner guard returns into this lambda. The count goes from 1 to 2
        // here, and SIGFPE then makes the outer guard return false.
        ++calls;
        raise(SIGFPE);
    }));
    EXPECT_EQ(calls, 2);
}

// The program's own handler, standing for a crash reporter: the guard must leave it in
// place outside its calls, and hand it faults that are not the guarded call's.
void ProgramHandler(int) {
    // Only write and _exit are used, since both may be called from a signal handler. Exit code 3
    // with this text is what the death tests expect; 4 marks a failed write.
    static const char kText[] = "program handler\n";
    if (write(2, kText, sizeof kText - 1) < 0) _exit(4);
    _exit(3);
}

void InstallProgramHandler() {
    // The empty braces zero the flags, so the plain one-argument handler form is used and the
    // handler stays installed after a signal.
    struct sigaction action {};
    action.sa_handler = ProgramHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
}

TEST(FaultGuardDeathTest, ASignalOutsideAGuardedCallKeepsItsNormalEffect) {
    EXPECT_EXIT(
        {
            InstallProgramHandler();
            platform::RunGuarded([] { raise(SIGSEGV); });
            raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(3), "program handler");
}

// The guarded call is still open, waiting in the join, when the other thread faults. The program's
// handler must end the process with 3; had the guard swallowed the fault, _exit(0) would give the
// wrong code.
TEST(FaultGuardDeathTest, AFaultOfAnotherThreadDuringAGuardedCallIsNotCaught) {
    EXPECT_EXIT(
        {
            InstallProgramHandler();
            platform::RunGuarded([] {
                pthread_t thread;
                pthread_create(
                    &thread, nullptr,
                    [](void*) -> void* {
                        // Aims the signal at this new thread, not at the one inside RunGuarded.
                        pthread_kill(pthread_self(), SIGSEGV);
                        return nullptr;
                    },
                    nullptr);
                pthread_join(thread, nullptr);
            });
            _exit(0);
        },
        ::testing::ExitedWithCode(3), "program handler");
}

}  // namespace
