// SPDX-License-Identifier: MIT
// The model of one DIALOG CREATE description, read from script lines without expanding
// anything, and the script lines written from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/text.h"
#include "dialogs/element_model.h"

// A DIALOG CREATE description as the dialog editor sees it: the command's own parameters
// as written (trimmed), and one model per element in dialog order. A new dialog is
// DIALOG CREATE,Title,-1,0,240,160 without elements.
struct DialogModel {
    Text command = Ascii("DIALOG CREATE");  // the command words, as written
    Text title = Ascii("Title");
    Text top = Ascii("-1");
    Text left = Ascii("0");
    Text width = Ascii("240");
    Text height = Ascii("160");
    std::vector<ElementModel> elements;
    // A "%" or "@" occurred in the lines read: the dialog's real text is only known when
    // the script runs.
    bool embeddedExpression = false;

    // The geometry with DIALOG CREATE's defaults: -1 (centred) for a top that is empty or
    // not an integer, 0 for the left, 240 and 160 for the size.
    int32_t Top() const { return NumberField(top, -1); }
    int32_t Left() const { return NumberField(left, 0); }
    int32_t Width() const { return NumberField(width, 240); }
    int32_t Height() const { return NumberField(height, 160); }
    bool Centred() const { return Top() < 0; }
};

// Whether a script line (trimmed or not) begins a dialog description: its first five
// characters are "DIALO" and, from its seventh character on (at most 31 characters,
// trimmed), the next six are "CREATE", both without regard to case.
bool DescribesDialog(TextView line);

// The lines of one description in a script: the index of its DIALOG CREATE line and the
// lines taken, each trimmed.
struct DialogLines {
    size_t firstLine = 0;
    std::vector<Text> lines;
};

// The description that begins at the caret's line, read as the dialog editor reads it:
// the DIALOG CREATE line and, while the last line taken ends with "-", the next line.
// Taking stops at a line that does not end with "-" (which is taken), before an empty
// line, and after the script's last line. Nothing is expanded. None when the caret's line
// does not begin a dialog description (or lies outside the script).
std::optional<DialogLines> ReadDialogLines(const std::vector<Text>& script, size_t caretLine);

// Splits the lines of one description into its model. The command, the title and the
// geometry are the first six parameters of the DIALOG CREATE line, as the run reads them
// (none past that line's end); the element parameters follow on that line and on every
// later one. Parameters are separated by commas that stand neither inside brackets (for
// elements) nor between double quotes, and are trimmed; a quote counts only when another
// follows on its line. Before a line's elements are split, the continuation marks (",-")
// and empty parameters at its end are dropped. Empty parameters and a "-" of their own (a
// continuation mark where the run meets it) are skipped. Every line is read: when a line
// ends without the mark and lines follow, the description goes on with them, so nothing
// the lines hold is dropped. No lines give the new dialog.
//
// WriteDialog of the model reads back as the same model: a second parse and write gives
// the bytes of the first.
DialogModel ParseDialog(const std::vector<Text>& lines);

// The lines of a model as the dialog editor hands them back: the DIALOG CREATE line with
// the title and the geometry, then one element per line, every line but the last ending
// with ",-". A dialog without elements is the single DIALOG CREATE line.
// A last line that would end with "-" gets a "," after it, so that the line after the
// description is not taken for a part of it.
std::vector<Text> WriteDialog(const DialogModel& model);

// The lines as they go into the script: the first unchanged, every later one (the
// continuation lines) preceded by two spaces.
std::vector<Text> IndentContinuationLines(std::vector<Text> lines);

// WriteDialog, indented for the script.
std::vector<Text> WriteDialogScriptLines(const DialogModel& model);

// Puts the lines of an edited description into a script in place of the oldCount lines
// from firstLine on: the continuation lines are indented by two spaces, and a line whose
// text (apart from its indentation) is the same as the old line in its place at the start
// or the end of the description keeps its old form. Every other line of the script is
// left alone.
void ReplaceDialogLines(std::vector<Text>& script, size_t firstLine, size_t oldCount,
                        const std::vector<Text>& newLines);
