// String lists: the LIST command and the functions COUNT, ITEM, NEXT, INDEX and MATCH.
#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <bit>
#include <climits>
#include <iterator>
#include <numeric>
#include <optional>
#include <span>

#include "functions/functions_library.h"
#include "functions/file_selection.h"
#include "functions/function_evaluator.h"
#include "functions/registry_roots.h"
#include "functions/text_file_lines.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/registry_store.h"

namespace {

// --- Sorted lists ---

// The locale's case-insensitive comparison. Texts the collator ranks equal but that
// differ after case folding (ignorable characters, say) are told apart by their folded
// code points, so that equal means "the same text but for case".
class ListCollation {
  public:
    ListCollation() : collator_(QLocale::system()) {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
    }

    int Compare(const QString& a, const QString& b) const {
        const int order = collator_.compare(a, b);
        if (order != 0) return order;
        return a.toCaseFolded().compare(b.toCaseFolded());
    }

  private:
    QCollator collator_;
};

const ListCollation& Collation() {
    static const ListCollation collation;
    return collation;
}

// The index at which text belongs in a sorted list; found tells whether an item there
// compares equal to it.
size_t SortedPosition(std::span<const Text> items, TextView text, bool& found) {
    const QString key = ToQString(text);
    size_t low = 0, high = items.size();
    found = false;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = Collation().Compare(ToQString(items[middle]), key);
        if (order == 0) {
            found = true;
            return middle;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Sorts new items as adding them one by one would: ascending, and of items that compare
// equal only the first stays.
std::vector<Text> SortedUnique(std::vector<Text>&& items) {
    std::vector<QString> keys;
    keys.reserve(items.size());
    for (const Text& item : items)
        keys.push_back(ToQString(item));
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const ListCollation& collation = Collation();
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return collation.Compare(keys[a], keys[b]) < 0; });
    std::vector<Text> sorted;
    sorted.reserve(items.size());
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && collation.Compare(keys[order[k - 1]], keys[order[k]]) == 0) continue;
        sorted.push_back(std::move(items[order[k]]));
    }
    return sorted;
}

// Merges two sorted lists without equal items. An added item equal to one the list
// holds is dropped, as Add drops it.
std::vector<Text> MergeSorted(std::vector<Text>&& held, std::vector<Text>&& added) {
    std::vector<Text> merged;
    merged.reserve(held.size() + added.size());
    const ListCollation& collation = Collation();
    size_t i = 0, k = 0;
    QString heldKey, addedKey;
    bool heldFresh = false, addedFresh = false;
    while (i < held.size() && k < added.size()) {
        if (!heldFresh) heldKey = ToQString(held[i]), heldFresh = true;
        if (!addedFresh) addedKey = ToQString(added[k]), addedFresh = true;
        const int order = collation.Compare(heldKey, addedKey);
        if (order <= 0) {
            merged.push_back(std::move(held[i++]));
            heldFresh = false;
            if (order == 0) ++k, addedFresh = false;
        } else {
            merged.push_back(std::move(added[k++]));
            addedFresh = false;
        }
    }
    for (; i < held.size(); ++i)
        merged.push_back(std::move(held[i]));
    for (; k < added.size(); ++k)
        merged.push_back(std::move(added[k]));
    return merged;
}

// MergeSorted for a few added items: each one's place is found by a binary search, so the
// comparisons grow with the added items, not with the list.
std::vector<Text> MergeByPosition(std::vector<Text>&& held, std::vector<Text>&& added) {
    std::vector<Text> merged;
    merged.reserve(held.size() + added.size());
    size_t from = 0;
    for (Text& item : added) {
        bool found;
        const size_t at =
            from + SortedPosition(std::span<const Text>(held).subspan(from), item, found);
        std::move(held.begin() + ptrdiff_t(from), held.begin() + ptrdiff_t(at),
                  std::back_inserter(merged));
        from = at;
        if (!found) merged.push_back(std::move(item));
    }
    std::move(held.begin() + ptrdiff_t(from), held.end(), std::back_inserter(merged));
    return merged;
}

