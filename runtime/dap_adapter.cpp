// SPDX-License-Identifier: MIT
// gvrun --dap: the debug adapter, a second host of the engine that speaks the Debug
// Adapter Protocol on standard input and output.
#include "runtime/dap_adapter.h"

#include <poll.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "platform/gui/application.h"
#include "runtime/hosts.h"
#include "runtime/libraries.h"
#include "runtime/script_source.h"

namespace {

// Messages in both directions: "Content-Length: N", a blank line, N bytes of JSON.
class Channel {
  public:
    // The next message, waiting at most timeoutMs (-1: until one comes). False when none
    // came in time; closed() tells the end of the input.
    bool Next(int timeoutMs, QJsonObject& message) {
        // One read can bring several messages, so the buffer is tried before waiting; a second
        // message that came with the first is delivered at once. The input is read with read() and
        // not through stdio, because poll() cannot see bytes that stdio has already taken into its
        // own buffer.
        for (;;) {
            if (TakeBuffered(message)) return true;
            if (closed_) return false;
            pollfd fd{0, POLLIN, 0};
            if (::poll(&fd, 1, timeoutMs) <= 0) return false;
            char chunk[65536];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            // A read error counts as the end of the input, just as a read of 0 bytes does.
            if (n <= 0) {
                closed_ = true;
                return false;
            }
            buffer_.append(chunk, size_t(n));
            // After the first wait only what has already arrived is taken. With half a message in
            // the buffer, Next therefore returns false even for a timeout of -1; the half stays in
            // buffer_ and the caller has to call again.
            timeoutMs = 0;
        }
    }
    bool Closed() const { return closed_ && buffer_.empty(); }

    // Taken by value because the sequence number is added here; the first message sent gets 1.
    // Everything the adapter writes to standard output has to go through here, since a stray byte
    // between two messages would break the framing.
    void Send(QJsonObject message) {
        message["seq"] = ++seq_;
        const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
        // The length counts the UTF-8 bytes of the body, not its characters. The flush below is
        // needed because the client may wait for this message before it sends another.
        std::printf("Content-Length: %lld\r\n\r\n", static_cast<long long>(body.size()));
        std::fwrite(body.constData(), 1, size_t(body.size()), stdout);
        std::fflush(stdout);
    }
    void Event(const QString& name, const QJsonObject& body = {}) {
        Send({{"type", "event"}, {"event", name}, {"body", body}});
    }
    // A non-empty error makes the response a failure and becomes its message. The default body is
    // an empty object; passing Null leaves the body out altogether, as the refusals do.
    void Respond(const QJsonObject& request, const QJsonValue& body = QJsonObject(),
                 const QString& error = QString()) {
        QJsonObject response{{"type", "response"},
                             {"request_seq", request["seq"]},
                             {"command", request["command"]},
                             {"success", error.isEmpty()}};
        if (!error.isEmpty()) response["message"] = error;
        if (!body.isNull()) response["body"] = body;
        Send(response);
    }

  private:
    // Removes one complete message from the front of the buffer, or returns false and leaves an
    // incomplete one for later. For "Content-Length: 20" the header ends at 18, the body starts at
    // 22, and 42 bytes must have arrived.
    bool TakeBuffered(QJsonObject& message) {
        const size_t end = buffer_.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        const std::string header = buffer_.substr(0, end);
        const size_t at = header.find("Content-Length:");
        // 15 is the length of "Content-Length:", and atol skips the blank after it. Other header
        // fields are ignored. Lengths above 64 MiB are refused, so that a bad header cannot make
        // the buffer grow without limit.
        const long length = at == std::string::npos ? -1 : std::atol(header.c_str() + at + 15);
        if (length < 0 || length > (64l << 20)) {
            buffer_.erase(0, end + 4);  // a header without a usable length: dropped
            return false;
        }
        if (buffer_.size() < end + 4 + size_t(length)) return false;
        // A body that is not a JSON object gives an empty object here, which Handle then treats as
        // a request with an empty command.
        message = QJsonDocument::fromJson(
                      QByteArray::fromStdString(buffer_.substr(end + 4, size_t(length))))
                      .object();
        buffer_.erase(0, end + 4 + size_t(length));
        return true;
    }

