// SPDX-License-Identifier: MIT
// Variables: assignment, ParseFields, SHIFT and PARSE.
#include "engine/engine_library.h"
#include "engine/script_engine.h"

Text* ScriptEngine::VariableNamed(TextView name) {
    // Only the second character names the slot: %ABC = 1 assigns %A.
    if (name.size() < 2 || name[0] != U'%') return nullptr;
    const int slot = ValueSlotOf(UpperAscii(name[1]));
    if (slot < 0) return nullptr;
    // The caller changes the text: the number it gave goes.
    ForgetInteger(slot);
    return &valueSlots_[size_t(slot)];
}

void ScriptEngine::AssignVariable(TextView name, TextView value) {
    if (!name.empty() && name[0] == U'%') {
        if (Text* slot = VariableNamed(name))
            *slot = value;
        else
            Fail(ScriptError::InvalidVariableName);
        return;
    }
    // Any other name is a dialog control's; without a dialog it is silently ignored.
    if (DialogShowing() && !dialog_->SetControlValue(name, value))
        Fail(ScriptError::InvalidVariableName);
}

void ScriptEngine::ParseFields(TextView textIn, TextView namesIn, char32_t separator) {
    Text text(textIn);
    Text names = UpperAsciiCopy(namesIn);
    for (;;) {
        size_t blanks = 0;
        while (blanks < text.size() && text[blanks] == U' ')
            ++blanks;
        text.erase(0, blanks);
        if (!text.empty()) {
            // i is the 1-based end of the field, as the field's separator position.
            size_t i = 1;
            // Quotes let a field hold the separator. With a comma as separator, "a,b",c loses its
            // quotes and i becomes 4, just past the quoted part, so the field is a,b. Without a
            // closing quote only the opening one is dropped.
            if (text[0] == U'"') {
                text.erase(0, 1);
                size_t close = text.find(U'"');
                if (close != Text::npos) {
                    text.erase(close, 1);
                    i = close + 1;
                }
            }
            while (i <= text.size() && text[i - 1] != separator)
                ++i;
            size_t semicolon = names.find(U';');
            Text name = names.substr(0, semicolon);
            names.erase(0, semicolon == Text::npos ? Text::npos : semicolon + 1);
            // An empty name, as between the semicolons of %A;;%B, uses up its field without
            // storing it.
            if (!name.empty()) AssignVariable(name, TextView(text).substr(0, i - 1));
            text.erase(0, std::min(i, text.size()));
        }
        // Names left over when the text runs out are not assigned, so their variables keep their
        // old values.
        if (text.empty() || names.empty()) break;
    }
}

namespace {

// The slots are copied in ascending order so that each value is read before it is overwritten.
void Shift(ScriptEngine& engine) {
    for (int k = 1; k <= 8; ++k)
        engine.Slot(k) = engine.Slot(k + 1);
    engine.Slot(9).clear();
}

void Parse(ScriptEngine& engine) {
    Text names = engine.RequiredParameter();
    Text text = engine.NextParameter();
    if (engine.Failed()) return;
    engine.ParseFields(text, names, engine.Options().fieldSeparator);
}

}  // namespace

void AttachVariableCommands(ScriptEngine& engine) {
    engine.AttachCommand(Command::Shift, Shift);
    engine.AttachCommand(Command::Parse, Parse);
}
