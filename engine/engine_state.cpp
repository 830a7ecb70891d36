// SPDX-License-Identifier: MIT
// The read-only view of a run's state.
#include "engine/engine_state.h"

#include <algorithm>

#include "engine/script_engine.h"

namespace {

const StringList* ListOf(const ScriptEngine& engine, int n) {
    return engine.ListOrNull(n);
}

}  // namespace

TextView EngineStateView::Parameter(int n) const {
    if (n < 1 || n > 9) return {};
    return engine_.ValueOfSlot(ValueSlotOf(char32_t(U'0' + n)));
}

TextView EngineStateView::Variable(char32_t letter) const {
    const char32_t upper = UpperAscii(letter);
    if (upper < U'A' || upper > U'Z') return {};
    return engine_.ValueOfSlot(ValueSlotOf(upper));
}

bool EngineStateView::ListExists(int n) const {
    return ListOf(engine_, n) != nullptr;
}

int EngineStateView::ListCount(int n) const {
    const StringList* list = ListOf(engine_, n);
    // A missing list and an empty one both give 0; ListExists tells them apart.
    return list != nullptr ? list->Count() : 0;
}

Text EngineStateView::ListItem(int n, int index) const {
    const StringList* list = ListOf(engine_, n);
    if (list == nullptr || index < 0 || index >= list->Count()) return {};
    return list->Item(index);
}

int EngineStateView::ListPosition(int n) const {
    const StringList* list = ListOf(engine_, n);
    return list != nullptr ? list->Cursor() : 0;
}

bool EngineStateView::Status() const {
    return engine_.Status();
}

int32_t EngineStateView::CurrentLine() const {
    return engine_.CurrentLine();
}

bool EngineStateView::Finished() const {
    return engine_.Finished();
}

int EngineStateView::GosubDepth() const {
    return std::clamp(engine_.Stacks().gosubDepth, 0, kStackLimit - 1);
}

int32_t EngineStateView::GosubLine(int n) const {
    if (n < 1 || n > GosubDepth()) return -1;
    return engine_.Stacks().gosubStack[size_t(n)].lineIndex;
}
