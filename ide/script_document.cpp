// SPDX-License-Identifier: MIT
// ScriptDocument: loading, saving with the backup, the lines and their notifications.
#include "ide/script_document.h"

#include <Qsci/qsciscintilla.h>

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "ide/break_lines.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/text_file.h"
#include "platform/unicode.h"

const QString ScriptDocument::kUntitled = QStringLiteral("Untitled.GVC");

namespace {

QString WithoutLineBreak(QString line) {
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

QString Reason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

ScriptDocument::ScriptDocument(QsciScintilla& editor, QObject* parent)
    : QObject(parent), editor_(editor) {
    // The editor reports insertions and deletions before they happen. QScintilla answers
    // the notifications sent after them (SC_MOD_INSERTTEXT, SC_MOD_DELETETEXT) with work
    // that counts the characters from the start of the document, which made every key in
    // a long script cost milliseconds; the document therefore asks only for these two.
    editor_.SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK,
                          QsciScintilla::SC_MOD_BEFOREINSERT | QsciScintilla::SC_MOD_BEFOREDELETE);
    connect(&editor_, &QsciScintilla::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                OnModified(position, type, length);
            });
    connect(&editor_, &QsciScintilla::modificationChanged, this,
            [this](bool) { emit modifiedChanged(Modified()); });
}

void ScriptDocument::SetPath(const QString& path) {
    const QString name = path == kUntitled ? QString() : path;
    if (name == path_) return;
    path_ = name;
    diskSize_ = -1;
    emit pathChanged(DisplayName());
}

// --- File ---------------------------------------------------------------------------------

void ScriptDocument::SetText(std::string_view utf8) {
    ScriptTextScan scan = ScanScriptText(utf8);
    const QsciScintilla::EolMode mode = scan.eol == "\r\n" ? QsciScintilla::EolWindows
                                        : scan.eol == "\r" ? QsciScintilla::EolMac
                                                           : QsciScintilla::EolUnix;
    const bool wasModified = Modified();
    resetting_ = true;
    eol_ = QString::fromLatin1(scan.eol.data(), qsizetype(scan.eol.size()));
    breakLines_ = std::move(scan.breakLines);
    editor_.setEolMode(mode);
    // The bytes go to the editor as they are (it holds UTF-8), with their length, so a
    // NUL in the file is a character of the text like any other (the run reads it so
    // too) and Save writes it back; there is no round trip through QString. A read-only
    // editor (a run is going on) takes them too.
    const bool readOnly = editor_.isReadOnly();
    if (readOnly) editor_.SendScintilla(QsciScintilla::SCI_SETREADONLY, 0UL);
    editor_.SendScintilla(QsciScintilla::SCI_CLEARALL);
    if (!utf8.empty())
        editor_.SendScintilla(QsciScintilla::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()),
                              utf8.data());
    if (readOnly) editor_.SendScintilla(QsciScintilla::SCI_SETREADONLY, 1UL);
    // A file with one kind of line break is kept as it is; only mixed ones are made
    // uniform, to the kind of the first.
    if (scan.mixedLineEnds) editor_.convertEols(mode);
    editor_.setModified(false);
    forcedModified_ = false;
    editor_.SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    resetting_ = false;
    insertion_ = {};
    editedFrom_ = INT_MAX;
    editedTo_ = -1;
    emit textReset();
    if (wasModified) emit modifiedChanged(false);
}

bool ScriptDocument::Load(const QString& path, QString* error) {
    std::string reason;
    std::optional<std::string> bytes =
        platform::ReadWholeFile(platform::FileSystemPath(path.toStdString()), &reason);
    if (!bytes) {
        if (error != nullptr) *error = QString::fromStdString(reason);
        return false;
    }
    // UTF-8 (a leading byte-order mark dropped) goes to the editor as read; any other
    // file is read as Windows-1252 throughout.
    std::string_view utf8 = *bytes;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::string converted;
    if (!platform::IsValidUtf8(utf8)) {
        converted = platform::Windows1252ToUtf8(utf8);
        utf8 = converted;
    }
    SetPath(path);
    SetText(utf8);
    RememberDiskState();
    return true;
}