    std::string buffer_;
    bool closed_ = false;
    int seq_ = 0;
};

// The functions that change nothing of a run (no list cursor, no pending event, no
// prompt, no file or window): the only calls evaluate admits, so that looking at a
// value never changes what the script does next.
bool ReadOnlyFunction(FunctionId id) {
    switch (id) {
        case FunctionId::Asc:
        case FunctionId::Chr:
        case FunctionId::Cr:
        case FunctionId::Alt:
        case FunctionId::Ctrl:
        case FunctionId::Esc:
        case FunctionId::Ext:
        case FunctionId::Len:
        case FunctionId::Hex:
        case FunctionId::Key:
        case FunctionId::Name:
        case FunctionId::Path:
        case FunctionId::Pos:
        case FunctionId::SubStr:
        case FunctionId::Shift:
        case FunctionId::Tab:
        case FunctionId::Trim:
        case FunctionId::Upper:
        case FunctionId::Sum:
        case FunctionId::Succ:
        case FunctionId::Pred:
        case FunctionId::Prod:
        case FunctionId::Div:
        case FunctionId::Diff:
        case FunctionId::Equal:
        case FunctionId::Greater:
        case FunctionId::FAdd:
        case FunctionId::FSub:
        case FunctionId::FMul:
        case FunctionId::FDiv:
        case FunctionId::FLn:
        case FunctionId::FExp:
        case FunctionId::Format:
        case FunctionId::Not:
        case FunctionId::Numeric:
        case FunctionId::Zero:
        case FunctionId::Ok:
        case FunctionId::Count:
        case FunctionId::Item:
        case FunctionId::Index:
        case FunctionId::RetCode:
        case FunctionId::Env:
        case FunctionId::DateTime:
            return true;
        // A function is refused unless it is listed above, so one added to the engine stays out of
        // evaluate until someone has decided that it changes nothing.
        default:
            return false;
    }
}

// The first call in expression that is not read-only, as written; empty when there is
// none. Names are found as the evaluator finds them (the first "(" after the name).
QString RefusedCall(TextView expression) {
    // Looks at every @ and not just the outermost call, so calls inside arguments are checked too:
    // in "@SUM(@LEN(abc),1)" the @ at 0 gives SUM and the @ at 5 gives LEN. Without a following
    // "(" the rest of the text is taken as the name.
    for (size_t at = expression.find(U'@'); at != TextView::npos;
         at = expression.find(U'@', at + 1)) {
        const size_t open = expression.find(U'(', at + 1);
        const Text name = UpperAsciiCopy(
            expression.substr(at + 1, open == TextView::npos ? TextView::npos : open - at - 1));
        FunctionId id;
        if (!FindFunction(name, id) || !ReadOnlyFunction(id)) return "@" + ToQString(name);
    }
    return {};
}

// The console host with its messages as output events and no terminal prompts: the
// terminal's input and output carry the protocol.
class AdapterHost : public ConsoleHost {
  public:
    // The channel is held by reference and has to outlive the host. ShowHelp and Beep need no
    // override, because the inherited ones write to standard error and leave the protocol's stream
    // alone.
    AdapterHost(Text caption, Channel& channel, std::function<void()> serve)
        : ConsoleHost(std::move(caption)), channel_(channel), serve_(std::move(serve)) {}
    void ProcessMessages() override {
        ConsoleHost::ProcessMessages();
        // This is how requests get in while the script runs: the engine's pass calls the host, and
        // serve answers what has arrived before the pass goes on.
        serve_();
    }
    // A stop comes from the client instead, as a pause, terminate or disconnect request that calls
    // RequestStop.
    bool InterruptRequested() override { return false; }
    int ShowMessage(TextView, TextView text, int flags) override {
        constexpr int kExclamationIcon = 48;
        // The icon sits in bits 4 to 7 of flags: 49 is 0x31, which leaves 0x30, or 48, and goes to
        // stderr. The result 1 is that of the OK button.
        channel_.Event("output",
                       {{"category", (flags & 0xF0) == kExclamationIcon ? "stderr" : "stdout"},
                        {"output", ToQString(text) + "\n"}});
        return 1;
    }
    // A question has no one to answer it: it is shown and answered Cancel (or No).
    int AskMessage(TextView title, TextView text, int flags) override {
        // Flags of 0 drop the question's icon, so a question goes to the stdout category even when
        // it carries the exclamation icon.
        ShowMessage(title, text, 0);
        const int buttons = flags & 0xF;
        // The low four bits choose the buttons. Styles 3 (Yes, No, Cancel) and 4 (Yes, No) are
        // answered 7, No; style 1 (OK, Cancel) is answered 2, Cancel.
        return buttons == 3 || buttons == 4 ? 7 : 2;
    }
    // Shows the prompt and reports a cancelled box, leaving the answer untouched. The inherited
    // version would read standard input and swallow the client's next request as the answer.
    bool InputBox(TextView, TextView prompt, TextView, Text&) override {
        ShowMessage({}, prompt, 0);
        return false;
    }
    // Both choosers report a cancelled choice without asking, again because the inherited ones
    // read standard input.
    bool ChooseFile(TextView, TextView, Text&) override { return false; }
    bool ChooseFolder(TextView, Text&) override { return false; }

