// SPDX-License-Identifier: MIT
// How long DIALOG CREATE takes for a dialog of 200 elements, run through the engine as a
// script runs it (offscreen), and how long closing it takes. Not a test: prints medians.
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/dialog_runtime.h"
#include "dialogs/dialogs_library.h"
#include "engine/engine.h"
#include "engine/engine_library.h"
#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "tests/gui/two_hundred_elements.h"

namespace {

// Measures how long a script takes to create a dialog of 200 elements and how long closing it
// takes. The engine, its evaluator and the command libraries are set up once, over a host that
// answers messages at once, so no round waits for a user. Each round prepares the engine, runs the
// script up to its BREAK, checks that the dialog is showing and closes it before the next round.
class QuietHost : public EngineHost {
  public:
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    int ShowMessage(TextView, TextView, int) override { return 1; }
    int MessageBoxPause() const override { return 0; }
    void Beep() override {}
    Text ScriptCaption() override { return U"/tmp/dialog_bench.gvc"; }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // This has to come before QApplication, which chooses its platform plugin when constructed.
    // The final 0 lets a value already in the environment win.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // On Unix, QApplication adopts the environment's locale, so the decimal point is restored
    // after it is constructed.
    std::setlocale(LC_NUMERIC, "C");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    QuietHost host;
    ScriptEngine engine(host);
    FunctionEvaluator evaluator(engine);
    OpenEngineCommands(engine);
    OpenFunctions(engine, evaluator);
    OpenDialogs(engine, evaluator);
    const std::vector<Text> lines = {FromUtf8(TwoHundredElements("Bench", "Open|Save", 10)),
                                     U"BREAK", U"REM"};
    std::vector<double> create, close;
    for (int round = 0; round < rounds; ++round) {
        engine.PrepareRun(U"");
        QElapsedTimer timer;
        timer.start();
        engine.RunScript(lines);  // DIALOG CREATE, then the pause at BREAK
        create.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Without this check a script that failed early would be counted as a very fast creation.
        if (!DialogRuntimeOf(engine)->Showing()) {
            std::fprintf(stderr, "the dialog was not created (error %d)\n",
                         engine.LastError().code);
            return 1;
        }
        timer.restart();
        DialogRuntimeOf(engine)->Close();
        // Objects handed to deleteLater are destroyed here, so their cost counts as closing time
        // and does not run into the next round's creation.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        close.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "DIALOG CREATE of 200 elements: median %.2f ms, best %.2f ms (%d rounds; target < 50 ms)\n",
        Median(create), *std::min_element(create.begin(), create.end()), rounds);
    std::printf("closing it: median %.2f ms\n", Median(close));
    return 0;
}
