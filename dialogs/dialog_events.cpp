// Waiting for dialog events (WAIT) and reading them: @EVENT, @DLGTEXT and @CLICK.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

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

// Sleeps for one poll interval while serving window messages as they arrive (repainting,
// the dialog's own events, the environment's Stop), then serves what is still waiting.
// Without an application there is nothing to serve but the host's own checks.
void SleepOnePoll(ScriptEngine& engine, int interval) {
    if (QCoreApplication::instance() != nullptr) {
        // The wake-up timer is precise and restarted for what is left: a coarse one may
        // fire a little early and leave the wait blocked with nothing to wake it.
        QDeadlineTimer deadline(interval, Qt::PreciseTimer);
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        for (;;) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0 || engine.StopRequested()) break;
            wake.start(int(left));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    } else {
        platform::SleepMilliseconds(interval);
    }
    engine.Host().ProcessMessages();
}

// Blocks in the event loop until something arrives (a window message, a timer, a posted
// event, the interrupt signal's wake-up), or until the deadline when there is one, and
// serves it. No timer runs when there is no deadline, so an idle wait costs nothing.
// Without an application there is no event loop to block in: one poll interval is slept.
void BlockForMessages(ScriptEngine& engine, std::optional<int64_t> deadline, int interval) {
    if (QCoreApplication::instance() == nullptr) {
        int sleep = interval;
        if (deadline) {
            const int64_t left = (*deadline - platform::MonotonicNanoseconds() + 999999) / 1000000;
            sleep = int(std::clamp<int64_t>(left, 0, interval));
        }
        platform::SleepMilliseconds(sleep);
        engine.Host().ProcessMessages();
        return;
    }
    QTimer wake;
    if (deadline) {
        const int64_t left = (*deadline - platform::MonotonicNanoseconds() + 999999) / 1000000;
        if (left <= 0) return;
        wake.setSingleShot(true);
        // Precise: a coarse timer may fire a little early and leave the wait with nothing
        // to wake it until the next message.
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(int(std::min<int64_t>(left, INT32_MAX)));
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    engine.Host().ProcessMessages();
}

// WAIT [EVENT][,seconds]: EVENT waits until an event is pending; a number (anything that
// is not a whole number of at least 1 counts as 1) is a time-out in whole seconds, the
// last one counting from when it was read. WAIT EVENT that times out with nothing
// pending leaves TIMER. Every form returns on the stop request.
//
// The first poll interval (OPTION SLEEPTIME) is slept as it always was, so an event that
// is already pending is seen after it; after that the wait blocks until something
// happens, and sees an event as soon as it arrives.
void Wait(ScriptEngine& engine) {
    bool waitForEvent = false;
    std::optional<int64_t> deadline;
    Text parameter = engine.NextParameter();
    do {
        if (EqualsIgnoringAsciiCase(parameter, U"EVENT")) {
            waitForEvent = true;
        } else {
            const int32_t seconds = ToInteger(parameter);
            deadline =
                platform::MonotonicNanoseconds() + int64_t(seconds >= 1 ? seconds : 1) * 1000000000;
        }
        engine.ReadParameter(parameter);
    } while (!parameter.empty());
    if (engine.Failed()) return;

    const int interval =
        engine.options.sleepTime > 0 ? engine.options.sleepTime : kShortestIdlePoll;
    bool timedOut = false;
    SleepOnePoll(engine, interval);
    for (;;) {
        // Nanoseconds, so that a wait always lasts its full time.
        if (deadline) timedOut = platform::MonotonicNanoseconds() >= *deadline;
        if ((waitForEvent && !engine.pendingEvent.empty()) || timedOut || engine.StopRequested())
            break;
        BlockForMessages(engine, deadline, interval);
    }
    if (waitForEvent && timedOut && engine.pendingEvent.empty()) engine.pendingEvent = U"TIMER";
}

// @EVENT(): the pending event, which is then taken.
void Event(FunctionCall& call) {
    call.NextArgument();
    ScriptEngine& engine = call.Engine();
    call.result = engine.pendingEvent;
    engine.pendingEvent.clear();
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