  private:
    Channel& channel_;
    std::function<void()> serve_;
};

// The desktop host for "console": false: the script's windows and message boxes on the
// desktop, and the protocol served between them. (While a modal message box waits, the
// requests wait with it.)
class DesktopAdapterHost : public DesktopHost {
  public:
    explicit DesktopAdapterHost(std::function<void()> serve) : serve_(std::move(serve)) {}
    void ProcessMessages() override {
        DesktopHost::ProcessMessages();
        serve_();
    }

  private:
    std::function<void()> serve_;
};

// One debug session for one script. Run reads requests while the script is paused or not started;
// Go runs a pass, and during it the host calls Serve, which handles requests deeper in the same
// call stack. So Handle can be entered in the middle of RunScript, and duringPass tells it so.
// engine_ is null until a launch succeeds, ended_ means the end was announced, and done_ leaves
// the loop.
class Adapter {
  public:
    int Run() {
        QJsonObject request;
        while (!done_) {
            if (!channel_.Next(-1, request)) {
                // False without a closed input means that only part of a message came or that the
                // wait was interrupted, so the loop waits again.
                if (channel_.Closed()) break;
                continue;
            }
            Handle(request, false);
            // The pass starts only here, after Handle has returned, so the response to continue or
            // a step is sent before any event of the pass, and a pass is never started from within
            // another.
            if (runPending_) Go();
        }
        // The script's own exit code travels in the exited event, not in this result.
        return 0;
    }

  private:
    // Handles one request; during a pass only those that do not need a paused run.
    void Handle(const QJsonObject& request, bool duringPass) {
        // The order of the branches matters. Those before the duringPass test are answered at any
        // time, so they must cope with a running script and with a null engine_; those after the
        // engine_ test may use the engine freely and run only between passes.
        const QString command = request["command"].toString();
        const QJsonObject args = request["arguments"].toObject();
        if (command == "initialize") {
            // Announcing configurationDone makes the client send it once its breakpoints are set,
            // and that request is what starts the script.
            channel_.Respond(request, QJsonObject{{"supportsConfigurationDoneRequest", true},
                                                  {"supportsEvaluateForHovers", false},
                                                  {"supportsTerminateRequest", true}});
            channel_.Event("initialized");
        } else if (command == "launch") {
            Launch(request, args);
        } else if (command == "setBreakpoints") {
            SetBreakpoints(request, args);
        } else if (command == "setExceptionBreakpoints") {
            channel_.Respond(request, QJsonObject{{"breakpoints", QJsonArray()}});
        } else if (command == "configurationDone") {
            channel_.Respond(request);
            if (engine_) runPending_ = true;
        } else if (command == "threads") {
            // The script is shown as a single thread; the stopped events name the same id, 1.
            channel_.Respond(
                request,
                QJsonObject{{"threads", QJsonArray{QJsonObject{{"id", 1}, {"name", "script"}}}}});
        } else if (command == "pause") {
            // Only asks for the stop. The response goes out now, and Go sends the stopped event
            // with the reason "pause" once RunScript has returned. Between passes there is nothing
            // to stop.
            if (engine_ && duringPass) engine_->RequestStop();
            channel_.Respond(request);
        } else if (command == "disconnect" || command == "terminate") {
            if (engine_ && duringPass) engine_->RequestStop();
            channel_.Respond(request);
            // After terminate the loop goes on and still answers requests; disconnect leaves it.
            // The end is announced here at once, and ended_ then keeps Go silent when the stopped
            // pass returns.
            if (command == "disconnect") done_ = true;
            if (!ended_) End(0);
        } else if (duringPass) {
            channel_.Respond(request, QJsonValue::Null, "the script is running");
        } else if (!engine_ && command != "initialize") {
            channel_.Respond(request, QJsonValue::Null, "no script was launched");
        } else if (failed_ && (command == "continue" || command == "next" || command == "stepIn" ||
                               command == "stepOut")) {
            // The run is over after a script error: going on ends it with the error's code.
            channel_.Respond(request);
            // An exit status holds eight bits, so error 12 ends with 12 but error 300 with 255; an
            // unexpected failure ends with 70. Until one of these four commands comes, the stack,
            // the variables and evaluate still work on the failed run.
            End(failure_->status == RunStatus::Unexpected ? 70
                                                          : std::min(failure_->errorCode, 255));
        } else if (command == "continue") {
            // Clears the mode that an earlier step left on; otherwise the run would pause again as
            // a step.
            engine_->SetSingleStep(false);
            channel_.Respond(request, QJsonObject{{"allThreadsContinued", true}});
            runPending_ = true;
        } else if (command == "next" || command == "stepIn" || command == "stepOut") {
            // The three step commands do the same thing, the engine's single step; a GOSUB is
            // neither stepped over nor run to its end.
            engine_->SetSingleStep(true);
            channel_.Respond(request);
            runPending_ = true;
        } else if (command == "stackTrace") {
            channel_.Respond(request, StackTrace());
        } else if (command == "scopes") {
            channel_.Respond(request, Scopes());
        } else if (command == "variables") {
            channel_.Respond(request, Variables(args["variablesReference"].toInt()));
        } else if (command == "evaluate") {
            Evaluate(request, args["expression"].toString());
        } else {
            channel_.Respond(request, QJsonValue::Null, "unsupported request " + command);
        }
    }

