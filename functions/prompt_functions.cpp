// SPDX-License-Identifier: MIT
// The functions that ask the user: message boxes with buttons, the input box, the file
// and folder dialogs.
#include "functions/prompt_functions.h"
#include "functions/functions_library.h"

#include "functions/function_evaluator.h"

namespace {

// The functions below take their arguments from the FunctionCall in order, put the question
// through the engine or its host, and leave the answer in call.result. The message boxes go
// through AskMessageBox and leave engine.statusFlag alone here, while Input and the two dialogs
// store there whether the user accepted. FileDlg first passes its filter through
// FileDialogFilters. AttachPromptFunctions ties the functions to their ids, which is how the
// evaluator reaches them.
constexpr int kYesNoQuestion = 36;
constexpr int kOkCancelQuestion = 33;
constexpr int kButtonOk = 1;
constexpr int kButtonYes = 6;

void Ask(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    const Text& text = call.NextArgument();
    if (engine.AskMessageBox(engine.MessageTitle(), text, kYesNoQuestion) == kButtonYes)
        call.result = U"1";
}

void Query(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    const Text& text = call.NextArgument();
    if (engine.AskMessageBox(engine.MessageTitle(), text, kOkCancelQuestion) == kButtonOk)
        call.result = U"1";
}

void MsgBox(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    const Text& text = call.NextArgument();
    const Text& title = call.NextArgumentOr(engine.MessageTitle());
    int32_t style = ToInteger(call.NextArgumentOr(U"1"));
    // Only the low 16 bits count; below 1 (non-numeric included) is 0.
    style = style < 1 ? 0 : (style & 0xFFFF);
    const int button = engine.AskMessageBox(title, text, style);
    if (!engine.Failed()) AppendInteger(call.result, button);
}

void Input(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    const Text& prompt = call.NextArgument();
    if (prompt.empty()) {
        call.Fail(ScriptError::MissingArgument);
        return;
    }
    const Text& initial = call.NextArgument();
    Text answer;
    engine.SetStatus(engine.Host().InputBox(engine.MessageTitle(), prompt, initial, answer));
    call.result = engine.Status() ? answer : initial;
}

void FileDlg(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    if (!engine.DialogShowing()) {
        call.Fail(ScriptError::NoDialogShowing);
        return;
    }
    const Text filters = FileDialogFilters(call.NextArgumentOr(U"All files (*.*)|*.*"));
    const Text& title = call.NextArgumentOr(U"Choose file");
    Text path;
    engine.SetStatus(engine.Host().ChooseFile(title, filters, path));
    if (engine.Status()) call.result = path;
}

void DirDlg(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    if (!engine.DialogShowing()) {
        call.Fail(ScriptError::NoDialogShowing);
        return;
    }
    const Text& title = call.NextArgumentOr(U"Choose a directory");
    Text path;
    engine.SetStatus(engine.Host().ChooseFolder(title, path));
    if (engine.Status()) call.result = path;
}

}  // namespace

void AttachPromptFunctions(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::Ask, Ask);
    evaluator.Attach(FunctionId::Query, Query);
    evaluator.Attach(FunctionId::MsgBox, MsgBox);
    evaluator.Attach(FunctionId::Input, Input);
    evaluator.Attach(FunctionId::FileDlg, FileDlg);
    evaluator.Attach(FunctionId::DirDlg, DirDlg);
}

// Splits at "|" into alternating descriptions and patterns and writes an entry when its pattern
// part arrives. "Text(*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)".
Text FileDialogFilters(TextView filter) {
    Text source(filter);
    if (filter.size() >= 2 && filter[0] == U'*' && filter[1] == U'.') {
        // "*.txt" alone stands for "TXT files (*.txt)|*.txt".
        Text ext = UpperAsciiCopy(filter.substr(2, 3));
        // The label takes at most three letters but the pattern stays whole: "*.html" gives "HTM
        // files (*.html)|*.html".
        source = ext + U" files (" + Text(filter) + U")|" + Text(filter);
    }
    // Pairs of description and pattern; ";" between patterns becomes a blank.
    Text out;
    size_t start = 0;
    bool description = true;
    Text pendingDescription;
    // Runs one step past the last character so that the end of the text closes the final part, as
    // a "|" would.
    for (size_t i = 0; i <= source.size(); ++i) {
        if (i < source.size() && source[i] != U'|') continue;
        TextView part = TextView(source).substr(start, i - start);
        start = i + 1;
        if (description) {
            pendingDescription = part;
        } else {
            // "*.*" names every file, with or without a dot, as scripts expect.
            Text patterns;
            size_t from = 0;
            for (size_t k = 0; k <= part.size(); ++k) {
                if (k < part.size() && part[k] != U';') continue;
                TextView pattern = TrimControl(part.substr(from, k - from));
                from = k + 1;
                // Skipping empty pieces keeps "*.txt;;*.log" from producing doubled blanks.
                if (pattern.empty()) continue;
                if (!patterns.empty()) patterns.push_back(U' ');
                patterns += pattern == U"*.*" ? TextView(U"*") : pattern;
            }
            if (!out.empty()) out += U";;";
            // The dialog reads the patterns from the parentheses at the end: a description
            // that already ends in parentheses has them replaced by the patterns.
            TextView shown = TrimControl(pendingDescription);
            // The last "(" is the one that counts, so "Data (old)(*.dat)" keeps "Data (old)".
            const size_t open = shown.rfind(U'(');
            if (!shown.empty() && shown.back() == U')' && open != TextView::npos)
                shown = TrimControl(shown.substr(0, open));
            out += shown;
            if (!shown.empty()) out.push_back(U' ');
            out += U"(" + patterns + U")";
        }
        description = !description;
    }
    // Reached when no pattern part was found, as with an empty filter or a description alone.
    if (out.empty()) out = U"All files (*)";
    return out;
}
