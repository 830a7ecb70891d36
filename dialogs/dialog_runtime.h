// SPDX-License-Identifier: MIT
// The dialog runtime of one engine: the script's one dialog, its session state and the
// application it needs.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dialogs/dlg_form.h"
#include "engine/host.h"
#include "platform/gui/settings_store.h"

class QApplication;
class ScriptEngine;

// Installed in every engine that has a function evaluator and owned by the engine. It
// holds at most one dialog form. The form lives from a successful DIALOG CREATE until the
// run finishes (the engine then calls Close); the session state (click details, the last
// drop, the stay-on-top option) outlives each form.
//
// Programs without a QApplication (gvrun --console) get one created here on first use;
// the console host has already chosen Qt's offscreen platform, so the dialog is built
// and works the same, unseen.
class DialogRuntimeImpl final : public DialogRuntime {
  public:
    explicit DialogRuntimeImpl(ScriptEngine& engine);
    ~DialogRuntimeImpl() override;

    // DialogRuntime
    bool Showing() override { return form_ != nullptr && showing_; }
    void Close() override;
    bool SetControlValue(TextView name, TextView value) override;
    void RestoreCursor() override;
    void ClearOnTop() override { session_.stayOnTop = false; }

    std::unique_ptr<StringList> FindList(TextView name) override;
    std::optional<std::vector<Text>> TakeDroppedFiles() override;
    platform::DdeClient* DdeConversation() override {
        return Showing() ? &form_->DdeClientConv() : nullptr;
    }

    // A QApplication for the dialogs, created when the program has none. False when the
    // program runs a plain QCoreApplication, on which no window can be built.
    bool EnsureApplication();

    // The showing dialog, or null.
    TDlgForm* Form() { return Showing() ? form_.get() : nullptr; }
    // Makes a completely built form the showing dialog and shows it.
    void ShowForm(std::unique_ptr<TDlgForm> form);
    // The component of the showing dialog named name when name is a valid identifier.
    Component* FindComponent(TextView name);

    DialogSession& Session() { return session_; }
    // Where DLGTYPE SAVEPOS dialogs keep their placement: the program's settings.
    SettingsStore& Placements() { return placements_; }
    // Set by a DLGTYPE ONTOP element, cleared for every new run.
    bool StayOnTop() const { return session_.stayOnTop; }
    // The hourglass for the whole program (true) or the default cursor (false).
    void SetWaitCursor(bool wait);

  private:
    ScriptEngine& engine_;
    DialogSession session_;
    SettingsStore placements_;
    std::unique_ptr<TDlgForm> form_;
    bool showing_ = false;
    bool waitCursor_ = false;
};

// The dialog runtime installed in engine; null when there is none.
DialogRuntimeImpl* DialogRuntimeOf(ScriptEngine& engine);