    void Launch(const QJsonObject& request, const QJsonObject& args) {
        if (engine_) {
            channel_.Respond(request, QJsonValue::Null, "a script was launched already");
            return;
        }
        const std::string program = args["program"].toString().toStdString();
        const bool console = args["console"].toBool(true);
        int status = 0;
        std::optional<ScriptSource> source = LoadScriptSource(program, status);
        if (!source) {
            channel_.Respond(request, QJsonValue::Null,
                             "cannot read " + args["program"].toString());
            return;
        }
        path_ = args["program"].toString();
        std::vector<std::string> parameters;
        for (const QJsonValue& a : args["args"].toArray())
            parameters.push_back(a.toString().toStdString());
        platform::SetOffscreenApplication(console);
        if (console) {
            host_ = std::make_unique<AdapterHost>(source->caption, channel_, [this] { Serve(); });
        } else {
            // Either variable is enough. The refusal comes before engine_ is created, so the
            // client may send launch again with "console": true.
            if (qEnvironmentVariableIsEmpty("DISPLAY") &&
                qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
                channel_.Respond(request, QJsonValue::Null,
                                 "no desktop to run on: set \"console\": true");
                return;
            }
            platform::EnsureApplication();
            auto desktop = std::make_unique<DesktopAdapterHost>([this] { Serve(); });
            desktop->SetScriptCaption(source->caption);
            host_ = std::move(desktop);
        }
        // The engine uses the host and the evaluator uses the engine, so they are created in this
        // order. From here on engine_ is set and a second launch is refused.
        engine_ = std::make_unique<ScriptEngine>(*host_);
        evaluator_ = std::make_unique<FunctionEvaluator>(*engine_);
        OpenRuntimeLibraries(*engine_, *evaluator_);
        engine_->LoadScript(std::move(source->script));
        // Only prepares the run; the script's first line waits for Go.
        engine_->PrepareRun(JoinParameters(parameters));
        // Breakpoints may arrive before launch, when they could only be stored; now there is a
        // script to set them on.
        for (int32_t line : pendingBreakpoints_)
            engine_->SetBreakpoint(line, true);
        channel_.Respond(request);
    }

