// SPDX-License-Identifier: MIT
// FILE and DIRECTORY: copying, renaming, deleting, dates, attributes, folders; and @FILE.
#include <ctime>

#include "functions/file_selection.h"
#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "platform/file_system.h"
#include "platform/locale_dates.h"

namespace {

using platform::CalendarTime;

// --- FILE ---

enum class FileOperation : uint8_t { Copy, Rename, Delete, SetDate, SetAttr };

// The words stand back to back in the packed text, so a word's place in it identifies the
// operation: COPY starts at offset 0, RENAME at 4, DELETE at 10, SETDATE at 16 and SETATTR at 23.
// A word added to the list must also be added to the packed text.
constexpr auto kFileOperations = KeywordTable<FileOperation>("COPYRENAMEDELETESETDATESETATTR",
                                                             {{"COPY", FileOperation::Copy},
                                                              {"RENAME", FileOperation::Rename},
                                                              {"DELETE", FileOperation::Delete},
                                                              {"SETDATE", FileOperation::SetDate},
                                                              {"SETATTR", FileOperation::SetAttr}});

void CopyFile(ScriptEngine& engine, const std::string& file) {
    const Text target = engine.RequiredParameter();
    const Text option = engine.NextParameter();
    if (engine.Failed()) return;
    const bool replace = !EqualsIgnoringAsciiCase(option, U"WARNOVERWRITE");
    engine.SetStatus(platform::CopyFile(file, FileSystemPathOf(target), replace));
}

void RenameFile(ScriptEngine& engine, const std::string& file) {
    const Text target = engine.RequiredParameter();
    if (engine.Failed()) return;
    engine.SetStatus(platform::MoveFile(file, FileSystemPathOf(target)));
}

// Only years 1980 to 2099 can be set: the range of the packed times @DATETIME makes.
bool InSetDateRange(const CalendarTime& time) {
    // The test sees the merged date, so the file's own year counts when the script gives just a
    // time: a file dated 1975 would fail it.
    return time.year >= 1980 && time.year <= 2099;
}

// Time and date are optional; an empty or unreadable one keeps the file's own. The new
// time goes through the packed form, so its seconds are even.
void SetFileDate(ScriptEngine& engine, const std::string& file) {
    const std::optional<CalendarTime> old = platform::WritableFileTime(file);
    engine.SetStatus(old.has_value());
    if (!old) return;
    const std::string timeText = ToUtf8(engine.NextParameter());
    const std::string dateText = ToUtf8(engine.NextParameter());
    const platform::LocaleDateFormat format = platform::CurrentDateFormat();
    CalendarTime when = *old;
    if (auto time = platform::ParseLocaleTime(timeText, format)) {
        when.hour = time->hour;
        when.minute = time->minute;
        when.second = time->second;
    }
    const int currentYear = platform::LocalCalendarTime(int64_t(std::time(nullptr))).year;
    if (auto date = platform::ParseLocaleDate(dateText, format, currentYear)) {
        when.year = date->year;
        when.month = date->month;
        when.day = date->day;
    }
    const uint32_t packed = InSetDateRange(when) ? platform::PackFileTime(when) : 0;
    const std::optional<CalendarTime> stored = platform::UnpackFileTime(packed);
    const std::optional<int64_t> seconds =
        stored ? platform::SecondsOfLocalTime(*stored) : std::optional<int64_t>();
    engine.SetStatus(seconds && platform::SetModificationTime(file, *seconds));
}

// "+" and "-" switch between adding and removing; A H R S name archive, hidden,
// read-only and system. Any other character is error 13, and the rest still applies.
void SetFileAttributes(ScriptEngine& engine, const std::string& file) {
    const std::optional<uint32_t> current = platform::FileAttributes(file);
    if (!current) {
        engine.SetStatus(false);
        return;
    }
    uint32_t attributes = *current;
    bool add = true;
    for (char32_t c : engine.NextParameter()) {
        uint32_t bit = 0;
        switch (UpperAscii(c)) {
            case U'+':
                add = true;
                continue;
            case U'-':
                add = false;
                continue;
            case U'A':
                bit = platform::kAttributeArchive;
                break;
            case U'H':
                bit = platform::kAttributeHidden;
                break;
            case U'R':
                bit = platform::kAttributeReadOnly;
                break;
            case U'S':
                bit = platform::kAttributeSystem;
                break;
            default:
                engine.Fail(ScriptError::InvalidArgument);
                continue;
        }
        attributes = add ? (attributes | bit) : (attributes & ~bit);
    }
    engine.SetStatus(platform::SetFileAttributes(file, attributes));
}

void File(ScriptEngine& engine) {
    const Text word = engine.RequiredParameter();
    const Text file = engine.RequiredParameter();
    if (engine.Failed()) return;
    FileOperation operation;
    if (!kFileOperations.FindAt(engine.SubcommandPosition(word, kFileOperations.packed),
                                operation)) {
        if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
        return;
    }
    const std::string path = FileSystemPathOf(file);
    switch (operation) {
        case FileOperation::Copy:
            CopyFile(engine, path);
            break;
        case FileOperation::Rename:
            RenameFile(engine, path);
            break;
        case FileOperation::Delete:
            engine.SetStatus(platform::DeleteFile(path));
            break;
        case FileOperation::SetDate:
            SetFileDate(engine, path);
            break;
        case FileOperation::SetAttr:
            SetFileAttributes(engine, path);
            break;
    }
}

// --- DIRECTORY ---

enum class DirectoryOperation : uint8_t { Create, Change, Delete };

// As with the FILE table, the offsets select the operation: CREATE at 0, CHANGE at 6, DELETE at
// 12.
constexpr auto kDirectoryOperations = KeywordTable<DirectoryOperation>(
    "CREATECHANGEDELETE", {{"CREATE", DirectoryOperation::Create},
                           {"CHANGE", DirectoryOperation::Change},
                           {"DELETE", DirectoryOperation::Delete}});

void Directory(ScriptEngine& engine) {
    const Text word = engine.RequiredParameter();
    const Text folder = engine.RequiredParameter();
    if (engine.Failed()) return;
    DirectoryOperation operation;
    if (!kDirectoryOperations.FindAt(engine.SubcommandPosition(word, kDirectoryOperations.packed),
                                     operation)) {
        if (!engine.Failed()) engine.Fail(ScriptError::InvalidParameter);
        return;
    }
    switch (operation) {
        case DirectoryOperation::Create:
            engine.SetStatus(platform::MakeFolderWithParents(FileSystemPathOf(folder)));
            break;
        case DirectoryOperation::Change:
            engine.SetStatus(platform::ChangeFolder(FileSystemPathOf(folder)));
            break;
        case DirectoryOperation::Delete:
            engine.SetStatus(platform::RemoveFolder(FileSystemPathOf(folder)));
            break;
    }
}

// --- @FILE ---

// The first match of the pattern that the search rule lets take part gives the result;
// only that match is examined.
void FileFunction(FunctionCall& call) {
    const Text pattern = call.NextArgument();
    const FileSelection selection = ReadFileSelection(call.NextArgument());
    const FilePattern parts = SplitFilePattern(pattern);
    if (parts.name.empty()) return;
    const char32_t separator = call.Engine().Options().fieldSeparator;
    platform::ForEachMatch(
        parts.folder, parts.name, NeedsDetails(selection), [&](platform::FileInfo& file) {
            if (!TakesPart(file.attributes, selection.mask)) return true;
            AppendFileItem(call.result, selection, parts.shownFolder, file, separator);
            return false;
        });
}

}  // namespace

// Until this has run, @FILE has no handler and the evaluator answers it with InvalidFunction.
void AttachFileCommands(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    engine.AttachCommand(Command::File, File);
    engine.AttachCommand(Command::Directory, Directory);
    evaluator.Attach(FunctionId::File, FileFunction);
}
