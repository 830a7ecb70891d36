// SPDX-License-Identifier: MIT
// The DIALOG command: creating the script's dialog and acting on its controls.
#include <QCursor>
#include <QMenu>

#include <stdexcept>
#include <string>

#include "base/packed_keyword_table.h"
#include "dialogs/dialog_runtime.h"
#include "dialogs/dialogs_library.h"
#include "dialogs/element_kinds.h"
#include "dialogs/task_icon.h"
#include "engine/script_engine.h"
#include "functions/function_evaluator.h"
#include "platform/gui/plain_text.h"

namespace {

enum class Subcommand : uint8_t {
    Title,
    Set,
    Focus,
    Clear,
    ClearSel,
    Close,
    Cursor,
    Hide,
    Enable,
    Disable,
    Show,
    Create,
    Popup
};

// A leading part selects a sub-command ("CR" is CREATE), "SETFOCUS" is SET, and "E" or
// "ABLE" select nothing.
constexpr auto kDialogSubcommands =
    KeywordTable<Subcommand>("TITLESETFOCUSCLEARCLEARSELCLOSECURSORHIDENABLEDISABLESHOWCREATEPOPUP",
                             {{"TITLE", Subcommand::Title},
                              {"SET", Subcommand::Set},
                              {"FOCUS", Subcommand::Focus},
                              {"CLEAR", Subcommand::Clear},
                              {"CLEARSEL", Subcommand::ClearSel},
                              {"CLOSE", Subcommand::Close},
                              {"CURSOR", Subcommand::Cursor},
                              {"HIDE", Subcommand::Hide},
                              {"ENABLE", Subcommand::Enable},
                              {"DISABLE", Subcommand::Disable},
                              {"SHOW", Subcommand::Show},
                              {"CREATE", Subcommand::Create},
                              {"POPUP", Subcommand::Popup}});

// Makes the next script line the line being scanned, from its first character (the rest
// of the current line after the mark is dropped). The continuation lines are not run as
// commands: the run goes on after the last of them. A mark on the script's last line has
// no line to continue with, a fault of the run that the host reports.
void ContinueOnNextLine(ScriptEngine& engine) {
    const int next = engine.CurrentLine() + 1;
    if (next >= int(engine.ScriptLines().size()))
        throw std::out_of_range("List index out of bounds (" + std::to_string(next) + ")");
    engine.ContinueOnLine(next);
}

void Create(ScriptEngine& engine, DialogRuntimeImpl& runtime) {
    if (runtime.Showing()) {
        engine.Fail(ScriptError::DialogExists);
        return;
    }
    const Text title = engine.RequiredParameter();
    engine.ReadGeometry();
    if (engine.Failed()) return;
    if (!runtime.EnsureApplication()) {
        engine.Fail(ScriptError::CannotCreateControl);
        return;
    }
    auto form = std::make_unique<TDlgForm>(EngineDialogContext(engine, &runtime.Placements()),
                                           &runtime.Session());
    form->setWindowTitle(platform::PlainWindowTitle(ToQString(title)));
    const auto& g = engine.Geometry();
    form->Place(g[0], g[1], g[2], g[3]);
    Text parameter;
    do {
        engine.ReadParameter(parameter);
        if (parameter.empty()) break;
        if (parameter[0] == U'-')
            ContinueOnNextLine(engine);
        else
            form->BuildElement(parameter);
    } while (!engine.Failed());
    // A dialog with an error in its description is never shown.
    if (engine.Failed()) return;
    runtime.ShowForm(std::move(form));
}

enum class Action { Focus, Enable, Disable, Show, Hide };

// FOCUS, ENABLE, DISABLE, SHOW and HIDE: an invalid name does nothing; a name the dialog
// does not own is error 23. A tray icon is switched on and off by ENABLE and DISABLE and
// is not touched by the others; TEXT and BITMAP take no focus.
void ControlAction(ScriptEngine& engine, DialogRuntimeImpl& runtime, Action action) {
    const Text name = engine.RequiredParameter();
    if (!IsValidIdentifier(name)) return;
    Component* component = runtime.FindComponent(name);
    if (component == nullptr) {
        engine.Fail(ScriptError::InvalidControlName);
        return;
    }
    if (auto* icon = qobject_cast<TTaskIcon*>(component->object.data())) {
        if (action == Action::Enable || action == Action::Disable)
            icon->SetActive(action == Action::Enable);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(component->object.data());
    if (widget == nullptr) return;
    switch (action) {
        case Action::Focus:
            if (KindOf(component->type).focusable) widget->setFocus(Qt::OtherFocusReason);
            break;
        case Action::Enable:
            widget->setEnabled(true);
            break;
        case Action::Disable:
            widget->setEnabled(false);
            break;
        case Action::Show:
            widget->show();
            break;
        case Action::Hide:
            widget->hide();
            break;
    }
}

void SetControl(ScriptEngine& engine, DialogRuntimeImpl& runtime) {
    const Text name = engine.RequiredParameter();
    const Text value = engine.NextParameter();
    Component* component = runtime.FindComponent(name);
    if (component == nullptr || !SetComponentValue(*component, value, engine))
        engine.Fail(ScriptError::InvalidControlName);
}

void ClearControl(ScriptEngine& engine, DialogRuntimeImpl& runtime, bool selectedOnly) {
    const Text name = engine.RequiredParameter();
    Component* component = runtime.FindComponent(name);
    if (component == nullptr || !ClearComponent(*component, selectedOnly))
        engine.Fail(ScriptError::InvalidControlName);
}

void DialogCommand(ScriptEngine& engine) {
    DialogRuntimeImpl* runtime = DialogRuntimeOf(engine);
    const Text word = engine.RequiredParameter();
    Subcommand subcommand{};
    const bool found = kDialogSubcommands.FindAt(
        engine.SubcommandPosition(word, kDialogSubcommands.packed), subcommand);
    const bool showing = runtime != nullptr && runtime->Showing();
    if (!(found && subcommand == Subcommand::Create) && !showing) {
        engine.Fail(ScriptError::NoDialogShowing);
        return;
    }
    if (runtime == nullptr) {
        engine.Fail(ScriptError::CannotCreateControl);
        return;
    }
    if (!found) {
        if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
        return;
    }
    switch (subcommand) {
        case Subcommand::Title: {
            const Text title = engine.RequiredParameter();
            runtime->Form()->setWindowTitle(platform::PlainWindowTitle(ToQString(title)));
            break;
        }
        case Subcommand::Set:
            SetControl(engine, *runtime);
            break;
        case Subcommand::Focus:
            ControlAction(engine, *runtime, Action::Focus);
            break;
        case Subcommand::Clear:
            ClearControl(engine, *runtime, false);
            break;
        case Subcommand::ClearSel:
            ClearControl(engine, *runtime, true);
            break;
        case Subcommand::Close:
            // Refused while the run goes on: only the CLOSE event results.
            runtime->Form()->close();
            break;
        case Subcommand::Cursor:
            runtime->SetWaitCursor(EqualsIgnoringAsciiCase(engine.NextParameter(), U"WAIT"));
            break;
        case Subcommand::Hide:
            ControlAction(engine, *runtime, Action::Hide);
            break;
        case Subcommand::Enable:
            ControlAction(engine, *runtime, Action::Enable);
            break;
        case Subcommand::Disable:
            ControlAction(engine, *runtime, Action::Disable);
            break;
        case Subcommand::Show:
            ControlAction(engine, *runtime, Action::Show);
            break;
        case Subcommand::Create:
            Create(engine, *runtime);
            break;
        case Subcommand::Popup:
            if (QMenu* menu = runtime->Form()->PopupMenu()) menu->popup(QCursor::pos());
            break;
    }
}

}  // namespace

void AttachDialogCommand(ScriptEngine& engine, FunctionEvaluator&) {
    engine.AttachCommand(Command::Dialog, DialogCommand);
}