    void SetBreakpoints(const QJsonObject& request, const QJsonObject& args) {
        std::vector<int32_t> lines;
        // One entry for each requested breakpoint, in the same order, because the client matches
        // the answers to its breakpoints by position.
        QJsonArray verified;
        for (const QJsonValue& b : args["breakpoints"].toArray()) {
            const int line = b.toObject()["line"].toInt();
            lines.push_back(line - 1);
            // A line the script does not have is kept but not verified (before launch the
            // script is not known yet).
            const bool onScript =
                line >= 1 && (!engine_ || size_t(line) <= engine_->ScriptLines().size());
            verified.append(QJsonObject{{"verified", onScript}, {"line", line}});
        }
        pendingBreakpoints_ = lines;
        if (engine_) {
            // Each request carries the whole set, so breakpoints that are no longer in it have to
            // be cleared first.
            engine_->ClearBreakpoints();
            for (int32_t line : lines)
                if (line >= 0) engine_->SetBreakpoint(line, true);
        }
        channel_.Respond(request, QJsonObject{{"breakpoints", verified}});
    }

    // Called by the host while a pass serves messages: requests that need no paused run.
    void Serve() {
        QJsonObject request;
        // A timeout of 0 never holds up the script. The loop takes every complete message; an
        // incomplete one stays in the channel until the next call.
        while (channel_.Next(0, request))
            Handle(request, true);
    }

    // Runs passes until the run pauses or ends, and says so.
    void Go() {
        runPending_ = false;
        // A continue or step after the script's end is acknowledged but runs nothing.
        if (ended_) return;
        const RunResult result = engine_->RunScript();
        if (ended_) return;  // disconnected during the pass
        switch (result.status) {
            case RunStatus::Paused: {
                const char* reason = result.pause == PauseReason::SingleStep    ? "step"
                                     : result.pause == PauseReason::StopRequest ? "pause"
                                                                                : "breakpoint";
                channel_.Event("stopped",
                               {{"reason", reason}, {"threadId", 1}, {"allThreadsStopped", true}});
                return;
            }
            case RunStatus::Failed:
            case RunStatus::Unexpected: {
                // Kept after the pass for two later uses: TopLine shows the failing line, and the
                // next continue or step takes the exit code from it.
                failure_ = result;
                const QString message = result.status == RunStatus::Unexpected
                                            ? "Unexpected error: " + ToQString(result.message)
                                            : ToQString(result.message) + " (error " +
                                                  QString::number(result.errorCode) + ")";
                const QString text =
                    message + (result.detail.empty() ? "" : "\n" + ToQString(result.detail));
                // Gives the place as path:line: so a failure with reportLine 4 and code 12 reads
                // "path:5: error 12: " and the message.
                channel_.Event("output", {{"category", "stderr"},
                                          {"output", QString("%1:%2: error %3: %4\n")
                                                         .arg(path_)
                                                         .arg(result.reportLine + 1)
                                                         .arg(result.errorCode)
                                                         .arg(ToQString(result.message))}});
                // A failure is reported as a pause and not as the end, so that the client can
                // still look at the stack and the variables.
                channel_.Event("stopped", {{"reason", "exception"},
                                           {"description", message},
                                           {"text", text},
                                           {"threadId", 1},
                                           {"allThreadsStopped", true}});
                failed_ = true;
                return;
            }
            case RunStatus::Finished:
            case RunStatus::NotRun:
                End(0);
                return;
        }
    }

    void End(int exitCode) {
        // Leaves done_ alone: the client can go on sending requests until it disconnects or closes
        // the input.
        ended_ = true;
        channel_.Event("exited", {{"exitCode", exitCode}});
        channel_.Event("terminated");
    }

    // The line shown for the top frame: the failing line after an error, else the line
    // that runs next.
    int32_t TopLine() const {
        if (failure_) return failure_->reportLine;
        return engine_->State().CurrentLine();
    }

    // Takes a line counted from 0 and shows it counted from 1. The source name is the part of the
    // path after the last slash: "/tmp/a/demo" gives "demo".
    QJsonObject Frame(int id, const QString& name, int32_t line) const {
        const QString file = path_.section('/', -1);
        return {{"id", id},
                {"name", name},
                {"line", line + 1},
                {"column", 1},
                {"source", QJsonObject{{"name", file}, {"path", path_}}}};
    }

    QJsonObject StackTrace() const {
        const EngineStateView state = engine_->State();
        QJsonArray frames{Frame(0, "line " + QString::number(TopLine() + 1), TopLine())};
        // Innermost first, as the client expects: at a GOSUB depth of 2 the frame ids are 0, 2, 1.
        for (int n = state.GosubDepth(); n >= 1; --n)
            frames.append(Frame(n, "GOSUB " + QString::number(n), state.GosubLine(n)));
        return {{"stackFrames", frames}, {"totalFrames", frames.size()}};
    }

