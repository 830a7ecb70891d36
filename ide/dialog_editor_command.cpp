// SPDX-License-Identifier: MIT
// RunDialogEditor and PasteDialog: the dialog editor over the script document.
#include "ide/dialog_editor_command.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "dialogs/dialog_description.h"
#include "ide/script_document.h"

namespace {

// Copies the range out as a vector of its own, because QStringLines takes a whole vector.
std::vector<QString> ToQStrings(std::vector<Text>::const_iterator from,
                                std::vector<Text>::const_iterator to) {
    return QStringLines(std::vector<Text>(from, to));
}

// Puts designed in place of the oldCount lines from first on.
void PutBack(ScriptDocument& document, const std::vector<Text>& script, size_t first,
             size_t oldCount, const std::vector<QString>& designed) {
    // The replacement is worked out on a copy, so the document itself is changed by the one
    // ReplaceLines call below.
    std::vector<Text> edited = script;
    ReplaceDialogLines(edited, first, oldCount, TextLines(designed));
    // The new length follows from the growth of the whole script: 100 lines with 5 replaced by 8
    // give 103 + 5 - 100 = 8. Adding before subtracting keeps the unsigned sum from wrapping when
    // the dialog shrinks.
    const size_t newCount = edited.size() + oldCount - script.size();
    const auto begin = edited.begin() + std::ptrdiff_t(first);
    document.ReplaceLines(int(first), int(oldCount),
                          ToQStrings(begin, begin + std::ptrdiff_t(newCount)));
}

}  // namespace

std::vector<Text> TextLines(const std::vector<QString>& lines) {
    std::vector<Text> out;
    out.reserve(lines.size());
    for (const QString& line : lines)
        out.push_back(FromQString(line));
    return out;
}

std::vector<QString> QStringLines(const std::vector<Text>& lines) {
    std::vector<QString> out;
    out.reserve(lines.size());
    for (const Text& line : lines)
        out.push_back(ToQString(line));
    return out;
}

bool RunDialogEditor(QWidget* parent, const DialogEditorHook& editor, std::vector<QString>& buffer,
                     ScriptDocument* document, int caretLine) {
    // Emptied before the hook is tested, so without an editor the caller gets false and an empty
    // buffer.
    buffer.clear();
    if (!editor) return false;
    std::vector<Text> script;
    std::optional<DialogLines> taken;
    if (document != nullptr) {
        script = document->Lines();
        // A negative caretLine reads nothing; the editor then starts on an empty buffer, as for a
        // new dialog.
        if (caretLine >= 0) taken = ReadDialogLines(script, size_t(caretLine));
        if (taken)
            for (const Text& line : taken->lines)
                buffer.push_back(ToQString(line));
    }
    if (!editor(parent, buffer)) return false;
    if (document == nullptr) return true;
    // With no description read, the result goes in at the caret line with an old count of 0, which
    // inserts. A caretLine of -1 becomes 0, and one past the end is cut to the script's length,
    // which appends.
    const size_t first = taken ? taken->firstLine : size_t(std::max(caretLine, 0));
    PutBack(*document, script, std::min(first, script.size()), taken ? taken->lines.size() : 0,
            buffer);
    return true;
}

int PasteDialog(ScriptDocument& document, int at, const std::vector<QString>& buffer) {
    if (buffer.empty()) return 0;
    const std::vector<Text> script = document.Lines();
    // A place outside the script is moved to its nearest end: in 10 lines, -1 becomes 0 and 50
    // becomes 10.
    PutBack(document, script, size_t(std::clamp(at, 0, int(script.size()))), 0, buffer);
    return int(buffer.size());
}
