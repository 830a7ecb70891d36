// SPDX-License-Identifier: MIT
// REGISTRY WRITE and DELETE, and @REGREAD: scripts' access to the registry store.
//
// Key and value names come from scripts and reach the store only as the names of its
// operations, never as SQL. Registry failures of any kind (a missing key, a damaged or
// read-only database, a lock held too long) clear the status flag and are no script
// errors.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "functions/registry_roots.h"
#include "platform/registry_store.h"

namespace {

using platform::kRegBinary;
using platform::kRegNumber;
using platform::kRegString;
using platform::RegistryStore;
using platform::RegistryValue;

// A 32-bit number value: four bytes, low byte first.
std::string NumberBytes(int32_t number) {
    const auto bits = uint32_t(number);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char(uint8_t(bits >> (8 * i)));
    return bytes;
}

// The number a value of type 4 holds. A value of another size, which only another
// program can leave behind, reads its first four bytes, missing high bytes as zero.
int32_t NumberOf(std::string_view bytes) {
    uint32_t bits = 0;
    for (size_t i = 0; i < std::min<size_t>(bytes.size(), 4); ++i)
        bits |= uint32_t(uint8_t(bytes[i])) << (8 * i);
    return int32_t(bits);
}

// Whether size bytes fit the buffer OPTION REGBUF sets; with a negative size nothing
// fits, not even an empty value.
bool FitsRegistryBuffer(const ScriptEngine& engine, size_t size) {
    const int32_t buffer = engine.Options().registryBufferSize;
    return buffer >= 0 && size <= size_t(buffer);
}

// The bytes of a binary write: the low eight bits of data's integer, then of each
// following parameter up to the first empty one (so an empty data still gives one zero
// byte). Only the first OPTION REGBUF bytes are kept; the parameters after them are
// read all the same.
std::string BinaryBytes(ScriptEngine& engine, TextView data) {
    std::string bytes;
    auto add = [&](TextView parameter) {
        if (FitsRegistryBuffer(engine, bytes.size() + 1))
            bytes.push_back(char(uint8_t(ToInteger(parameter))));
    };
    add(data);
    Text parameter;
    for (engine.ReadParameter(parameter); !parameter.empty(); engine.ReadParameter(parameter))
        add(parameter);
    return bytes;
}

// WRITE: writes the value by the type it already has, creating the key and any missing
// parents. A new value is always a string, so scripts create only strings; a number
// value gets the data's integer, a binary value the bytes of data and the parameters
// after it. Creating the key, looking at the value and writing a string or a number is
// one transaction, so another program cannot change the value's type in between and
// a write costs one commit; a binary value is written in a second one, after the
// parameters that hold its bytes have been read.
void Write(ScriptEngine& engine, const RegistryKey& key) {
    const Text name = engine.NextParameter();
    const Text data = engine.NextParameter();
    if (engine.Failed()) return;
    const std::string valueName = ToUtf8(name);
    uint32_t type = kRegString;
    RegistryStore& store = RegistryStore::Shared();
    engine.SetStatus(store.UpdateValue(
        key.root, key.path, valueName,
        [&](const std::optional<RegistryValue>& current) -> std::optional<RegistryValue> {
            type = current ? current->type : kRegString;
            if (type == kRegString) {
                // Stored with its terminating zero byte, as the data of a string value is.
                std::string bytes = ToUtf8(data);
                bytes.push_back('\0');
                return RegistryValue{kRegString, std::move(bytes)};
            }
            if (type == kRegNumber && ToInteger(data) != kNonNumeric)
                return RegistryValue{kRegNumber, NumberBytes(ToInteger(data))};
            return std::nullopt;
        }));
    if (!engine.Status()) return;
    switch (type) {
        case kRegString:
            break;
        case kRegNumber:
            if (ToInteger(data) == kNonNumeric) engine.Fail(ScriptError::InvalidArgument);
            break;
        case kRegBinary: {
            const std::string bytes = BinaryBytes(engine, data);
            if (engine.Failed()) return;
            engine.SetStatus(store.WriteValue(key.root, key.path, valueName, kRegBinary, bytes));
            break;
        }
        default:
            engine.Fail(ScriptError::InvalidArgument);
            break;
    }
}

// DELETE: removes the key with its values; a key that still has subkeys stays.
void Delete(ScriptEngine& engine, const RegistryKey& key) {
    engine.SetStatus(RegistryStore::Shared().DeleteKey(key.root, key.path));
}

using RegistryAction = void (*)(ScriptEngine&, const RegistryKey&);

constexpr auto kRegistrySubcommands =
    KeywordTable<RegistryAction>("WRITEDELETE", {{"WRITE", Write}, {"DELETE", Delete}});

void Registry(ScriptEngine& engine) {
    const Text subcommand = engine.RequiredParameter();
    const Text root = engine.RequiredParameter();
    const Text key = engine.RequiredParameter();
    if (engine.Failed()) return;
    RegistryAction action;
    const bool known = kRegistrySubcommands.FindAt(
        engine.SubcommandPosition(subcommand, kRegistrySubcommands.packed), action);
    const std::optional<RegistryKey> target = ResolveRegistryKey(root, key);
    if (!known || !target) {
        engine.Fail(ScriptError::InvalidParameter);
        return;
    }
    action(engine, *target);
}

// The text of a value by its type: a string up to its first zero byte, a number as
// signed decimal, binary data as the decimal bytes joined by ",". No value for the
// other types.
std::optional<Text> ValueText(const RegistryValue& value) {
    switch (value.type) {
        case kRegString: {
            const std::string_view bytes(value.data);
            return FromUtf8(bytes.substr(0, bytes.find('\0')));
        }
        case kRegNumber:
            return IntegerText(NumberOf(value.data));
        case kRegBinary: {
            Text text;
            for (size_t i = 0; i < value.data.size(); ++i) {
                if (i > 0) text.push_back(U',');
                AppendInteger(text, uint8_t(value.data[i]));
            }
            return text;
        }
        default:
            return std::nullopt;
    }
}

// @REGREAD(root, key, name, default): the value's data as text, or default when it
// cannot be read. A value larger than OPTION REGBUF bytes is not read.
void RegRead(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    const Text& root = call.NextArgument();
    const Text& keyName = call.NextArgument();
    const Text& name = call.NextArgument();
    const Text& fallback = call.NextArgument();
    if (engine.Failed()) return;
    const std::optional<RegistryKey> key = ResolveRegistryKey(root, keyName);
    if (!key) {
        call.Fail(ScriptError::InvalidArgument);
        return;
    }
    if (key->path.empty()) {
        call.Fail(ScriptError::MissingArgument);
        return;
    }
    call.result = fallback;
    // A key that cannot be opened and a value that cannot be read both leave default
    // with a false status flag, so one read answers both.
    const std::optional<RegistryValue> value =
        RegistryStore::Shared().ReadValue(key->root, key->path, ToUtf8(name));
    engine.SetStatus(value && FitsRegistryBuffer(engine, value->data.size()));
    if (!engine.Status()) return;
    if (std::optional<Text> text = ValueText(*value)) call.result = std::move(*text);
}

}  // namespace

void AttachRegistry(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    engine.AttachCommand(Command::Registry, Registry);
    evaluator.Attach(FunctionId::RegRead, RegRead);
}
