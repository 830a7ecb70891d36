// SPDX-License-Identifier: MIT
// String lists: the LIST command and the functions COUNT, ITEM, NEXT, INDEX and MATCH.

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

#include "functions/file_selection.h"
#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "functions/numbered_list.h"
#include "functions/registry_roots.h"
#include "functions/text_file_lines.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/registry_store.h"

namespace {

// --- One list, numbered or in the dialog ---

// The list a reference names: a numbered list (which need not exist yet) or a box of the
// dialog, seen for the one command or function that named it.
class ListRef {
  public:
    ListRef(ScriptEngine& engine, int number) : slot_(&engine.List(number)) {}
    explicit ListRef(std::unique_ptr<StringList> box) : box_(std::move(box)) {}

    bool IsDialog() const { return box_ != nullptr; }
    bool Exists() const { return box_ != nullptr || *slot_ != nullptr; }
    void Create(bool sorted) { *slot_ = std::make_unique<NumberedList>(sorted); }
    void Close() { slot_->reset(); }
    StringList& operator*() const { return box_ ? *box_ : **slot_; }
    StringList* operator->() const { return &**this; }

  private:
    std::unique_ptr<StringList>* slot_ = nullptr;
    std::unique_ptr<StringList> box_;
};

// A sorted numbered list cannot take a text at a place of the script's choosing; the
// dialog's sorted boxes can, and sort it in themselves.
bool RefusesPlacedItems(const StringList& list) {
    return list.Sorted() && list.ListKind() == StringList::Kind::Numbered;
}

// The list a reference names: an integer 1 to 9 names a numbered list, otherwise the name
// of a list box or combo box of the dialog that is showing. Error 4 when it names none.
std::optional<ListRef> IdentifyList(ScriptEngine& engine, TextView reference) {
    const int32_t number = ToInteger(reference);
    if (number >= 1 && number <= 9) return ListRef(engine, number);
    // The dialog runtime accepts only names of the element form.
    if (engine.DialogShowing())
        if (std::unique_ptr<StringList> box = engine.Dialog()->FindList(reference))
            return ListRef(std::move(box));
    engine.Fail(ScriptError::InvalidListOperation);
    return std::nullopt;
}

// The list a function's argument names, which must exist; error 4 otherwise.
std::optional<ListRef> ExistingList(ScriptEngine& engine, TextView reference) {
    std::optional<ListRef> list = IdentifyList(engine, reference);
    if (list && !list->Exists()) {
        engine.Fail(ScriptError::InvalidListOperation);
        return std::nullopt;
    }
    return list;
}

std::optional<ListRef> ExistingList(FunctionCall& call) {
    return ExistingList(call.Engine(), call.NextArgumentView());
}

// --- Text files ---

// Files up to this size load; a larger one could not be indexed by the language's
// 32-bit positions and counts anyway.
constexpr uint64_t kLoadLimit = uint64_t(INT32_MAX);

// Writes every item followed by a line feed, as UTF-8, replacing the file in one step.
bool SaveTextLines(const StringList& list, const std::string& path) {
    platform::AtomicFileWriter writer;
    if (!writer.Open(path)) return false;
    static constexpr size_t kFlushAt = 1 << 20;
    std::string buffer;
    buffer.reserve(kFlushAt + 4096);
    const int count = list.Count();
    Text holder;
    for (int i = 0; i < count; ++i) {
        AppendUtf8(buffer, list.View(i, holder));
        buffer.push_back('\n');
        if (buffer.size() >= kFlushAt) {
            if (!writer.Write(buffer)) return false;
            buffer.clear();
        }
    }
    return writer.Write(buffer) && writer.Commit();
}

// --- LIST sub-commands ---

enum class ListOperation : uint8_t {
    Create,
    Close,
    Seek,
    Assign,
    LoadFile,
    FileList,
    DropFile,
    SaveFile,
    Put,
    Add,
    Delete,
    Clear,
    RegKeys,
    RegVals,
    Insert,
    Copy,
    Paste,
    LoadText
};

constexpr auto kListOperations = KeywordTable<ListOperation>(
    "CREATECLOSEEKASSIGNLOADFILELISTDROPFILESAVEFILEPUTADDELETECLEAREGKEYSREGVALSINSERTCOPYPASTE"
    "LOADTEXT",
    {{"CREATE", ListOperation::Create},
     {"CLOSE", ListOperation::Close},
     {"SEEK", ListOperation::Seek},
     {"ASSIGN", ListOperation::Assign},
     {"LOADFILE", ListOperation::LoadFile},
     {"FILELIST", ListOperation::FileList},
     {"DROPFILE", ListOperation::DropFile},
     {"SAVEFILE", ListOperation::SaveFile},
     {"PUT", ListOperation::Put},
     {"ADD", ListOperation::Add},
     {"DELETE", ListOperation::Delete},
     {"CLEAR", ListOperation::Clear},
     {"REGKEYS", ListOperation::RegKeys},
     {"REGVALS", ListOperation::RegVals},
     {"INSERT", ListOperation::Insert},
     {"COPY", ListOperation::Copy},
     {"PASTE", ListOperation::Paste},
     {"LOADTEXT", ListOperation::LoadText}});

void Seek(ScriptEngine& engine, StringList& list) {
    const int32_t index = ToInteger(engine.NextParameter());
    if (index < 0 || index >= list.Count()) {
        engine.Fail(ScriptError::ListIndexOutOfRange);
        return;
    }
    list.SetCursor(index);
}

// Copies the source's items in order, through the target's own Add (a sorted target
// sorts them and drops duplicates). The source is read as a whole first, so assigning
// a list to itself keeps its items, and a dialog source's selection never moves.
void Assign(ScriptEngine& engine, StringList& list) {
    const Text reference = engine.RequiredParameter();
    if (engine.Failed()) return;
    std::optional<ListRef> source = IdentifyList(engine, reference);
    if (!source) return;
    if (!source->Exists()) {
        engine.Fail(ScriptError::InvalidListOperation);
        return;
    }
    list.ReplaceAll((*source)->Items());
    list.SetCursor(0);
}

void LoadFile(ScriptEngine& engine, StringList& list) {
    const Text name = engine.RequiredParameter();
    if (engine.Failed()) return;
    // A numbered list keeps the lines as UTF-8, as the file has them.
    if (list.ListKind() == StringList::Kind::Numbered) {
        std::optional<Utf8Lines> lines =
            LoadTextFileUtf8Lines(FileSystemPathOf(engine.ResolveScriptFile(name)), kLoadLimit);
        engine.SetStatus(lines.has_value());
        if (!lines) return;
        static_cast<NumberedList&>(list).ReplaceAllLines(std::move(*lines));
        list.SetCursor(0);
        return;
    }
    std::optional<std::vector<Text>> lines =
        LoadTextFileLines(FileSystemPathOf(engine.ResolveScriptFile(name)), kLoadLimit);
    engine.SetStatus(lines.has_value());
    if (!lines) return;
    list.ReplaceAll(std::move(*lines));
    list.SetCursor(0);
}

void SaveFile(ScriptEngine& engine, StringList& list) {
    const Text name = engine.RequiredParameter();
    if (engine.Failed()) return;
    engine.SetStatus(SaveTextLines(list, FileSystemPathOf(name)));
    if (engine.Status()) list.SetCursor(0);
}

// Collects the items of one folder level, descending into each matched folder right
// after its own item when the selection asks for it. A level is read completely before the
// first descent, so only one folder is open at a time; symbolic links to folders are
// listed but not followed, so a link that points back up cannot loop.
void ListFolderLevel(std::vector<Text>& items, const FileSelection& selection,
                     const Text& shownFolder, const std::string& folder, std::string_view pattern,
                     char32_t separator) {
    std::vector<platform::FileInfo> matches;
    platform::ListMatches(folder, pattern, NeedsDetails(selection), matches);
    Text item;
    for (const platform::FileInfo& file : matches) {
        if (!TakesPart(file.attributes, selection.mask)) continue;
        item.clear();
        if (AppendFileItem(item, selection, shownFolder, file, separator) && !item.empty() &&
            file.name[0] != '.')
            items.push_back(item);
        if (selection.descend && file.realFolder) {
            Text innerShown = shownFolder;
            innerShown += FromUtf8(file.name);
            innerShown.push_back(U'/');
            std::string inner = folder;
            if (!inner.empty() && inner.back() != '/') inner.push_back('/');
            inner += file.name;
            inner.push_back('/');
            ListFolderLevel(items, selection, innerShown, inner, "*.*", separator);
        }
    }
}

// A pattern without "." names a folder: all of its files are listed. Otherwise it is a
// file pattern whose folder part comes first in every item.
void FileList(ScriptEngine& engine, StringList& list) {
    const Text pattern = engine.RequiredParameter();
    const Text letters = engine.NextParameter();
    if (engine.Failed()) return;
    const FileSelection selection = ReadFileSelection(letters);
    Text shownFolder;
    std::string folder, name;
    if (pattern.find(U'.') == Text::npos) {
        shownFolder = pattern;
        if (shownFolder.back() != U'/' && shownFolder.back() != U'\\') shownFolder.push_back(U'/');
        folder = FileSystemPathOf(shownFolder);
        name = "*.*";
    } else {
        FilePattern parts = SplitFilePattern(pattern);
        shownFolder = std::move(parts.shownFolder);
        folder = std::move(parts.folder);
        name = std::move(parts.name);
    }
    std::vector<Text> items;
    if (!name.empty())
        ListFolderLevel(items, selection, shownFolder, folder, name,
                        engine.Options().fieldSeparator);
    list.AddAll(std::move(items));
    list.SetCursor(0);
}

void DropFile(ScriptEngine& engine, StringList& list) {
    std::vector<Text> files;
    if (engine.Dialog() != nullptr)
        files = engine.Dialog()->TakeDroppedFiles().value_or(std::vector<Text>{});
    for (const Text& file : files) {
        // Short names do not exist on Linux: the short form is the absolute path.
        std::optional<std::string> absolute;
        if (engine.Options().shortFileNames)
            absolute = platform::ExistingAbsolutePath(ToUtf8(file));
        list.Add(absolute ? FromUtf8(*absolute) : file);
    }
    list.SetCursor(0);
}

void Put(ScriptEngine& engine, StringList& list) {
    Text text = engine.NextParameter();
    if (!list.OnItem()) {
        list.Add(std::move(text));
    } else if (RefusesPlacedItems(list)) {
        engine.Fail(ScriptError::InvalidListOperation);
    } else {
        list.Replace(list.Cursor(), text);
    }
}

void Delete(ScriptEngine& engine, StringList& list) {
    if (!list.OnItem()) {
        engine.Fail(ScriptError::ListIndexOutOfRange);
        return;
    }
    int cursor = list.Cursor();
    list.Remove(cursor);
    if (cursor == list.Count()) --cursor;
    if (cursor >= 0) list.SetCursor(cursor);
}

void Insert(ScriptEngine& engine, StringList& list) {
    const Text text = engine.NextParameter();
    const int cursor = list.Cursor();
    if (RefusesPlacedItems(list))
        engine.Fail(ScriptError::InvalidListOperation);
    else if (cursor < 0 || cursor > list.Count())
        engine.Fail(ScriptError::ListIndexOutOfRange);
    else
        list.Insert(cursor, text);
}

// Appends the names of the key's subkeys or values. A root that names nothing and a key
// that does not exist add nothing and are no error. Names are read into a buffer of
// OPTION REGBUF characters, a terminating zero included: the first name that does not
// fit ends the listing.
void RegistryNames(ScriptEngine& engine, StringList& list, bool values) {
    const Text root = engine.RequiredParameter();
    const Text key = engine.RequiredParameter();
    if (engine.Failed()) return;
    // DEFAULT, which REGISTRY and @REGREAD accept, names no root here.
    const std::optional<RegistryKey> where = ResolveRegistryKey(root, key, DefaultRoot::Refused);
    if (!where) return;
    platform::RegistryStore& store = platform::RegistryStore::Shared();
    const auto names =
        store.Names(where->root, where->path,
                    values ? platform::RegistryNames::Values : platform::RegistryNames::Subkeys);
    if (!names) return;
    const int64_t buffer = engine.Options().registryBufferSize;
    std::vector<Text> items;
    for (const std::string& name : *names) {
        Text text = FromUtf8(name);
        if (int64_t(text.size()) + 1 > buffer) break;
        items.push_back(std::move(text));
    }
    list.AddAll(std::move(items));
}

void Copy(ScriptEngine& engine, StringList& list) {
    Text text;
    const int count = list.Count();
    Text holder;
    for (int i = 0; i < count; ++i) {
        text += list.View(i, holder);
        text.push_back(U'\n');
    }
    engine.Host().SetClipboardText(text);
}

void Paste(ScriptEngine& engine, StringList& list) {
    const Text text = engine.Host().ClipboardText();
    engine.SetStatus(!text.empty());
    if (!text.empty()) list.ReplaceAll(SplitLines(text));
}

// The script lines after the current one that begin with a double quote, each without
// its quote, become the list; the run goes on after them.
void LoadText(ScriptEngine& engine, StringList& list) {
    constexpr size_t kLineLimit = 1023;
    std::vector<Text> lines;
    int32_t line = engine.CurrentLine() + 1;
    while (line < int32_t(engine.ScriptLines().size())) {
        const Text& text = engine.ScriptLines()[size_t(line)];
        if (text.empty() || text[0] != U'"') break;
        lines.push_back(text.substr(1, kLineLimit));
        engine.SetCurrentLine(line++);
    }
    list.ReplaceAll(std::move(lines));
    list.SetCursor(0);
}

void List(ScriptEngine& engine) {
    const Text& reference = engine.RequiredParameterInPlace();
    if (engine.Failed()) return;
    std::optional<ListRef> found = IdentifyList(engine, reference);
    if (!found) return;
    ListRef& named = *found;
    const Text& word = engine.RequiredParameterInPlace();
    if (engine.Failed()) return;
    ListOperation operation;
    if (!kListOperations.FindAt(engine.SubcommandPosition(word, kListOperations.packed),
                                operation)) {
        engine.Fail(ScriptError::InvalidListOperation);
        return;
    }
    if (operation == ListOperation::Create) {
        if (named.Exists()) {
            engine.Fail(ScriptError::InvalidListOperation);
            return;
        }
        engine.SetStatus(true);
        named.Create(EqualsIgnoringAsciiCase(engine.NextParameter(), U"SORTED"));
        return;
    }
    if (!named.Exists()) {
        engine.Fail(ScriptError::InvalidListOperation);
        return;
    }
    StringList& list = *named;
    engine.SetStatus(true);
    switch (operation) {
        case ListOperation::Create:
            break;
        case ListOperation::Close:
            if (!named.IsDialog()) named.Close();
            break;
        case ListOperation::Seek:
            Seek(engine, list);
            break;
        case ListOperation::Assign:
            Assign(engine, list);
            break;
        case ListOperation::LoadFile:
            LoadFile(engine, list);
            break;
        case ListOperation::FileList:
            FileList(engine, list);
            break;
        case ListOperation::DropFile:
            DropFile(engine, list);
            break;
        case ListOperation::SaveFile:
            SaveFile(engine, list);
            break;
        case ListOperation::Put:
            Put(engine, list);
            break;
        case ListOperation::Add:
            list.Add(engine.NextParameter());
            break;
        case ListOperation::Delete:
            Delete(engine, list);
            break;
        case ListOperation::Clear:
            list.Clear();
            break;
        case ListOperation::RegKeys:
            RegistryNames(engine, list, false);
            break;
        case ListOperation::RegVals:
            RegistryNames(engine, list, true);
            break;
        case ListOperation::Insert:
            Insert(engine, list);
            break;
        case ListOperation::Copy:
            Copy(engine, list);
            break;
        case ListOperation::Paste:
            Paste(engine, list);
            break;
        case ListOperation::LoadText:
            LoadText(engine, list);
            break;
    }
}

// --- The list functions ---

// Puts the item at index in out, decoded straight into out's room where the list can.
void ItemInto(const StringList& list, int index, Text& out) {
    const TextView item = list.View(index, out);
    if (item.data() != out.data()) out.assign(item);
}

void Count(FunctionCall& call) {
    if (std::optional<ListRef> list = ExistingList(call))
        AppendInteger(call.result, (*list)->Count());
}

void Item(FunctionCall& call) {
    std::optional<ListRef> found = ExistingList(call);
    if (!found) return;
    const StringList& list = **found;
    const bool onItem = list.OnItem();
    call.Engine().SetStatus(onItem);
    if (onItem) ItemInto(list, list.Cursor(), call.result);
}

void Next(FunctionCall& call) {
    std::optional<ListRef> found = ExistingList(call);
    if (!found) return;
    StringList& list = **found;
    const bool onItem = list.OnItem();
    call.Engine().SetStatus(onItem);
    if (!onItem) return;
    ItemInto(list, list.Cursor(), call.result);
    list.Advance();
}

void Index(FunctionCall& call) {
    if (std::optional<ListRef> list = ExistingList(call))
        AppendInteger(call.result, (*list)->Cursor());
}

// Whether haystack holds needle when a-z count as A-Z; needle is upper-cased already.
bool ContainsUpper(TextView haystack, TextView needle) {
    if (needle.size() > haystack.size()) return false;
    const size_t last = haystack.size() - needle.size();
    for (size_t start = 0; start <= last; ++start) {
        size_t k = 0;
        while (k < needle.size() && UpperAscii(haystack[start + k]) == needle[k])
            ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

// Searches from the cursor (from the first item when the cursor is before it) for an
// item that holds the text, without regard to a-z case, and stops on it. When none does
// the cursor stays where it was; an empty text never matches.
void Match(FunctionCall& call) {
    const Text reference = call.NextArgument();
    const Text text = UpperAsciiCopy(call.NextArgument());
    std::optional<ListRef> found = ExistingList(call.Engine(), reference);
    if (!found || text.empty()) return;
    StringList& list = **found;
    const int count = list.Count();
    int cursor = list.Cursor();
    if (cursor < 0 && count > 0) cursor = 0;
    Text holder;
    for (; cursor >= 0 && cursor < count; ++cursor) {
        if (ContainsUpper(list.View(cursor, holder), text)) {
            list.SetCursor(cursor);
            call.result = U"1";
            return;
        }
    }
}

}  // namespace

void AttachListFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    engine.AttachCommand(Command::List, List);
    evaluator.Attach(FunctionId::Count, Count);
    evaluator.Attach(FunctionId::Item, Item);
    evaluator.Attach(FunctionId::Next, Next);
    evaluator.Attach(FunctionId::Index, Index);
    evaluator.Attach(FunctionId::Match, Match);
}
