// SPDX-License-Identifier: MIT
// Control flow on line indexes: labels, GOTO, GOSUB/EXIT, IF/ELSE/END, REPEAT/UNTIL.
#include <algorithm>

#include "engine/block_lines.h"
#include "engine/engine_library.h"
#include "engine/script_engine.h"

namespace {

constexpr auto kBlockWords = KeywordTable<BlockLine>(
    "IFELSEND", {{"IF", BlockLine::If}, {"ELSE", BlockLine::Else}, {"END", BlockLine::End}});

}  // namespace

BlockLine ClassifyBlockLine(const Text& line) {
    TextView trimmed = TrimControl(line);
    size_t blank = trimmed.find(U' ');
    TextView word = trimmed.substr(0, blank);
    if (word.empty()) return BlockLine::Ordinary;
    const char32_t first = UpperAscii(word[0]);
    if (first != U'E' && first != U'I') return BlockLine::Ordinary;
    BlockLine kind = BlockLine::Ordinary;
    kBlockWords.Find(UpperAsciiCopy(word), kind);
    return kind;
}

namespace {

// Trimmed condition: true when anything but blanks and control characters is left.
bool ReadCondition(ScriptEngine& engine) {
    return engine.NextCondition();
}

// Finds the first label line whose name equals the target (ASCII case ignored) and
// makes it the current line; error 12 when there is none, with the label looked for, as
// the line gave it, as the error's detail.
void FindLabel(ScriptEngine& engine) {
    const int32_t remembered = engine.CurrentLine();
    const Text& target = engine.RequiredParameterInPlace();
    if (engine.Failed()) return;
    // The upper-cased copy keeps its capacity from jump to jump, so a loop of jumps
    // allocates nothing.
    static Text upperTarget;
    upperTarget.assign(target);
    UpperAsciiInPlace(upperTarget);
    const int32_t line = engine.FindLabelLine(upperTarget);
    if (line >= 0) {
        engine.SetCurrentLine(line);
        engine.LoadCursorLine(line);
        return;
    }
    Text detail = Ascii("Label: ");
    detail += target;
    engine.Fail(ScriptError::LabelNotFound, detail);
    engine.SetCurrentLine(remembered);
}

// Skips forward from the current line to the matching ELSE or END (countElse) or to the
// matching END only; error 9 when the script ends first.
void SkipBlock(ScriptEngine& engine, bool countElse) {
    const auto& lines = engine.ScriptLines();
    const int32_t count = int32_t(lines.size());
    int level = 1;
    int32_t i = engine.CurrentLine();
    do {
        ++i;
        if (i < count) {
            switch (ClassifyBlockLine(lines[size_t(i)])) {
                case BlockLine::If:
                    ++level;
                    break;
                case BlockLine::Else:
                    if (countElse && level == 1) level = 0;
                    break;
                case BlockLine::End:
                    --level;
                    break;
                case BlockLine::Ordinary:
                    break;
            }
        }
    } while (level >= 1 && i < count);
    if (i < count) {
        engine.SetCurrentLine(i);
    } else {
        engine.Fail(ScriptError::MissingEndOrElse);
        engine.LoadCursorLine(engine.CurrentLine());
    }
}

void Goto(ScriptEngine& engine) {
    FindLabel(engine);
}

void Gosub(ScriptEngine& engine) {
    ++engine.Stacks().gosubDepth;
    if (engine.Stacks().gosubDepth < kStackLimit)
        engine.Stacks().gosubStack[size_t(engine.Stacks().gosubDepth)] = {
            engine.CurrentLine(), engine.Stacks().repeatDepth};
    else
        engine.Fail(ScriptError::NestedTooDeeply);
    if (!engine.Failed()) FindLabel(engine);
}

void Exit(ScriptEngine& engine) {
    if (engine.Stacks().gosubDepth <= 0) {
        engine.Finish();
        return;
    }
    const GosubEntry& entry =
        engine.Stacks().gosubStack[size_t(std::min(engine.Stacks().gosubDepth, kStackLimit - 1))];
    engine.SetCurrentLine(entry.lineIndex);
    engine.Stacks().repeatDepth = entry.repeatDepth;
    --engine.Stacks().gosubDepth;
}

void If(ScriptEngine& engine) {
    if (!ReadCondition(engine)) SkipBlock(engine, true);
}

void Else(ScriptEngine& engine) {
    SkipBlock(engine, false);
}

void Nothing(ScriptEngine&) {}

void Repeat(ScriptEngine& engine) {
    ++engine.Stacks().repeatDepth;
    if (engine.Stacks().repeatDepth < kStackLimit)
        engine.Stacks().repeatStack[size_t(engine.Stacks().repeatDepth)] = engine.CurrentLine();
    else
        engine.Fail(ScriptError::NestedTooDeeply);
}

void Until(ScriptEngine& engine) {
    if (engine.Stacks().repeatDepth < 1) {
        engine.Fail(ScriptError::UntilWithoutRepeat);
        return;
    }
    if (ReadCondition(engine))
        --engine.Stacks().repeatDepth;
    else
        engine.SetCurrentLine(
            engine.Stacks()
                .repeatStack[size_t(std::min(engine.Stacks().repeatDepth, kStackLimit - 1))]);
}

void Stop(ScriptEngine& engine) {
    engine.Finish();
}

void Break(ScriptEngine& engine) {
    engine.PauseAtBreak();
}

}  // namespace

void AttachControlFlowCommands(ScriptEngine& engine) {
    engine.AttachCommand(Command::Goto, Goto);
    engine.AttachCommand(Command::Gosub, Gosub);
    engine.AttachCommand(Command::Exit, Exit);
    engine.AttachCommand(Command::If, If);
    engine.AttachCommand(Command::Else, Else);
    engine.AttachCommand(Command::End, Nothing);
    engine.AttachCommand(Command::Rem, Nothing);
    engine.AttachCommand(Command::Repeat, Repeat);
    engine.AttachCommand(Command::Until, Until);
    engine.AttachCommand(Command::Stop, Stop);
    engine.AttachCommand(Command::Break, Break);
}