// Puts items added to a sorted list in their places, with the result of adding them one
// by one: in order, an item equal to one the list holds or to one added before it is
// dropped.
void PlaceAdded(std::vector<Text>& items, std::vector<Text>&& addedInOrder) {
    std::vector<Text> added = SortedUnique(std::move(addedInOrder));
    if (items.empty()) {
        items = std::move(added);
        return;
    }
    // A handful goes straight into place; more are merged, by binary searches while they
    // are few against the list, in one pass otherwise.
    constexpr size_t kInsertedOneByOne = 8;
    if (added.size() <= kInsertedOneByOne) {
        for (Text& item : added) {
            bool found;
            const size_t at = SortedPosition(items, item, found);
            if (!found) items.insert(items.begin() + ptrdiff_t(at), std::move(item));
        }
        return;
    }
    const size_t searchSteps = size_t(std::bit_width(items.size()));
    if (added.size() * searchSteps < items.size() + added.size())
        items = MergeByPosition(std::move(items), std::move(added));
    else
        items = MergeSorted(std::move(items), std::move(added));
}

// --- One list, numbered or in the dialog ---

// The list a reference names: a numbered list (which need not exist yet) or a list of
// the dialog. Every operation of the commands and functions goes through it, so each is
// written once for both kinds.
class ListRef {
  public:
    ListRef(ScriptEngine& engine, int number) : slot_(&engine.lists[size_t(number - 1)]) {}
    explicit ListRef(DialogList& dialog) : dialog_(&dialog) {}

    bool IsDialog() const { return dialog_ != nullptr; }
    bool Exists() const { return dialog_ != nullptr || *slot_ != nullptr; }
    void Create(bool sorted) {
        *slot_ = std::make_unique<ScriptList>();
        (*slot_)->sorted = sorted;
    }
    void Close() { slot_->reset(); }
    bool Sorted() const { return dialog_ == nullptr && (*slot_)->sorted; }

    int Count() const { return dialog_ ? dialog_->Count() : int(Items().size()); }
    Text Item(int index) const {
        return dialog_ ? dialog_->Item(index) : Items()[size_t(index)];
    }
    // The item at index without a copy for a numbered list; a dialog list's item is kept
    // in holder, which must outlive the view.
    TextView View(int index, Text& holder) const {
        if (!dialog_) return Items()[size_t(index)];
        holder = dialog_->Item(index);
        return holder;
    }
    int Cursor() const { return dialog_ ? dialog_->Selection() : (*slot_)->cursor; }
    void SetCursor(int index) {
        if (dialog_)
            dialog_->Select(index);
        else
            (*slot_)->cursor = index;
    }
    bool OnItem() const {
        const int cursor = Cursor();
        return cursor >= 0 && cursor < Count();
    }
    // A numbered list's cursor steps on, past the end if need be; a dialog's selection
    // moves to the next item, or to none after the last.
    void Advance() {
        const int cursor = Cursor();
        if (dialog_)
            dialog_->Select(cursor + 1 < Count() ? cursor + 1 : -1);
        else
            (*slot_)->cursor = cursor + 1;
    }