bool ScriptDocument::Reload(QString* error) {
    if (Untitled()) return false;
    int line = 0;
    int index = 0;
    editor_.getCursorPosition(&line, &index);
    if (!Load(path_, error)) return false;
    line = std::min(line, std::max(0, editor_.lines() - 1));
    editor_.setCursorPosition(line, 0);
    editor_.ensureLineVisible(line);
    return true;
}

void ScriptDocument::Clear() {
    SetPath(QString());
    SetText({});
    editor_.markerDeleteAll();
}

QString ScriptDocument::BackupPath() const {
    const QFileInfo info(path_);
    if (info.suffix().isEmpty() && !path_.endsWith(QLatin1Char('.')))
        return path_ + QStringLiteral(".~gv");
    return path_.left(path_.size() - info.suffix().size() - 1) + QStringLiteral(".~gv");
}

// The editor's text as its bytes, NULs included (QsciScintilla::text() ends at a NUL).
std::string ScriptDocument::Bytes() const {
    const long length = editor_.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    std::string bytes(size_t(length) + 1, '\0');
    editor_.SendScintilla(QsciScintilla::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                          bytes.data());
    bytes.resize(size_t(length));
    return bytes;
}

bool ScriptDocument::WriteFile(QString* problem) {
    platform::AtomicFileWriter writer;
    const std::string bytes = Bytes();
    if (!writer.Open(platform::FileSystemPath(path_.toStdString())) || !writer.Write(bytes) ||
        !writer.Commit()) {
        if (problem != nullptr) *problem = Reason();
        return false;
    }
    return true;
}

ScriptDocument::SaveResult ScriptDocument::Save(bool withoutBackup, QString* problem) {
    if (Untitled()) return SaveResult::Untitled;
    if (!Modified()) return SaveResult::NotModified;
    const std::string scriptPath = platform::FileSystemPath(path_.toStdString());
    const std::string backupPath = platform::FileSystemPath(BackupPath().toStdString());
    if (QFileInfo(path_).isFile()) {
        // A second name for the old file needs no space, so a full disk still keeps the
        // previous script; a copy is the fallback where the file system has no links.
        const bool backedUp = platform::LinkFile(scriptPath, backupPath) ||
                              platform::CopyFile(scriptPath, backupPath, true);
        if (!backedUp && !withoutBackup) {
            if (problem != nullptr) *problem = Reason();
            return SaveResult::NoBackup;
        }
    }
    if (!WriteFile(problem)) return SaveResult::WriteFailed;
    RememberDiskState();
    SetModified(false);
    return SaveResult::Saved;
}

void ScriptDocument::RememberDiskState() {
    const QFileInfo info(path_);
    diskTime_ = info.exists() ? info.lastModified() : QDateTime();
    diskSize_ = info.exists() ? info.size() : -1;
}

bool ScriptDocument::ChangedOnDisk() const {
    if (Untitled() || diskSize_ < 0) return false;
    const QFileInfo info(path_);
    if (!info.isFile()) return false;
    return info.lastModified() != diskTime_ || info.size() != diskSize_;
}

// --- Text ---------------------------------------------------------------------------------

bool ScriptDocument::Modified() const {
    return editor_.isModified() || forcedModified_;
}

// QScintilla can only clear its modified flag; marking a script modified without an edit
// (Save As does) is kept here.
void ScriptDocument::SetModified(bool modified) {
    const bool was = Modified();
    forcedModified_ = modified;
    if (!modified) editor_.setModified(false);
    if (Modified() != was) emit modifiedChanged(Modified());
}

std::vector<Text> ScriptDocument::Lines() {
    Flush();
    return SplitLines(FromUtf8(Bytes()));
}

// A line with its line break, NULs included (QsciScintilla::text(line) ends at a NUL).
QString ScriptDocument::RawLine(int line) const {
    const long length = editor_.SendScintilla(QsciScintilla::SCI_LINELENGTH, line);
    if (length <= 0) return {};
    QByteArray bytes(qsizetype(length), '\0');
    editor_.SendScintilla(QsciScintilla::SCI_GETLINE, static_cast<unsigned long>(line),
                          bytes.data());
    return QString::fromUtf8(bytes);
}

ScriptText ScriptDocument::Script() {
    Flush();
    return ScriptText::FromUtf8Text(Bytes());
}

QString ScriptDocument::LineText(int line) const {
    if (line < 0 || line >= editor_.lines()) return {};
    return WithoutLineBreak(RawLine(line));
}