    // The references that the client sends back to open a node. Lists 1 to 9 use 11 to 19, clear
    // of the three scopes, so list 4 is 14; 0 is the protocol's mark for a value with nothing to
    // open.
    static constexpr int kParameters = 1, kVariables = 2, kLists = 3, kListBase = 10;

    // The same scopes answer for whichever frame is selected, as parameters, variables and lists
    // belong to the run and not to a GOSUB level.
    QJsonObject Scopes() const {
        const auto scope = [](const QString& name, int reference) {
            return QJsonObject{
                {"name", name}, {"variablesReference", reference}, {"expensive", false}};
        };
        return {{"scopes", QJsonArray{scope("Parameters", kParameters),
                                      scope("Variables", kVariables), scope("Lists", kLists)}}};
    }

    static QJsonObject Variable(const QString& name, const QString& value, int reference = 0) {
        return {{"name", name}, {"value", value}, {"variablesReference", reference}};
    }

    // Reads the values afresh from the engine at each request. A reference outside the known ones,
    // such as the 0 that a missing argument gives, yields an empty list.
    QJsonObject Variables(int reference) const {
        const EngineStateView state = engine_->State();
        QJsonArray out;
        if (reference == kParameters) {
            for (int n = 1; n <= 9; ++n)
                out.append(Variable("%" + QString::number(n), ToQString(state.Parameter(n))));
        } else if (reference == kVariables) {
            for (char32_t v = U'A'; v <= U'Z'; ++v)
                out.append(
                    Variable(QString("%") + QChar(char16_t(v)), ToQString(state.Variable(v))));
            out.append(Variable("@OK()", state.Status() ? "1" : ""));
        } else if (reference == kLists) {
            for (int n = 1; n <= 9; ++n)
                if (state.ListExists(n))
                    out.append(Variable(QString("List %1").arg(n),
                                        QString("%1 items, at %2")
                                            .arg(state.ListCount(n))
                                            .arg(state.ListPosition(n)),
                                        kListBase + n));
        } else if (reference > kListBase && reference <= kListBase + 9) {
            const int n = reference - kListBase;
            for (int i = 0; i < state.ListCount(n); ++i)
                out.append(Variable(QString::number(i), ToQString(state.ListItem(n, i))));
        }
        return {{"variables", out}};
    }

    void Evaluate(const QJsonObject& request, const QString& expression) {
        const Text text = FromQString(expression);
        // Has to come before the evaluation, since a call takes effect as soon as the engine
        // evaluates it.
        if (const QString refused = RefusedCall(text); !refused.isEmpty()) {
            channel_.Respond(request, QJsonValue::Null,
                             refused +
                                 " is not evaluated here: only calls that change "
                                 "nothing of the run are");
            return;
        }
        Text value;
        int32_t error = 0;
        if (!engine_->EvaluateWhilePaused(text, value, error)) {
            channel_.Respond(request, QJsonValue::Null, "the script is running");
            return;
        }
        if (error > 0) {
            channel_.Respond(request, QJsonValue::Null,
                             QString::fromStdString(ErrorMessage(error)));
            return;
        }
        channel_.Respond(request,
                         QJsonObject{{"result", ToQString(value)}, {"variablesReference", 0}});
    }

    // Members are destroyed in reverse order, so the evaluator goes before the engine, the engine
    // before the host it refers to, and the host before the channel it writes to. Keep this order.
    Channel channel_;
    QString path_;
    std::unique_ptr<EngineHost> host_;
    std::unique_ptr<ScriptEngine> engine_;
    std::unique_ptr<FunctionEvaluator> evaluator_;
    std::vector<int32_t> pendingBreakpoints_;
    std::optional<RunResult> failure_;
    bool runPending_ = false;
    bool failed_ = false;
    bool ended_ = false;
    bool done_ = false;
};

}  // namespace

int RunDebugAdapter() {
    int status = 0;
    {
        // The inner block ends the adapter's life before the application is destroyed, which is
        // why status is declared outside it.
        Adapter adapter;
        status = adapter.Run();
    }
    // The application goes after the run's engine and windows, before the statics.
    platform::DestroyApplication();
    return status;
}
