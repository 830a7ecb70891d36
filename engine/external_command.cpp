// SPDX-License-Identifier: MIT
// EXTERNAL: loading an extension library, calling its command word, and its event
// callback.
#include "engine/external_command.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_library.h"
#include "engine/script_engine.h"
#include "platform/extension_library.h"
#include "platform/paths.h"

namespace {

// At most this many characters of the word Init returns are the command word.
constexpr size_t kCommandWordLength = 11;

ExtensionKeywordHook keywordHook = nullptr;

// The engine that the event callback feeds: the one that loaded the current library.
// There is one engine per program; the callback is a plain C function without context,
// so it finds the engine here. Cleared when that engine's library record goes.
std::atomic<ScriptEngine*> eventTarget{nullptr};
std::atomic<const ExtensionLibrary*> eventRecord{nullptr};
std::thread::id eventThread;

void DeliverEvent(const std::string& event) {
    if (ScriptEngine* engine = eventTarget.load()) engine->SetPendingEvent(FromUtf8(event));
}

// Makes a copy of event the pending event. On the engine's own thread (the contract) it
// is stored at once; a library that calls from a thread of its own gets its event
// delivered on the engine's thread the next time window messages are served, instead of
// racing with the script.
extern "C" void ExtensionEventCallback(const char* event) {
    if (event == nullptr) return;
    try {
        std::string copy(event);
        if (std::this_thread::get_id() == eventThread) {
            DeliverEvent(copy);
        } else if (QCoreApplication* application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                application, [copy = std::move(copy)] { DeliverEvent(copy); },
                Qt::QueuedConnection);
        }
    } catch (...) {
        // Out of memory: the event is lost, and no exception crosses into the library.
    }
}

void TellKeyword(ScriptEngine& engine, TextView keyword) {
    if (keywordHook != nullptr) keywordHook(engine, keyword);
}

// A positive status is the script error; the status flag says whether it was >= 0.
void HandleStatus(ScriptEngine& engine, int32_t status) {
    engine.SetStatus(status >= 0);
    if (status > 0) engine.SetErrorCode(status);
}

// The file names EXTERNAL tries for name: the name itself and, for a ".dll" name, the
// same with ".so". Each resolves like other script files, and each is made a path, so
// that the dynamic loader never searches its own folders for a bare name.
std::vector<std::string> LibraryCandidates(ScriptEngine& engine, TextView name) {
    std::vector<Text> names{Text(name)};
    if (name.size() > 4 && EqualsIgnoringAsciiCase(name.substr(name.size() - 4), U".dll")) {
        Text so(name.substr(0, name.size() - 4));
        so += U".so";
        names.push_back(std::move(so));
    }
    std::vector<std::string> paths;
    for (const Text& candidate : names) {
        std::string path = platform::FileSystemPath(ToUtf8(engine.ResolveScriptFile(candidate)));
        if (path.find('/') == std::string::npos) path.insert(0, "./");
        paths.push_back(std::move(path));
    }
    return paths;
}

// The record's deleter: when the current library's record goes (its engine is being
// destroyed), the callback no longer has an engine to feed.
void DeleteRecord(ExtensionLibrary* record) {
    const ExtensionLibrary* expected = record;
    if (eventRecord.compare_exchange_strong(expected, nullptr)) eventTarget.store(nullptr);
    delete record;
}

