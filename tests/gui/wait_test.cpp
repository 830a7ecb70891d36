// SPDX-License-Identifier: MIT
// Guards WAIT in dialogs/dialog_events.cpp: every form, the single pending event, TIMER,
// the stop request, the close box, and that waiting sleeps instead of spinning.
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>

#include "dialog_fixture.h"
#include "tests/gui/gui_libraries.h"

namespace {

using Clock = std::chrono::steady_clock;

// User plus system time of the whole process, with the microseconds brought to seconds. It counts
// from the start of the process, so only the difference between two calls says anything about one
// wait.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each test starts with a small dialog showing and the run paused. In these tests 30 is the code
// of a line that went through, and 31 that of a stop request.
class WaitTest : public DialogTest {
  protected:
    // Runs line in the paused run and returns how long it took, in milliseconds.
    long long Timed(const std::string& line) {
        // A steady clock is not moved by changes of the system time. The cast below cuts
        // fractions, so 1000.9 ms counts as 1000.
        const auto start = Clock::now();
        lastError = Then(line);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }
    void SetUp() override { ASSERT_EQ(Create("DIALOG CREATE,Wait,10,10,200,100,BUTTON(B1)"), 30); }
    int lastError = 0;
};

TEST_F(WaitTest, WaitEventReturnsAfterOnePollWhenAnEventIsAlreadyPending) {
    engine.SetPendingEvent(U"B1BUTTON");
    const long long ms = Timed("WAIT EVENT");
    EXPECT_GE(ms, 45);
    EXPECT_LT(ms, 400);
    EXPECT_EQ(Pending(), "B1BUTTON");  // WAIT does not take the event
    ASSERT_EQ(Then("OPTION SLEEPTIME,300"), 30);
    EXPECT_GE(Timed("WAIT EVENT"), 295);
}

TEST_F(WaitTest, TimeOutsCountWholeSecondsAndOnlyWaitEventLeavesTimer) {
    struct Case {
        const char* line;
        long long least, most;
        const char* pending;
    };
    const std::vector<Case> cases = {
        {"WAIT", 1000, 1500, ""},
        {"WAIT 0", 1000, 1500, ""},
        {"WAIT 1.5", 1000, 1500, ""},
        {"WAIT abc", 1000, 1500, ""},
        {"WAIT -3", 1000, 1500, ""},
        {"WAIT 2", 2000, 2500, ""},
        {"WAIT EVENT,1", 1000, 1500, "TIMER"},
        {"WAIT 3,EVENT,1", 1000, 1500, "TIMER"},
        {"WAIT 1,event", 1000, 1500, "TIMER"},
    };
    for (const Case& c : cases) {
        engine.ClearPendingEvent();
        const long long ms = Timed(c.line);
        EXPECT_EQ(lastError, 30) << c.line;
        EXPECT_GE(ms, c.least) << c.line;
        EXPECT_LT(ms, c.most) << c.line;
        EXPECT_EQ(Pending(), c.pending) << c.line;
    }
}

TEST_F(WaitTest, EventsArrivingDuringTheWait) {
    auto* button = Control<QPushButton>("B1");
    QTimer::singleShot(150, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    long long ms = Timed("WAIT EVENT");
    EXPECT_LT(ms, 600);
    EXPECT_EQ(Eval("@EVENT()"), "B1BUTTON");

    // A plain WAIT keeps waiting; the event stays pending for the script.
    QTimer::singleShot(150, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    ms = Timed("WAIT 1");
    EXPECT_GE(ms, 1000);
    EXPECT_EQ(Pending(), "B1BUTTON");

    // The close box: WAIT returns with CLOSE and the dialog stays.
    engine.ClearPendingEvent();
    QTimer::singleShot(150, Form(), [this] { Form()->close(); });
    ms = Timed("WAIT EVENT");
    EXPECT_LT(ms, 600);
    EXPECT_EQ(Eval("@EVENT()"), "CLOSE");
    EXPECT_TRUE(Runtime().Showing());
}

TEST_F(WaitTest, EveryFormReturnsOnTheStopRequestAndTheRunPauses) {
    for (const char* line : {"WAIT EVENT", "WAIT 5", "WAIT EVENT,5"}) {
        QTimer::singleShot(200, [this] { engine.RequestStop(); });
        const long long ms = Timed(line);
        // Well under the five seconds of the timed forms, so it was the request that ended the
        // wait and not the time-out.
        EXPECT_LT(ms, 1000) << line;
        EXPECT_EQ(lastError, 31) << line;
        EXPECT_FALSE(engine.Finished()) << line;
        EXPECT_TRUE(Runtime().Showing()) << line;
        EXPECT_EQ(Pending(), "") << line;
    }
}

// Stop during a WAIT pauses the run on the WAIT line; Continue waits again in the same
// form, a timed wait for the time it had left, so the dialog's events reach the script.
TEST_F(WaitTest, AStoppedWaitWaitsAgainWhenTheRunContinues) {
    struct Case {
        const char* line;
        bool click;  // the user presses B1 300 ms into the continued wait
        long long least, most;
        const char* pending;
    };
    const std::vector<Case> cases = {
        {"WAIT EVENT", true, 250, 900, "B1BUTTON"},
        {"WAIT 2", false, 1300, 1900, ""},
        {"WAIT EVENT,2", false, 1300, 1900, "TIMER"},
        {"WAIT EVENT,2", true, 250, 900, "B1BUTTON"},
    };
    for (const Case& c : cases) {
        engine.ClearPendingEvent();
        QTimer::singleShot(500, [this] { engine.RequestStop(); });
        ASSERT_LT(Timed(c.line), 1000) << c.line;
        ASSERT_EQ(lastError, 31) << c.line;
        EXPECT_TRUE(engine.Paused()) << c.line;
        const int waitLine = int(current.size()) - 3;
        EXPECT_EQ(engine.State().CurrentLine(), waitLine) << c.line;
        EXPECT_EQ(Pending(), "") << c.line;

        if (c.click) {
            auto* button = Control<QPushButton>("B1");
            QTimer::singleShot(300, button,
                               [button] { QTest::mouseClick(button, Qt::LeftButton); });
        }
        const auto start = Clock::now();
        engine.RunScript(current);
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_EQ(engine.LastError().code, 30) << c.line;  // the BREAK after the WAIT
        EXPECT_GE(ms, c.least) << c.line;
        EXPECT_LT(ms, c.most) << c.line;
        EXPECT_EQ(Pending(), c.pending) << c.line;
        EXPECT_TRUE(Runtime().Showing()) << c.line;
    }
}

// A WAIT line edited while the run is paused on it runs as now written.
TEST_F(WaitTest, AStoppedWaitLineEditedWhilePausedRunsAfresh) {
    QTimer::singleShot(200, [this] { engine.RequestStop(); });
    Timed("WAIT EVENT");
    ASSERT_EQ(lastError, 31);
    current[current.size() - 3] = U"WAIT 1";
    const auto start = Clock::now();
    engine.RunScript(current);
    EXPECT_EQ(engine.LastError().code, 30);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1000));
}

TEST_F(WaitTest, ANonPositiveSleepTimeDoesNotSpin) {
    for (const char* option : {"OPTION SLEEPTIME,0", "OPTION SLEEPTIME,-5"}) {
        ASSERT_EQ(Then(option), 30);
        const double cpu = CpuSeconds();
        const long long ms = Timed("WAIT 1");
        const double used = CpuSeconds() - cpu;
        EXPECT_GE(ms, 1000) << option;
        EXPECT_LT(used, 0.15) << option << ": " << used << " s of processor time in a 1 s wait";
    }
    // Events are still seen promptly.
    engine.SetPendingEvent(U"X");
    EXPECT_LT(Timed("WAIT EVENT"), 200);
}

TEST(WaitWithoutDialog, WaitEventNeedsNoDialogAndEndsOnStop) {
    QuietHost host;
    ScriptEngine engine(host);
    FunctionEvaluator evaluator(engine);
    OpenGuiTestLibraries(engine, evaluator);
    engine.PrepareRun(U"");
    QTimer::singleShot(200, [&engine] { engine.RequestStop(); });
    const auto lines = ScriptLines({"WAIT EVENT", "%A = [@EVENT()]"});
    engine.RunScript(lines);
    EXPECT_EQ(engine.LastError().code, 31);
    EXPECT_TRUE(engine.Paused());
    EXPECT_EQ(engine.State().CurrentLine(), 0);  // the WAIT runs again
    // Continuing waits again: the event that arrives later is the script's.
    QTimer::singleShot(300, [&engine] { engine.SetPendingEvent(U"LATE"); });
    const auto start = Clock::now();
    engine.RunScript(lines);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(engine.Slot(10), U"[LATE]");
}

}  // namespace
