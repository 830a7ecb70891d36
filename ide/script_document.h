// SPDX-License-Identifier: MIT
// ScriptDocument: the open script's text, file, name and modified flag, in one object.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "base/script_text.h"
#include "base/text.h"

class QsciScintilla;

// The one open script. The text lives in the editor's buffer, so that typing, undo and
// the search work on it directly; everything else about the script is kept here: its
// path and the name the windows show, loading and saving (with the backup), the modified
// flag, the lines as the engine reads them, and the notifications other parts follow.
// The window title, the margin marks and the engine's line edits are views of it.
//
// Line indexes are zero-based and count the lines as Lines() gives them.
class ScriptDocument : public QObject {
    Q_OBJECT

  public:
    // The name of a script that has no file yet.
    static const QString kUntitled;

    explicit ScriptDocument(QsciScintilla& editor, QObject* parent = nullptr);

    // --- Identity ---
    // The script's file, as it was chosen or given; empty for a new script.
    QString Path() const { return path_; }
    // What the windows show: the path, or "Untitled.GVC" for a new script.
    QString DisplayName() const { return path_.isEmpty() ? kUntitled : path_; }
    bool Untitled() const { return path_.isEmpty(); }
    // Names the script; "Untitled.GVC" (or an empty name) makes it a new one.
    void SetPath(const QString& path);

    // --- File ---
    // Reads path (UTF-8, or Windows-1252 when not valid UTF-8) keeping its line ending,
    // and makes it the script: named path, not modified, nothing to undo. False, with the
    // text unchanged, when the file cannot be read.
    bool Load(const QString& path, QString* error = nullptr);
    // Reads the script's own file again after it changed on disk, keeping the caret's
    // line (or the last line when the file got shorter).
    bool Reload(QString* error = nullptr);
    // Empties the text for a new script: untitled, not modified, LF line ending.
    void Clear();

    enum class SaveResult {
        Saved,
        NotModified,  // nothing to write: the file and the backup are left alone
        Untitled,     // no file yet: Save As must name one
        NoBackup,     // the backup could not be made: nothing was written
        WriteFailed,  // the file is as it was; the script stays modified
    };
    // Writes a modified script to its file. The previous file stays under the backup
    // name first (the name with its extension replaced by ".~gv"): as a second name of
    // the old file, which takes no disk space, or, where the file system has no hard
    // links, as a copy. When that fails nothing is written and NoBackup says so, unless
    // withoutBackup asks to go on regardless. The file is replaced in one step, keeping
    // its owner and mode, so a failed write never leaves the script without its file.
    // problem, when given, tells what failed.
    SaveResult Save(bool withoutBackup = false, QString* problem = nullptr);
    // The backup name Save uses for the current path.
    QString BackupPath() const;

    // True when the file changed on disk since it was loaded or saved here.
    bool ChangedOnDisk() const;

    // --- Text ---
    bool Modified() const;
    // Marks the script modified without an edit (Save As writes an unchanged script), or
    // clean.
    void SetModified(bool modified);
    std::vector<Text> Lines();
    // The same lines as the engine runs them: the editor's UTF-8 text, each line decoded
    // when the run first reads it.
    ScriptText Script();
    QString LineText(int line) const;
    int LineCount() const;
    // The line ending of the file ("\n", "\r\n" or "\r").
    QString LineEnding() const { return eol_; }
    // The BREAK lines of the text as the last Load, Reload or Clear set it, found while
    // it was read (the margin marks them on textReset without reading the lines back).
    const std::vector<int>& BreakLinesAtReset() const { return breakLines_; }
    // Replaces the count lines from first on with lines, as one undo step. Lines at the
    // start and the end of the range that stay the same are not touched (their marks and
    // a paused run on them stay where they are); a replacement that changes nothing
    // leaves the script as it was, not modified. first may be the line count (appending).
    void ReplaceLines(int first, int count, const std::vector<QString>& lines);
    // Reports the lines edits touched since the last call (linesEdited), and a pending
    // insertion; the editor calls this after every change it shows.
    void Flush();

  signals:
    // count lines were inserted before index at, or the count lines from at are about to
    // go (whole lines; a line break typed in a line inserts the line after it).
    void linesInserted(int at, int count);
    void linesRemoved(int at, int count);
    // The text of the lines from..to may have changed (marks follow it).
    void linesEdited(int from, int to);
    // The whole text was replaced (Load, Reload, Clear).
    void textReset();
    void pathChanged(const QString& displayName);
    void modifiedChanged(bool modified);

  private:
    void OnModified(int position, int type, int length);
    void FlushInsertion();
    int LineStart(int line) const;
    // Makes utf8 the text: line ending from its first line break, BREAK lines found,
    // nothing to undo, not modified.
    void SetText(std::string_view utf8);
    void RememberDiskState();
    std::string Bytes() const;
    QString RawLine(int line) const;
    bool WriteFile(QString* problem);

    QsciScintilla& editor_;
    QString path_;
    QString eol_ = QStringLiteral("\n");
    std::vector<int> breakLines_;
    bool resetting_ = false;
    bool forcedModified_ = false;
    int editedFrom_ = INT_MAX;
    int editedTo_ = -1;
    struct Insertion {
        bool pending = false;
        int at = 0;           // the line index new lines go to
        int linesBefore = 0;  // the line count before the insertion
    } insertion_;
    // The file as it was last read or written here.
    QDateTime diskTime_;
    qint64 diskSize_ = -1;
};