// EXTERNAL file,init text. Every failure leaves error 28, which ends the run; a fault
// inside the library is error 27. A library that cannot be loaded, or lacks an entry,
// changes nothing, so a library loaded before stays usable; once Init is called the new
// library replaces the old one, and an empty word from it leaves no usable library.
void External(ScriptEngine& engine) {
    engine.Fail(ScriptError::LibraryNotAvailable);
    const Text file = engine.NextParameter();
    if (file.empty()) return;
    std::unique_ptr<platform::ExtensionModule> module;
    for (const std::string& path : LibraryCandidates(engine, file)) {
        std::string reason;
        const auto opened = platform::ExtensionModule::Open(path, module, reason);
        if (opened == platform::ExtensionModule::OpenResult::Fault) {
            engine.Fail(ScriptError::InsufficientMemory);
            return;
        }
        if (opened != platform::ExtensionModule::OpenResult::NotLoadable) break;
    }
    if (module == nullptr) return;
    const Text init = engine.NextParameter();
    if (engine.ErrorCode() != int32_t(ScriptError::LibraryNotAvailable)) return;

    std::shared_ptr<ExtensionLibrary> record(new ExtensionLibrary, DeleteRecord);
    record->module = std::move(module);
    platform::ExtensionModule& loaded = *record->module;
    engine.Extension().library = record;
    engine.Extension().commandWord.clear();
    TellKeyword(engine, {});
    eventThread = std::this_thread::get_id();
    eventRecord.store(record.get());
    eventTarget.store(&engine);

    int32_t argumentLimit = 0;
    int32_t bufferSize = 0;
    std::string word;
    if (!loaded.Init(engine.Host().MainWindowId(), ExtensionEventCallback, ToUtf8(init),
                     argumentLimit, bufferSize, word)) {
        engine.Fail(ScriptError::InsufficientMemory);
        return;
    }
    record->argumentLimit = argumentLimit;
    record->bufferSize = bufferSize;
    Text commandWord = FromUtf8(word);
    if (commandWord.size() > kCommandWordLength) commandWord.resize(kCommandWordLength);
    if (commandWord.empty()) return;
    engine.Extension().commandWord = commandWord;
    TellKeyword(engine, commandWord);
    engine.SetErrorCode(0);
}

// A line that starts with the command word: exactly the library's number of parameters
// go into the block. Parameters behind the end of the line are empty, so once the line
// is read the zero bytes already in the block stand for them.
void ExtensionCommandCall(ScriptEngine& engine) {
    ExtensionLibrary* library = engine.Extension().library.get();
    if (library == nullptr || library->module == nullptr) {
        engine.Fail(ScriptError::InvalidCommand);
        return;
    }
    std::unique_ptr<ArgumentBlock> block;
    try {
        block = std::make_unique<ArgumentBlock>(library->bufferSize);
        for (int32_t i = 0; i < library->ParameterCount() && !engine.Cursor().AtEnd(); ++i)
            block->Add(ToUtf8(engine.NextParameter()));
    } catch (const std::bad_alloc&) {
        engine.Fail(ScriptError::InsufficientMemory);
        return;
    }
    // A parameter that failed (an unclosed call, say) is not handed to the library.
    if (engine.Failed()) return;
    int32_t status = 0;
    if (!library->module->Command(block->Data(), status)) {
        engine.Fail(ScriptError::InsufficientMemory);
        return;
    }
    HandleStatus(engine, status);
}

}  // namespace

ExtensionLibrary::ExtensionLibrary() = default;
ExtensionLibrary::~ExtensionLibrary() = default;

ArgumentBlock::ArgumentBlock(int32_t bufferSize)
    : capacity_(bufferSize > 0 ? size_t(bufferSize) : 0) {
    // calloc: the zero bytes of a large block cost nothing until they are touched.
    data_ = static_cast<char*>(std::calloc(capacity_ + 1, 1));
    if (data_ == nullptr) throw std::bad_alloc();
}

ArgumentBlock::~ArgumentBlock() {
    std::free(data_);
}

bool ArgumentBlock::Add(std::string_view utf8) {
    if (Full()) return false;
    const size_t room = capacity_ - used_;
    size_t length = utf8.size();
    if (length + 1 > room) {
        length = room - 1;
        // Never half a character: back off to the start of the one that does not fit.
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(data_ + used_, utf8.data(), length);
    data_[used_ + length] = '\0';
    used_ = length < utf8.size() ? capacity_ : used_ + length + 1;
    return !Full();
}

void AttachExternalCommand(ScriptEngine& engine) {
    engine.AttachCommand(Command::External, External);
    engine.Extension().command = ExtensionCommandCall;
}

void SetExtensionKeywordHook(ExtensionKeywordHook hook) {
    keywordHook = hook;
}

void CallExtensionFunction(ScriptEngine& engine, ArgumentBlock& block, Text& result) {
    ExtensionLibrary* library = engine.Extension().library.get();
    if (library == nullptr || library->module == nullptr) {
        engine.Fail(ScriptError::InvalidFunction);
        return;
    }
    std::string text;
    int32_t status = 0;
    if (!library->module->Function(block.Data(), text, status)) {
        engine.Fail(ScriptError::InsufficientMemory);
        return;
    }
    result = FromUtf8(text);
    HandleStatus(engine, status);
}