    // Appends text; a sorted list puts it in its place unless it holds it already.
    void Add(Text text) {
        if (dialog_) {
            dialog_->Add(text);
            return;
        }
        ScriptList& list = **slot_;
        if (!list.sorted) {
            list.items.push_back(std::move(text));
            return;
        }
        // Put in its place when the list is next read: a loop of additions then costs
        // one sort instead of moving half the list for each.
        list.pending.push_back(std::move(text));
    }
    void Insert(int index, TextView text) {
        if (dialog_)
            dialog_->Insert(index, text);
        else
            Items().emplace(Items().begin() + index, text);
    }
    void Replace(int index, TextView text) {
        if (dialog_)
            dialog_->Replace(index, text);
        else
            Items()[size_t(index)] = text;
    }
    void Remove(int index) {
        if (dialog_)
            dialog_->Remove(index);
        else
            Items().erase(Items().begin() + index);
    }
    // Removes every item: a numbered list's cursor becomes 0, a dialog list loses its
    // selection.
    void Clear() {
        if (dialog_) {
            dialog_->Clear();
        } else {
            (*slot_)->items.clear();
            (*slot_)->pending.clear();
            (*slot_)->cursor = 0;
        }
    }
    // Adds every item, in order, with the result of one Add after another. A sorted list
    // merges them in, instead of inserting each into the middle of a long list.
    void AddAll(std::vector<Text>&& items) {
        if (dialog_) {
            for (const Text& item : items)
                dialog_->Add(item);
            return;
        }
        ScriptList& list = **slot_;
        if (!list.sorted) {
            if (list.items.empty()) {
                list.items = std::move(items);
            } else {
                list.items.reserve(list.items.size() + items.size());
                std::move(items.begin(), items.end(), std::back_inserter(list.items));
            }
            return;
        }
        list.pending.reserve(list.pending.size() + items.size());
        std::move(items.begin(), items.end(), std::back_inserter(list.pending));
    }
    // Replaces the contents by items, as a Clear followed by an Add of each would.
    void ReplaceAll(std::vector<Text>&& items) {
        if (dialog_) {
            dialog_->Clear();
        } else {
            (*slot_)->items.clear();
            (*slot_)->pending.clear();
        }
        AddAll(std::move(items));
    }

  private:
    // A numbered list's items, with the additions not yet in place put there first.
    std::vector<Text>& Items() const {
        ScriptList& list = **slot_;
        if (!list.pending.empty()) {
            std::vector<Text> added = std::move(list.pending);
            list.pending.clear();
            PlaceAdded(list.items, std::move(added));
        }
        return list.items;
    }

    std::unique_ptr<ScriptList>* slot_ = nullptr;
    DialogList* dialog_ = nullptr;
};

// A letter or "_" followed by letters, digits or "_": the form of an element name.
bool ValidIdentifier(TextView text) {
    if (text.empty()) return false;
    auto letter = [](char32_t c) {
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_';
    };
    if (!letter(text[0])) return false;
    return std::all_of(text.begin() + 1, text.end(),
                       [&](char32_t c) { return letter(c) || (c >= U'0' && c <= U'9'); });
}

