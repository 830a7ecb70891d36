// SPDX-License-Identifier: MIT
// @MCI: device command strings for wave sounds (the waveaudio device) over SoundChannel.
//
// Understood: open FILE [type waveaudio] [alias NAME] [wait], play NAME [from N] [to N]
// [wait], pause NAME, resume NAME, stop NAME, close NAME|all, status NAME
// mode|length|position|ready, set NAME time format milliseconds. Times are milliseconds.
// Words are matched without regard to ASCII case; a file name holding blanks is enclosed
// in double quotes. Anything else fails with an error text of our own.
#include <memory>
#include <optional>
#include <vector>

#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "platform/paths.h"
#include "platform/sound_player.h"

namespace {

constexpr int kPlayPollMilliseconds = 10;

struct MciDevice {
    Text alias;
    int id = 0;
    std::unique_ptr<platform::SoundChannel> sound;
};

// The open devices, kept in the engine's state slot of this library. Like the system's
// own device table they outlive a run: a device stays open until a script closes it or
// the program ends.
struct MciTable {
    std::vector<MciDevice> devices;
    int nextId = 1;
};

MciTable& Table(ScriptEngine& engine) {
    return engine.LibraryState<MciTable>();
}

struct MciReply {
    bool ok = true;
    Text text;
};

MciReply Failure(const char* message) {
    return {false, Ascii(message)};
}

// The words of a command string: split at blanks; a word beginning with a double quote
// runs to the next double quote (or the end) and loses its quotes.
std::vector<Text> Words(TextView command) {
    std::vector<Text> words;
    size_t i = 0;
    for (;;) {
        while (i < command.size() && command[i] <= U' ')
            ++i;
        if (i >= command.size()) break;
        if (command[i] == U'"') {
            size_t close = command.find(U'"', i + 1);
            if (close == TextView::npos) close = command.size();
            words.emplace_back(command.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = i;
            while (end < command.size() && command[end] > U' ')
                ++end;
            words.emplace_back(command.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

bool Is(const Text& word, std::u32string_view keyword) {
    return EqualsIgnoringAsciiCase(word, keyword);
}

MciDevice* FindDevice(MciTable& table, const Text& name) {
    for (MciDevice& device : table.devices)
        if (EqualsIgnoringAsciiCase(device.alias, name)) return &device;
    return nullptr;
}

// A time in milliseconds: a whole number from 0 on.
std::optional<int64_t> Milliseconds(const Text& word) {
    const int32_t value = ToInteger(word);
    if (word.empty() || value == kNonNumeric || value < 0) return std::nullopt;
    return value;
}

void WaitWhilePlaying(ScriptEngine& engine, platform::SoundChannel& sound) {
    while (sound.Playing())
        engine.PumpMessagesFor(kPlayPollMilliseconds);
    engine.PumpMessagesFor(sound.DeviceBufferMilliseconds());
}

MciReply Open(ScriptEngine& engine, const std::vector<Text>& words) {
    if (words.size() < 2) return Failure("missing parameter");
    const Text& file = words[1];
    Text alias = file;
    for (size_t i = 2; i < words.size(); ++i) {
        if (Is(words[i], U"type")) {
            if (++i >= words.size()) return Failure("missing parameter");
            if (!Is(words[i], U"waveaudio")) return Failure("unsupported device type");
        } else if (Is(words[i], U"alias")) {
            if (++i >= words.size()) return Failure("missing parameter");
            alias = words[i];
        } else if (!Is(words[i], U"wait")) {
            return Failure("unknown keyword");
        }
    }
    if (Is(alias, U"all")) return Failure("invalid alias");
    MciTable& table = Table(engine);
    if (FindDevice(table, alias) != nullptr) return Failure("alias already in use");
    auto sound = std::make_unique<platform::SoundChannel>();
    switch (sound->Load(platform::FileSystemPath(ToUtf8(engine.ResolveScriptFile(file))))) {
        case platform::SoundChannel::LoadResult::Loaded:
            break;
        case platform::SoundChannel::LoadResult::Unreadable:
            return Failure("cannot open file");
        case platform::SoundChannel::LoadResult::NoDevice:
            return Failure("no audio device");
    }
    const int id = table.nextId++;
    table.devices.push_back(MciDevice{alias, id, std::move(sound)});
    return {true, IntegerText(id)};
}

MciReply Play(ScriptEngine& engine, MciDevice& device, const std::vector<Text>& words) {
    platform::SoundChannel& sound = *device.sound;
    const int64_t length = sound.LengthMilliseconds();
    int64_t from = sound.PositionMilliseconds();
    int64_t to = length;
    bool wait = false;
    for (size_t i = 2; i < words.size(); ++i) {
        if (Is(words[i], U"wait")) {
            wait = true;
        } else if (Is(words[i], U"from") || Is(words[i], U"to")) {
            const bool isFrom = Is(words[i], U"from");
            if (++i >= words.size()) return Failure("missing parameter");
            std::optional<int64_t> ms = Milliseconds(words[i]);
            if (!ms || *ms > length) return Failure("parameter out of range");
            (isFrom ? from : to) = *ms;
        } else {
            return Failure("unknown keyword");
        }
    }
    if (from > to) return Failure("parameter out of range");
    // Playing from the end to the end plays nothing and succeeds.
    if (from == to) {
        sound.Stop();
        return {};
    }
    if (!sound.Play(from, to)) return Failure("cannot play");
    if (wait) WaitWhilePlaying(engine, sound);
    return {};
}

MciReply Status(MciDevice& device, const std::vector<Text>& words) {
    if (words.size() < 3) return Failure("missing parameter");
    if (words.size() > 3 && !(words.size() == 4 && Is(words[3], U"wait")))
        return Failure("unknown keyword");
    platform::SoundChannel& sound = *device.sound;
    const Text& item = words[2];
    if (Is(item, U"mode")) {
        if (sound.Playing()) return {true, Ascii("playing")};
        return {true, Ascii(sound.Paused() ? "paused" : "stopped")};
    }
    if (Is(item, U"length")) return {true, IntegerText(sound.LengthMilliseconds())};
    if (Is(item, U"position")) return {true, IntegerText(sound.PositionMilliseconds())};
    if (Is(item, U"ready")) return {true, Ascii("true")};
    return Failure("unknown keyword");
}

MciReply Set(MciDevice&, const std::vector<Text>& words) {
    if (words.size() < 5) return Failure("missing parameter");
    if (!Is(words[2], U"time") || !Is(words[3], U"format") || words.size() > 5)
        return Failure("unknown keyword");
    if (Is(words[4], U"milliseconds") || Is(words[4], U"ms")) return {};
    return Failure("unsupported time format");
}

// The commands after open that name a device, each followed only by its own keywords.
MciReply OnDevice(ScriptEngine& engine, const Text& verb, const std::vector<Text>& words) {
    if (words.size() < 2) return Failure("missing parameter");
    MciTable& table = Table(engine);
    if (Is(verb, U"close") && Is(words[1], U"all")) {
        table.devices.clear();
        return {};
    }
    MciDevice* device = FindDevice(table, words[1]);
    if (device == nullptr) return Failure("device not open");
    if (Is(verb, U"play")) return Play(engine, *device, words);
    if (Is(verb, U"status")) return Status(*device, words);
    if (Is(verb, U"set")) return Set(*device, words);
    // pause, resume, stop and close take nothing but an optional "wait".
    if (words.size() > 3 || (words.size() == 3 && !Is(words[2], U"wait")))
        return Failure("unknown keyword");
    platform::SoundChannel& sound = *device->sound;
    if (Is(verb, U"pause")) {
        sound.Pause();
    } else if (Is(verb, U"resume")) {
        sound.Resume();
    } else if (Is(verb, U"stop")) {
        sound.Stop();
    } else {  // close
        for (auto it = table.devices.begin(); it != table.devices.end(); ++it) {
            if (&*it == device) {
                table.devices.erase(it);
                break;
            }
        }
    }
    return {};
}

MciReply Execute(ScriptEngine& engine, TextView command) {
    const std::vector<Text> words = Words(command);
    if (words.empty()) return Failure("unknown command");
    const Text& verb = words[0];
    if (Is(verb, U"open")) return Open(engine, words);
    for (std::u32string_view known :
         {U"play", U"pause", U"resume", U"stop", U"close", U"status", U"set"})
        if (Is(verb, known)) return OnDevice(engine, verb, words);
    return Failure("unknown command");
}

void Mci(FunctionCall& call) {
    const Text command = call.NextArgument();
    if (command.empty()) {
        call.Fail(ScriptError::MissingArgument);
        return;
    }
    MciReply reply = Execute(call.Engine(), command);
    call.Engine().SetStatus(reply.ok);
    call.result = std::move(reply.text);
}

}  // namespace

void AttachMciFunction(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::Mci, Mci);
}
