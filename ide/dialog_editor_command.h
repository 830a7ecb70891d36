// SPDX-License-Identifier: MIT
// The environment's one way through the dialog editor: read a description from the
// script, edit it, put the result back.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "base/text.h"

class QWidget;
class ScriptDocument;

// The dialog editor itself (ExternalTools::dialogEditor): true when it ended with OK,
// the designed lines (one element per line, without indentation) then in lines.
using DialogEditorHook = std::function<bool(QWidget* parent, std::vector<QString>& lines)>;

// Runs the dialog editor. With a document, on the description that begins at caretLine
// (read as written, nothing expanded), or on a new dialog when that line begins none;
// after OK the description's lines are replaced, or the new dialog is inserted before
// caretLine. Without a document (Tools > Dialog Editor) a new dialog is designed and only
// kept in buffer, for Paste Dialog.
//
// What OK writes: the continuation lines indented by two spaces, and every line whose
// text is the same apart from its indentation as the old line in its place at the start
// or the end of the description keeps its old bytes. An OK after which nothing changed
// therefore writes nothing: the script keeps its bytes and is not marked modified.
// buffer always ends holding the dialog's lines as the editor gave them (or those read,
// after Cancel). Returns whether the editor ended with OK.
bool RunDialogEditor(QWidget* parent, const DialogEditorHook& editor, std::vector<QString>& buffer,
                     ScriptDocument* document, int caretLine);

// Paste Dialog: inserts the lines of buffer before line at, the continuation lines
// indented by two spaces, as one undo step. Returns the number of lines inserted.
int PasteDialog(ScriptDocument& document, int at, const std::vector<QString>& buffer);

// The lines of a description as the editor's hook passes them and as the dialog editor
// and the script's reader keep them.
std::vector<Text> TextLines(const std::vector<QString>& lines);
std::vector<QString> QStringLines(const std::vector<Text>& lines);
