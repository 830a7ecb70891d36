// SPDX-License-Identifier: MIT
// The parameter scanner: commas, quotes, blanks, % references and the hand-over at @.
#include <algorithm>

#include "engine/script_engine.h"

// Scans, expands and returns the next parameter. The scan stops at a "," outside quotes
// or at the end of the line. Quoted text is taken literally (its commas do not separate,
// nothing in it is expanded, and a script can never put a quote into a parameter). The
// one blank written just before the end of the parameter is dropped; blanks before it,
// blanks in quotes and blanks in inserted values stay.
Text ScriptEngine::NextParameter() {
    // The parameter grows in a buffer that keeps its size from line to line and is then
    // copied out once, at its final length.
    if (parameterBufferInUse_) {
        Text out;
        ReadParameter(out);
        return out;
    }
    parameterBufferInUse_ = true;
    ReadParameter(parameterBuffer_);
    parameterBufferInUse_ = false;
    return parameterBuffer_;
}

bool ScriptEngine::NextCondition() {
    ReadParameter(conditionBuffer_);
    // Not empty after trimming: some character is neither a blank nor a control one.
    for (const char32_t ch : conditionBuffer_)
        if (ch > 32) return true;
    return false;
}

void ScriptEngine::ReadParameter(Text& out) {
    out.clear();
    LineCursor& c = cursor_;
    const int n = c.length;
    if (c.text == lineCall_.text && c.text != nullptr &&
        c.position == lineCall_.line->callEntry) {
        // The line's first parameter, which starts with a call it decoded.
        c.position = lineCall_.line->callAt;
        if (evaluator_->RunDecoded(*lineCall_.line->call, out)) {
            if (c.position <= n) ContinueParameter(out);
            return;
        }
        c.position = lineCall_.line->callEntry;
    }
    const char32_t* const text = c.text - 1;  // text[p] is the character at position p
    int p = c.position;
    if (p > n) return;
    while (p < n && text[p] == U' ')
        ++p;
    c.position = p;
    if (text[p] == U'@') {
        // Most parameters that compute something are one call to the end of the line.
        EvaluateCall(out);
        if (c.position > n) return;
    }
    ContinueParameter(out);
}

// Kept apart, so that a parameter that is one call does not pay for the scanner's frame.
[[gnu::noinline]] void ScriptEngine::ContinueParameter(Text& out) {
    LineCursor& c = cursor_;
    const char32_t* const text = c.text - 1;  // text[p] is the character at position p
    const int n = c.length;
    int p = c.position;
    size_t lastBlank = Text::npos;  // index in out of the blank remembered last
    while (p <= n) {
        const char32_t ch = text[p];
        if (ch == U',') break;
        switch (ch) {
            case U' ':
                lastBlank = out.size();
                out.push_back(U' ');
                ++p;
                break;
            case U'"': {
                // Literal up to the next quote; without one, the rest of the line.
                int q = p + 1;
                while (q < n && text[q] != U'"')
                    out.push_back(text[q++]);
                if (q <= n && text[q] != U'"') out.push_back(text[q]);
                p = q + 1;
                break;
            }
            case U'%':
                c.position = p;
                ExpandVariable(out);
                p = c.position;
                break;
            case U'@':
                c.position = p;
                EvaluateCall(out);
                p = c.position;
                break;
            default: {
                // A run of ordinary characters goes over in one piece.
                int q = p + 1;
                while (q <= n) {
                    const char32_t next = text[q];
                    if (next == U',' || next == U' ' || next == U'"' || next == U'%' ||
                        next == U'@')
                        break;
                    ++q;
                }
                AppendChars(out, text + p, size_t(q - p));
                p = q;
                break;
            }
        }
    }
    if (lastBlank != Text::npos && lastBlank + 1 == out.size()) out.pop_back();
    if (p <= n && text[p] == U',') ++p;
    c.position = p;
}

Text ScriptEngine::NextParameterOr(TextView fallback) {
    Text value = NextParameter();
    if (value.empty()) value = fallback;
    return value;
}

Text ScriptEngine::RequiredParameter() {
    Text value = NextParameter();
    if (value.empty()) FailMissingParameter();
    return value;
}

Text& ScriptEngine::NextParameterInPlace() {
    if (lineParametersUsed_ == lineParameters_.size())
        lineParameters_.push_back(std::make_unique<Text>());
    Text& buffer = *lineParameters_[lineParametersUsed_++];
    ReadParameter(buffer);
    return buffer;
}

Text& ScriptEngine::RequiredParameterInPlace() {
    Text& value = NextParameterInPlace();
    if (value.empty()) FailMissingParameter();
    return value;
}

int ScriptEngine::SubcommandPosition(TextView word, std::string_view table) {
    if (word.empty()) {
        FailMissingParameter();
        return -1;
    }
    // A loop names the same sub-command of the same table again and again: the answer,
    // which depends on nothing else, is remembered by table and word.
    char32_t upper[RememberedSubcommand::kLength];
    uint32_t hash = uint32_t(reinterpret_cast<uintptr_t>(table.data()) >> 3);
    const bool rememberable = word.size() <= RememberedSubcommand::kLength;
    if (rememberable) {
        for (size_t i = 0; i < word.size(); ++i) {
            upper[i] = UpperAscii(word[i]);
            hash = hash * 31 + uint32_t(upper[i]);
        }
        RememberedSubcommand& entry = rememberedSubcommands_[hash % rememberedSubcommands_.size()];
        if (entry.table == table.data() && entry.tableLength == table.size() &&
            entry.length == word.size() && std::equal(upper, upper + word.size(), entry.word))
            return entry.position;
        entry.table = table.data();
        entry.tableLength = table.size();
        entry.length = word.size();
        std::copy(upper, upper + word.size(), entry.word);
        entry.position = PackedPosition(table, TextView(upper, word.size()));
        return entry.position;
    }
    return PackedPosition(table, UpperAsciiCopy(word));
}

void ScriptEngine::ReadGeometry() {
    for (int32_t& slot : geometry_) {
        int32_t value = ToInteger(NextParameter());
        slot = value == kNonNumeric ? -1 : value;
        if (Failed()) return;
    }
}

// %0 is the script window's caption, %1..%9 the parameters, %A..%Z (either case) the
// variables; a "%" before any other character, or at the end of the line, stays.
void ScriptEngine::ExpandOtherReference(Text& out) {
    LineCursor& c = cursor_;
    const int p = c.position;
    if (p + 1 > c.length) {
        out.push_back(U'%');
        c.position = p + 1;
        return;
    }
    const char32_t name = UpperAscii(c.At(p + 1));
    if (name == U'0') {
        out += host_.ScriptCaption();
    } else if (const int slot = ValueSlotOf(name); slot >= 0) {
        AppendText(out, valueSlots_[size_t(slot)]);
    } else {
        out.push_back(U'%');
        c.position = p + 1;
        return;
    }
    c.position = p + 2;
}

void ScriptEngine::EvaluateCall(Text& out) {
    if (evaluator_ != nullptr) {
        evaluator_->Evaluate(out);
        return;
    }
    // Without functions every call is unknown; the call text stays as it is.
    Fail(ScriptError::InvalidFunction);
    out.push_back(U'@');
    ++cursor_.position;
}
