// SPDX-License-Identifier: MIT
// Waiting for dialog events (WAIT) and reading them: @EVENT, @DLGTEXT and @CLICK.
#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "dialogs/dialog_runtime.h"
#include "dialogs/dialogs_library.h"
#include "engine/script_engine.h"
#include "functions/function_evaluator.h"
#include "platform/clock.h"

namespace {

// The poll interval used when OPTION SLEEPTIME asks for none or a negative one: waiting
// must never spin the processor.
constexpr int kShortestIdlePoll = 10;

// A WAIT that the stop request ended, kept in the engine's state slot of this family:
// its line's text, its form and, for a timed wait, the nanoseconds it had left.
struct StoppedWait {
    Text line;
    bool waitForEvent = false;
    std::optional<int64_t> remaining;
};

// WAIT [EVENT][,seconds]: EVENT waits until an event is pending; a number (anything that
// is not a whole number of at least 1 counts as 1) is a time-out in whole seconds, the
// last one counting from when it was read. WAIT EVENT that times out with nothing
// pending leaves TIMER. Every form returns on the stop request; the run then pauses on
// the WAIT line, and when it continues the wait goes on in the same form for the time
// it had left, so a dialog script gets its events again.
void Wait(ScriptEngine& engine) {
    bool waitForEvent = false;
    std::optional<int64_t> timeout;
    int64_t start = platform::MonotonicNanoseconds();
    StoppedWait& stopped = engine.LibraryState<StoppedWait>();
    const Text& line = engine.ScriptLines()[size_t(engine.CurrentLine())];
    if (engine.TakeResumedLine() && stopped.line == line) {
        waitForEvent = stopped.waitForEvent;
        timeout = stopped.remaining;
    } else {
        Text parameter = engine.NextParameter();
        do {
            if (EqualsIgnoringAsciiCase(parameter, U"EVENT")) {
                waitForEvent = true;
            } else {
                const int32_t seconds = ToInteger(parameter);
                timeout = int64_t(seconds >= 1 ? seconds : 1) * 1000000000;
                start = platform::MonotonicNanoseconds();
            }
            engine.ReadParameter(parameter);
        } while (!parameter.empty());
        if (engine.Failed()) return;
    }

    const int interval =
        engine.Options().sleepTime > 0 ? engine.Options().sleepTime : kShortestIdlePoll;
    bool timedOut = false;
    // The first poll interval is slept as it always was, so an event that is already
    // pending is seen after it; after that the wait blocks until something happens, and
    // sees an event as soon as it arrives.
    engine.WaitForMessages(interval);
    for (;;) {
        // Nanoseconds, so that a wait always lasts its full time.
        if (timeout) timedOut = platform::MonotonicNanoseconds() - start >= *timeout;
        if ((waitForEvent && !engine.PendingEvent().empty()) || timedOut) break;
        if (engine.StopRequested()) {
            stopped.line = line;
            stopped.waitForEvent = waitForEvent;
            stopped.remaining.reset();
            if (timeout)
                stopped.remaining =
                    std::max<int64_t>(0, *timeout - (platform::MonotonicNanoseconds() - start));
            engine.RepeatLineOnResume();
            return;
        }
        // Without an application there is no event loop to sleep in: polls, as before.
        if (QCoreApplication::instance() != nullptr)
            engine.BlockForMessages(timeout ? std::optional<int64_t>(start + *timeout)
                                            : std::nullopt);
        else
            engine.WaitForMessages(interval);
    }
    if (waitForEvent && timedOut && engine.PendingEvent().empty()) engine.SetPendingEvent(U"TIMER");
}

// @EVENT(): the pending event, which is then taken.
void Event(FunctionCall& call) {
    call.NextArgument();
    ScriptEngine& engine = call.Engine();
    call.result = engine.PendingEvent();
    engine.ClearPendingEvent();
}

// @DLGTEXT(name): what the user entered or chose in an EDIT, CHECK, COMBO, LIST or RADIO.
void DlgText(FunctionCall& call) {
    const Text name = call.NextArgument();
    ScriptEngine& engine = call.Engine();
    DialogRuntimeImpl* runtime = DialogRuntimeOf(engine);
    if (runtime == nullptr || !runtime->Showing()) {
        call.Fail(ScriptError::NoDialogShowing);
        return;
    }
    const Component* component = runtime->FindComponent(name);
    std::optional<Text> text = component != nullptr ? ComponentText(*component) : std::nullopt;
    if (!text) {
        call.Fail(ScriptError::InvalidControlName);
        return;
    }
    call.result = std::move(*text);
}

// @CLICK(letters[,top,left,bottom,right]...): the last click on a clickable picture. B the
// button, X and Y the position, R "1" when the position lies in the rectangle that
// follows (each R reads its own four numbers); other letters give nothing.
void Click(FunctionCall& call) {
    const Text letters = UpperAsciiCopy(call.NextArgumentOr(U"XY"));
    DialogRuntimeImpl* runtime = DialogRuntimeOf(call.Engine());
    const ClickDetails click = runtime != nullptr ? runtime->Session().click : ClickDetails{};
    for (char32_t letter : letters) {
        switch (letter) {
            case U'B':
                call.AppendField(click.button);
                break;
            case U'X':
                call.AppendField(IntegerText(click.x));
                break;
            case U'Y':
                call.AppendField(IntegerText(click.y));
                break;
            case U'R': {
                int32_t bounds[4];
                for (int32_t& bound : bounds)
                    bound = ToInteger(call.NextArgument());
                const auto [top, left, bottom, right] = bounds;
                if (top <= click.y && click.y <= bottom && left <= click.x && click.x <= right)
                    call.AppendField(U"1");
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace

void AttachDialogEvents(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    engine.AttachCommand(Command::Wait, Wait);
    evaluator.Attach(FunctionId::Event, Event);
    evaluator.Attach(FunctionId::DlgText, DlgText);
    evaluator.Attach(FunctionId::Click, Click);
}