int ScriptDocument::LineCount() const {
    return editor_.lines();
}

int ScriptDocument::LineStart(int line) const {
    return int(editor_.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
}

void ScriptDocument::ReplaceLines(int first, int count, const std::vector<QString>& linesIn) {
    const int total = editor_.lines();
    first = std::clamp(first, 0, total);
    count = std::clamp(count, 0, total - first);
    // The lines that stay the same at either end are left alone.
    size_t keepFront = 0;
    while (keepFront < linesIn.size() && int(keepFront) < count &&
           LineText(first + int(keepFront)) == linesIn[keepFront])
        ++keepFront;
    size_t keepBack = 0;
    while (keepBack + keepFront < linesIn.size() && int(keepBack + keepFront) < count &&
           LineText(first + count - 1 - int(keepBack)) == linesIn[linesIn.size() - 1 - keepBack])
        ++keepBack;
    const std::vector<QString> lines(linesIn.begin() + std::ptrdiff_t(keepFront),
                                     linesIn.end() - std::ptrdiff_t(keepBack));
    first += int(keepFront);
    count -= int(keepFront + keepBack);
    if (count == 0 && lines.empty()) return;

    const long length = editor_.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    long from;
    long to;
    QString text;
    if (first + count < total) {
        // Whole lines from a line's start to a line's start.
        from = LineStart(first);
        to = LineStart(first + count);
        for (const QString& line : lines)
            text += line + eol_;
    } else if (first < total && !(count == 0 && first > 0)) {
        // Up to the end of the text, which has no line break after its last line.
        from = LineStart(first);
        to = length;
        if (lines.empty() && first > 0)
            from = editor_.SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, first - 1);
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i > 0 ? eol_ : QString()) + lines[i];
    } else {
        // Appending after the last line.
        from = to = length;
        const QString last = total > 0 ? RawLine(total - 1) : QString();
        const bool ended = last.endsWith(QLatin1Char('\n')) || last.endsWith(QLatin1Char('\r'));
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i > 0 || (!ended && length > 0) ? eol_ : QString()) + lines[i];
    }
    editor_.beginUndoAction();
    if (to > from) editor_.SendScintilla(QsciScintilla::SCI_DELETERANGE, from, to - from);
    if (!text.isEmpty()) {
        // Inserted with its length: a NUL in a line is kept.
        const QByteArray bytes = text.toUtf8();
        editor_.SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, from, from);
        editor_.SendScintilla(QsciScintilla::SCI_REPLACETARGET,
                              static_cast<unsigned long>(bytes.size()), bytes.constData());
    }
    editor_.endUndoAction();
    Flush();
}

void ScriptDocument::OnModified(int position, int type, int length) {
    if (resetting_) return;
    const int first = int(editor_.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, position));
    FlushInsertion();
    if (type & QsciScintilla::SC_MOD_BEFOREINSERT) {
        // How many lines the insertion adds is known once it is done (the text is not
        // always passed along): FlushInsertion reports it.
        insertion_ = {true, position == LineStart(first) ? first : first + 1, editor_.lines()};
    } else if (type & QsciScintilla::SC_MOD_BEFOREDELETE) {
        // Whole lines leave when the deletion runs from a line's start to a line's start;
        // otherwise the lines after the first are joined to it.
        const int last =
            int(editor_.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, position + length));
        const int count = last - first;
        if (count > 0) {
            const bool whole = position == LineStart(first) && position + length == LineStart(last);
            emit linesRemoved(whole ? first : first + 1, count);
        }
    }
    editedFrom_ = std::min(editedFrom_, first);
    editedTo_ = std::max(editedTo_, first);
}

void ScriptDocument::FlushInsertion() {
    if (!insertion_.pending) return;
    insertion_.pending = false;
    const int added = editor_.lines() - insertion_.linesBefore;
    if (added <= 0) return;
    editedTo_ = std::max(editedTo_, insertion_.at + added);
    emit linesInserted(insertion_.at, added);
}

void ScriptDocument::Flush() {
    FlushInsertion();
    if (editedFrom_ > editedTo_) return;
    const int from = editedFrom_;
    const int to = editedTo_;
    editedFrom_ = INT_MAX;
    editedTo_ = -1;
    emit linesEdited(from, to);
}
