// SPDX-License-Identifier: MIT
// What building a dialog form takes from whoever builds it: where errors go, the script's
// folder, the settings key, design mode, and the run the dialog belongs to.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/text.h"
#include "engine/script_error.h"

class ScriptEngine;
class SettingsStore;

// Receives the script errors of a build. The builder never stops on one: it finishes the
// element as far as it can and goes on, and the last error of an element is the one that
// counts, as in a run.
using ErrorSink = std::function<void(ScriptError)>;

// The context a dialog form is built in. A form only ever reaches the outside through
// it, so a design copy built with a context of its own cannot touch a run that is
// paused meanwhile: not its error code, not its pending event.
struct DialogBuildContext {
    ErrorSink fail;
    // The folder that picture and icon files named in a description are looked for in
    // when they are not found as they are (with its final "/"; empty: the names alone).
    Text scriptFolder;
    // The settings section under which DLGTYPE SAVEPOS keeps the dialog's placement, and
    // the settings it is kept in (none: the placement is not kept).
    Text settingsKey;
    SettingsStore* placements = nullptr;
    // Design mode: the controls are left unwired and raise nothing; the names of the
    // events they would raise are recorded instead.
    bool designMode = false;
    // Design mode: where the event names go (emptied when a form is created with this
    // context); none: the form keeps them itself (TDlgForm::DesignEventList).
    std::vector<Text>* designEvents = nullptr;
    // Hands a dialog event to the script (run mode only); none: events go nowhere.
    std::function<void(Text event)> raiseEvent;
    // Whether the dialog may close now; none: every close is refused, and the form lives
    // until its owner destroys it.
    std::function<bool()> mayClose;
};

// The context of the script's own dialog: errors become the engine's error code, events
// its pending event, and the dialog closes only once the run has finished. The script's
// folder and settings key are those of the pass that builds the dialog; a SAVEPOS
// placement goes to placements.
DialogBuildContext EngineDialogContext(ScriptEngine& engine, SettingsStore* placements = nullptr);

// Errors kept to themselves, apart from any run.
class RecordedErrors {
  public:
    // A sink that records into this object, which must outlive it.
    ErrorSink Sink();
    // The last code recorded, 0 when none was.
    int32_t LastCode() const { return codes_.empty() ? 0 : int32_t(codes_.back()); }
    const std::vector<ScriptError>& Codes() const { return codes_; }
    void Clear() { codes_.clear(); }

  private:
    std::vector<ScriptError> codes_;
};

// The context of a design copy (the dialog editor's): design mode, errors recorded in
// errors, no events, no closing by the copy's own close box.
DialogBuildContext DesignDialogContext(RecordedErrors& errors, Text scriptFolder,
                                       std::vector<Text>* designEvents = nullptr);
