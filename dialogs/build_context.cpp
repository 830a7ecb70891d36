// SPDX-License-Identifier: MIT
// The two build contexts of dialog forms: the script's dialog and a design copy.
#include "dialogs/build_context.h"

#include "engine/script_engine.h"

// Fills a dialog's build context either with callbacks into a running script engine or with design
// mode and an error recorder. The callbacks refer to the engine or recorder, which must outlive
// the context, while the folder and settings key are stored as they are at the call.
DialogBuildContext EngineDialogContext(ScriptEngine& engine, SettingsStore* placements) {
    DialogBuildContext context;
    context.placements = placements;
    context.fail = [&engine](ScriptError error) { engine.Fail(error); };
    context.scriptFolder = engine.ScriptDirectory();
    context.settingsKey = engine.ScriptKey();
    context.raiseEvent = [&engine](Text event) { engine.SetPendingEvent(std::move(event)); };
    context.mayClose = [&engine] { return engine.Finished(); };
    return context;
}

ErrorSink RecordedErrors::Sink() {
    return [this](ScriptError error) { codes_.push_back(error); };
}

DialogBuildContext DesignDialogContext(RecordedErrors& errors, Text scriptFolder,
                                       std::vector<Text>* designEvents) {
    // With raiseEvent and mayClose left empty, the copy reaches no run.
    DialogBuildContext context;
    context.fail = errors.Sink();
    context.scriptFolder = std::move(scriptFolder);
    context.designMode = true;
    context.designEvents = designEvents;
    return context;
}