// The list a reference names: an integer 1 to 9 names a numbered list, otherwise the name
// of a list box or combo box of the dialog that is showing. Error 4 when it names none.
std::optional<ListRef> IdentifyList(ScriptEngine& engine, TextView reference) {
    const int32_t number = ToInteger(reference);
    if (number >= 1 && number <= 9) return ListRef(engine, number);
    if (engine.DialogShowing() && ValidIdentifier(reference))
        if (DialogList* dialog = engine.Dialog()->FindList(reference)) return ListRef(*dialog);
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
bool SaveTextLines(const ListRef& list, const std::string& path) {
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

constexpr PackedKeywordTable<ListOperation, 18> kListOperations{
    "CREATECLOSEEKASSIGNLOADFILELISTDROPFILESAVEFILEPUTADDELETECLEAREGKEYSREGVALSINSERTCOPYPASTE"
    "LOADTEXT",
    {{{1, ListOperation::Create},
      {7, ListOperation::Close},
      {10, ListOperation::Seek},
      {14, ListOperation::Assign},
      {20, ListOperation::LoadFile},
      {24, ListOperation::FileList},
      {32, ListOperation::DropFile},
      {40, ListOperation::SaveFile},
      {48, ListOperation::Put},
      {51, ListOperation::Add},
      {53, ListOperation::Delete},
      {59, ListOperation::Clear},
      {63, ListOperation::RegKeys},
      {70, ListOperation::RegVals},
      {77, ListOperation::Insert},
      {83, ListOperation::Copy},
      {87, ListOperation::Paste},
      {92, ListOperation::LoadText}}}};

void Seek(ScriptEngine& engine, ListRef& list) {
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
void Assign(ScriptEngine& engine, ListRef& list) {
    const Text reference = engine.RequiredParameter();
    if (engine.Failed()) return;
    std::optional<ListRef> source = IdentifyList(engine, reference);
    if (!source) return;
    if (!source->Exists()) {
        engine.Fail(ScriptError::InvalidListOperation);
        return;
    }
    std::vector<Text> items;
    const int count = source->Count();
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        items.push_back(source->Item(i));
    list.ReplaceAll(std::move(items));
    list.SetCursor(0);
}

void LoadFile(ScriptEngine& engine, ListRef& list) {
    const Text name = engine.RequiredParameter();
    if (engine.Failed()) return;
    std::optional<std::vector<Text>> lines =
        LoadTextFileLines(FileSystemPathOf(engine.ResolveScriptFile(name)), kLoadLimit);
    engine.statusFlag = lines.has_value();
    if (!lines) return;
    list.ReplaceAll(std::move(*lines));
    list.SetCursor(0);
}

void SaveFile(ScriptEngine& engine, ListRef& list) {
    const Text name = engine.RequiredParameter();
    if (engine.Failed()) return;
    engine.statusFlag = SaveTextLines(list, FileSystemPathOf(name));
    if (engine.statusFlag) list.SetCursor(0);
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
void FileList(ScriptEngine& engine, ListRef& list) {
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
        ListFolderLevel(items, selection, shownFolder, folder, name, engine.options.fieldSeparator);
    list.AddAll(std::move(items));
    list.SetCursor(0);
}

void DropFile(ScriptEngine& engine, ListRef& list) {
    std::vector<Text> files;
    if (engine.Dialog() != nullptr) files = engine.Dialog()->TakeDroppedFiles();
    for (const Text& file : files) {
        // Short names do not exist on Linux: the short form is the absolute path.
        std::optional<std::string> absolute;
        if (engine.options.shortFileNames) absolute = platform::ExistingAbsolutePath(ToUtf8(file));
        list.Add(absolute ? FromUtf8(*absolute) : file);
    }
    list.SetCursor(0);
}

void Put(ScriptEngine& engine, ListRef& list) {
    Text text = engine.NextParameter();
    if (!list.OnItem()) {
        list.Add(std::move(text));
    } else if (list.Sorted()) {
        // A sorted list cannot take a text at a place of the script's choosing.
        engine.Fail(ScriptError::InvalidListOperation);
    } else {
        list.Replace(list.Cursor(), text);
    }
}

void Delete(ScriptEngine& engine, ListRef& list) {
    if (!list.OnItem()) {
        engine.Fail(ScriptError::ListIndexOutOfRange);
        return;
    }
    int cursor = list.Cursor();
    list.Remove(cursor);
    if (cursor == list.Count()) --cursor;
    if (cursor >= 0) list.SetCursor(cursor);
}

void Insert(ScriptEngine& engine, ListRef& list) {
    const Text text = engine.NextParameter();
    const int cursor = list.Cursor();
    if (list.Sorted())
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
void RegistryNames(ScriptEngine& engine, ListRef& list, bool values) {
    const Text root = engine.RequiredParameter();
    const Text key = engine.RequiredParameter();
    if (engine.Failed()) return;
    // DEFAULT, which REGISTRY and @REGREAD accept, names no root here.
    const std::optional<RegistryKey> where = ResolveRegistryKey(root, key, DefaultRoot::Refused);
    if (!where) return;
    platform::RegistryStore& store = platform::RegistryStore::Shared();
    const auto names = values ? store.ValueNames(where->root, where->path)
                              : store.SubkeyNames(where->root, where->path);
    if (!names) return;
    const int64_t buffer = engine.options.registryBufferSize;
    std::vector<Text> items;
    for (const std::string& name : *names) {
        Text text = FromUtf8(name);
        if (int64_t(text.size()) + 1 > buffer) break;
        items.push_back(std::move(text));
    }
    list.AddAll(std::move(items));
}

void Copy(ScriptEngine& engine, ListRef& list) {
    Text text;
    const int count = list.Count();
    Text holder;
    for (int i = 0; i < count; ++i) {
        text += list.View(i, holder);
        text.push_back(U'\n');
    }
    engine.Host().SetClipboardText(text);
}

void Paste(ScriptEngine& engine, ListRef& list) {
    const Text text = engine.Host().ClipboardText();
    engine.statusFlag = !text.empty();
    if (!text.empty()) list.ReplaceAll(SplitLines(text));
}

// The script lines after the current one that begin with a double quote, each without
// its quote, become the list; the run goes on after them.
void LoadText(ScriptEngine& engine, ListRef& list) {
    constexpr size_t kLineLimit = 1023;
    std::vector<Text> lines;
    int32_t line = engine.currentLine + 1;
    while (line < int32_t(engine.ScriptLines().size())) {
        const Text& text = engine.ScriptLines()[size_t(line)];
        if (text.empty() || text[0] != U'"') break;
        lines.push_back(text.substr(1, kLineLimit));
        engine.currentLine = line++;
    }
    list.ReplaceAll(std::move(lines));
    list.SetCursor(0);
}

void List(ScriptEngine& engine) {
    const Text& reference = engine.RequiredParameterInPlace();
    if (engine.Failed()) return;
    std::optional<ListRef> found = IdentifyList(engine, reference);
    if (!found) return;
    ListRef& list = *found;
    const Text& word = engine.RequiredParameterInPlace();
    if (engine.Failed()) return;
    ListOperation operation;
    if (!kListOperations.FindAt(engine.SubcommandPosition(word, kListOperations.packed),
                                operation)) {
        engine.Fail(ScriptError::InvalidListOperation);
        return;
    }
    if (operation == ListOperation::Create) {
        if (list.Exists()) {
            engine.Fail(ScriptError::InvalidListOperation);
            return;
        }
        engine.statusFlag = true;
        list.Create(EqualsIgnoringAsciiCase(engine.NextParameter(), U"SORTED"));
        return;
    }
    if (!list.Exists()) {
        engine.Fail(ScriptError::InvalidListOperation);
        return;
    }
    engine.statusFlag = true;
    switch (operation) {
        case ListOperation::Create:
            break;
        case ListOperation::Close:
            if (!list.IsDialog()) list.Close();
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

void Count(FunctionCall& call) {
    if (std::optional<ListRef> list = ExistingList(call)) AppendInteger(call.result, list->Count());
}

void Item(FunctionCall& call) {
    std::optional<ListRef> list = ExistingList(call);
    if (!list) return;
    const bool onItem = list->OnItem();
    call.Engine().statusFlag = onItem;
    Text holder;
    if (onItem) call.result = list->View(list->Cursor(), holder);
}

void Next(FunctionCall& call) {
    std::optional<ListRef> list = ExistingList(call);
    if (!list) return;
    const bool onItem = list->OnItem();
    call.Engine().statusFlag = onItem;
    if (!onItem) return;
    Text holder;
    call.result = list->View(list->Cursor(), holder);
    list->Advance();
}

void Index(FunctionCall& call) {
    if (std::optional<ListRef> list = ExistingList(call))
        AppendInteger(call.result, list->Cursor());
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
    std::optional<ListRef> list = ExistingList(call.Engine(), reference);
    if (!list || text.empty()) return;
    const int count = list->Count();
    int cursor = list->Cursor();
    if (cursor < 0 && count > 0) cursor = 0;
    Text holder;
    for (; cursor >= 0 && cursor < count; ++cursor) {
        if (ContainsUpper(list->View(cursor, holder), text)) {
            list->SetCursor(cursor);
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
