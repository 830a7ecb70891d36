// SPDX-License-Identifier: MIT
// What reading and writing a DIALOG CREATE description promises, as one check over any
// lines: the dialog_description fuzz target runs it on every input, the unit tests on a
// table of malformed descriptions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "dialogs/dialog_description.h"
#include "dialogs/element_model.h"

// The first broken promise for the lines of a script, or the empty text:
// - every element description is written back byte for byte, and so is the form the
//   dialog editor writes an element in once it changed it, from the second time on;
// - a parse and write of what was written gives the same lines (and models) again;
// - in a script, putting the written lines in place of the description and reading the
//   description there again gives the same lines.
inline std::string DialogRoundTripFault(const std::vector<Text>& script) {
    for (const Text& line : script) {
        const Text description(TrimControl(line));
        ElementModel model = ParseElement(description);
        if (WriteElement(model) != description)
            return "element not written back: " + ToUtf8(description);
        model.Compact();
        const Text compact = WriteElement(model);
        ElementModel again = ParseElement(compact);
        again.Compact();
        if (WriteElement(again) != compact) return "compact form not stable: " + ToUtf8(compact);
    }

    const DialogModel first = ParseDialog(script);
    for (const ElementModel& element : first.elements)
        if (WriteElement(ParseElement(WriteElement(element))) != WriteElement(element))
            return "element of the dialog not written back: " + ToUtf8(WriteElement(element));
    const std::vector<Text> written = WriteDialog(first);
    const DialogModel second = ParseDialog(written);
    if (WriteDialog(second) != written) {
        std::string out = "second write differs from the first:";
        for (const Text& line : written)
            out += "\n  " + ToUtf8(line);
        return out;
    }
    if (second.elements.size() != first.elements.size()) return "elements lost or gained";
    for (size_t i = 0; i < first.elements.size(); ++i)
        if (WriteElement(second.elements[i]) != WriteElement(first.elements[i]))
            return "element changed: " + ToUtf8(WriteElement(first.elements[i]));

    // In a script: the description at its first line, written back in place, twice.
    size_t caret = 0;
    while (caret < script.size() && !DescribesDialog(script[caret]))
        ++caret;
    const auto pass = [caret](std::vector<Text> lines) -> std::optional<std::vector<Text>> {
        const std::optional<DialogLines> taken = ReadDialogLines(lines, caret);
        if (!taken) return std::nullopt;
        const std::vector<Text> replaced = WriteDialogScriptLines(ParseDialog(taken->lines));
        lines.erase(lines.begin() + std::ptrdiff_t(taken->firstLine),
                    lines.begin() + std::ptrdiff_t(taken->firstLine + taken->lines.size()));
        lines.insert(lines.begin() + std::ptrdiff_t(taken->firstLine), replaced.begin(),
                     replaced.end());
        return lines;
    };
    const std::optional<std::vector<Text>> once = pass(script);
    if (!once) return std::string();
    const std::optional<std::vector<Text>> twice = pass(*once);
    if (!twice || *twice != *once) {
        std::string out = "a second pass over the script changes it:";
        for (const std::vector<Text>* lines : {&*once, &*twice}) {
            for (const Text& line : *lines)
                out += "\n  " + ToUtf8(line);
            out += "\n  --";
        }
        return out;
    }
    return std::string();
}
