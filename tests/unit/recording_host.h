// SPDX-License-Identifier: MIT
// A host for engine tests: it shows nothing and records what the engine asked of it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/host.h"

// Records the texts of message boxes, counts the pumps of window messages, and names
// caption as the script; a test that traces records the lines its trace hook was told in
// highlighted.
class RecordingHost : public EngineHost {
  public:
    explicit RecordingHost(Text scriptCaption) : caption(std::move(scriptCaption)) {}

    void ProcessMessages() override { ++pumps; }
    int ShowMessage(TextView, TextView text, int) override {
        shown.push_back(ToUtf8(text));
        return 1;
    }
    int MessageBoxPause() const override { return pause; }
    void Beep() override {}
    Text ScriptCaption() override { return caption; }

    Text caption;
    int pumps = 0;
    int pause = 0;
    std::vector<std::string> shown;
    std::vector<int> highlighted;
};
