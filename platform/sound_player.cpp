// SPDX-License-Identifier: MIT
// SoundChannel on SDL2: SDL_LoadWAV, conversion to the device format, SDL_QueueAudio on
// the one audio device of the process.
#include "platform/sound_player.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <type_traits>

#include "platform/path_guard.h"

namespace platform {

namespace {

// SDL, and the dozens of libraries behind it (sound servers, codecs, display back ends),
// are loaded the first time a sound is: a script that plays nothing starts without them.
struct SdlAudio {
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio = nullptr;
    decltype(&SDL_QueueAudio) QueueAudio = nullptr;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;
    decltype(&SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
    decltype(&SDL_ConvertAudio) ConvertAudio = nullptr;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&SDL_RWFromFile) RWFromFile = nullptr;
    decltype(&SDL_FreeWAV) FreeWAV = nullptr;
    decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction = nullptr;
    // True only when the library opened and each symbol below was found. Load checks it before a
    // channel gets its output_, so the other channel methods call through these pointers without a
    // check of their own.
    bool loaded = false;
};

// Loads the library on the first call and keeps the outcome, a failed load included, for the life
// of the process. The handle is not closed, because the stored pointers lead into the library.
const SdlAudio& Sdl() {
    static const SdlAudio sdl = [] {
        SdlAudio functions;
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return functions;
        bool complete = true;
        // Takes the pointer type from the field it fills. One missing name makes complete false,
        // though the remaining names are still looked up.
        const auto bind = [&](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function != nullptr;
        };
        bind(functions.InitSubSystem, "SDL_InitSubSystem");
        bind(functions.QuitSubSystem, "SDL_QuitSubSystem");
        bind(functions.OpenAudioDevice, "SDL_OpenAudioDevice");
        bind(functions.CloseAudioDevice, "SDL_CloseAudioDevice");
        bind(functions.PauseAudioDevice, "SDL_PauseAudioDevice");
        bind(functions.ClearQueuedAudio, "SDL_ClearQueuedAudio");
        bind(functions.QueueAudio, "SDL_QueueAudio");
        bind(functions.GetQueuedAudioSize, "SDL_GetQueuedAudioSize");
        bind(functions.BuildAudioCVT, "SDL_BuildAudioCVT");
        bind(functions.ConvertAudio, "SDL_ConvertAudio");
        bind(functions.LoadWAV_RW, "SDL_LoadWAV_RW");
        bind(functions.RWFromFile, "SDL_RWFromFile");
        bind(functions.FreeWAV, "SDL_FreeWAV");
        bind(functions.LogSetOutputFunction, "SDL_LogSetOutputFunction");
        functions.loaded = complete;
        return functions;
    }();
    return sdl;
}

void DiscardSdlLog(void*, int, SDL_LogPriority, const char*) {}

// The ALSA library reports a missing sound card on standard error while SDL looks for
// an output. A machine without sound is normal here, so those reports are dropped.
void DiscardAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Calls through the SDL table unchecked, so Sdl().loaded must be true first. It has to run before
// the audio subsystem starts, as the messages to drop come up while SDL looks for an output.
void QuietAudioLibrariesOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        Sdl().LogSetOutputFunction(DiscardSdlLog, nullptr);
        using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetErrorHandler = int (*)(ErrorHandler);
        // Kept loaded: SDL loads the same library and uses the handler set here.
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
            if (auto set =
                    reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(DiscardAlsaError);
        }
    });
}

}  // namespace

// The audio device, opened in the format of the first sound loaded (SDL may choose
// another) and shared by every channel. Only the channel that played last owns its queue.
class AudioOutput {
  public:
    // The open output, or nothing when there is no audio device.
    static std::shared_ptr<AudioOutput> Get(const SDL_AudioSpec& wish) {
        // A weak pointer, so the device closes when the last channel holding it goes, and the next
        // Load opens it afresh in its own sound's format. While an output exists, wish is ignored.
        static std::weak_ptr<AudioOutput> shared;
        if (std::shared_ptr<AudioOutput> existing = shared.lock()) return existing;
        auto output = std::shared_ptr<AudioOutput>(new AudioOutput);
        if (!output->Open(wish)) return nullptr;
        // Stored only after Open succeeds. A half-opened output is destroyed on return instead,
        // and a later Load tries again.
        shared = output;
        return output;
    }

    // Closes the device before its subsystem. The two checks let this also undo an Open that
    // failed part way.
    ~AudioOutput() {
        if (device != 0) Sdl().CloseAudioDevice(device);
        if (initialised) Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Converts a sound to the device's format.
    bool Convert(const SDL_AudioSpec& from, const uint8_t* data, uint32_t length,
                 std::vector<uint8_t>& out) const {
        SDL_AudioCVT cvt;
        // Negative means the conversion is impossible, zero that the formats already match and a
        // plain copy will do.
        int built = Sdl().BuildAudioCVT(&cvt, from.format, from.channels, from.freq, spec.format,
                                        spec.channels, spec.freq);
        if (built < 0) return false;
        if (built == 0) {
            out.assign(data, data + length);
            return true;
        }
        // SDL converts in place, so the buffer must hold the largest intermediate form. With a
        // len_mult of 4, 1000 input bytes get 4000 bytes of room; if len_cvt comes out as 2000,
        // the resize below cuts the rest.
        out.assign(size_t(length) * size_t(cvt.len_mult), 0);
        std::copy(data, data + length, out.begin());
        cvt.buf = out.data();
        cvt.len = int(length);
        if (Sdl().ConvertAudio(&cvt) != 0) return false;
        out.resize(size_t(cvt.len_cvt));
        return true;
    }

    // The channel takes the queue over; the one that had it stops where it stands.
    void TakeOver(SoundChannel* channel) {
        // Must come before owner changes: LoseDevice saves the position through Stop, which does
        // nothing for a channel that no longer owns the device.
        if (owner != nullptr && owner != channel) owner->LoseDevice();
        owner = channel;
    }
    // Does nothing for a channel that is not the owner, so destroying an idle channel leaves
    // another's sound playing.
    void Release(SoundChannel* channel) {
        if (owner != channel) return;
        Sdl().PauseAudioDevice(device, 1);
        Sdl().ClearQueuedAudio(device);
        owner = nullptr;
    }

    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    // Bytes of one sample across all channels: 16-bit stereo gives 16 / 8 * 2 = 4.
    int frameBytes = 0;
    // Not owning; the channel's destructor clears it through Release, so it does not dangle.
    SoundChannel* owner = nullptr;

  private:
    AudioOutput() = default;

    bool Open(const SDL_AudioSpec& wish) {
        QuietAudioLibrariesOnce();
        if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        initialised = true;
        SDL_AudioSpec desired{};
        desired.freq = wish.freq;
        desired.format = wish.format;
        desired.channels = wish.channels;
        desired.samples = 1024;
        // desired has no callback, which SDL requires for SDL_QueueAudio to work. The format
        // actually obtained lands in spec, and all later arithmetic uses that.
        device = Sdl().OpenAudioDevice(
            nullptr, 0, &desired, &spec,
            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE |
                SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        frameBytes = int(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
        // Frame size and rate are checked here because the position arithmetic divides by both.
        return device != 0 && frameBytes > 0 && spec.freq > 0;
    }

    bool initialised = false;
};

SoundChannel::SoundChannel() = default;

SoundChannel::~SoundChannel() {
    if (output_) output_->Release(this);
}

bool SoundChannel::OwnsDevice() const {
    return output_ && output_->owner == this;
}

SoundChannel::LoadResult SoundChannel::Load(const std::string& path) {
    // Comes before startByte_ is reset, since Stop adds the bytes played so far to it.
    Stop();
    samples_.clear();
    startByte_ = 0;
    if (!PathPermitted(path)) return LoadResult::Unreadable;
    if (!Sdl().loaded) return LoadResult::NoDevice;
    QuietAudioLibrariesOnce();
    SDL_AudioSpec spec{};
    uint8_t* data = nullptr;
    uint32_t length = 0;
    // The 1 makes SDL close the file source, on failure too.
    if (Sdl().LoadWAV_RW(Sdl().RWFromFile(path.c_str(), "rb"), 1, &spec, &data, &length) == nullptr)
        return LoadResult::Unreadable;
    LoadResult result = LoadResult::NoDevice;
    if (!output_) output_ = AudioOutput::Get(spec);
    if (output_) {
        result = output_->Convert(spec, data, length, samples_) ? LoadResult::Loaded
                                                                : LoadResult::Unreadable;
        // Whole frames only.
        samples_.resize(samples_.size() - samples_.size() % size_t(output_->frameBytes));
    }
    Sdl().FreeWAV(data);
    return result;
}

int64_t SoundChannel::LengthMilliseconds() const {
    if (!output_) return 0;
    return int64_t(samples_.size() / size_t(output_->frameBytes)) * 1000 / output_->spec.freq;
}

// Needs an open output_. Rounds down to a whole frame and stops at the end of the samples: at
// 48000 Hz with 4-byte frames, 10 ms is 480 frames, byte 1920.
int64_t SoundChannel::BytesAt(int64_t ms) const {
    const int64_t frames = ms * output_->spec.freq / 1000;
    return std::min<int64_t>(frames * output_->frameBytes, int64_t(samples_.size()));
}

// A negative toMs means the end of the sound. The range is checked before Stop, so a refused call
// leaves what is playing alone; a start past the end is clamped to the end and refused as empty.
bool SoundChannel::Play(int64_t fromMs, int64_t toMs) {
    if (!output_ || samples_.empty() || fromMs < 0) return false;
    const int64_t from = BytesAt(fromMs);
    const int64_t to = toMs < 0 ? int64_t(samples_.size()) : BytesAt(toMs);
    if (to <= from) return false;
    Stop();
    output_->TakeOver(this);
    const SDL_AudioDeviceID device = output_->device;
    // Held paused until the new bytes are queued. SDL copies them, so samples_ may change
    // afterwards.
    Sdl().PauseAudioDevice(device, 1);
    Sdl().ClearQueuedAudio(device);
    if (Sdl().QueueAudio(device, samples_.data() + from, uint32_t(to - from)) != 0) return false;
    startByte_ = from;
    queuedBytes_ = to - from;
    paused_ = false;
    Sdl().PauseAudioDevice(device, 0);
    return true;
}

// Counts bytes the device has taken from the queue, which may run ahead of what is heard by about
// DeviceBufferMilliseconds.
int64_t SoundChannel::ConsumedBytes() {
    if (!OwnsDevice() || queuedBytes_ == 0) return 0;
    const int64_t left = int64_t(Sdl().GetQueuedAudioSize(output_->device));
    return std::max<int64_t>(queuedBytes_ - left, 0);
}

// Also updates state: once the queue is empty, the queued length moves into startByte_ and
// ConsumedBytes falls to zero, so nothing counts twice.
bool SoundChannel::Playing() {
    if (!OwnsDevice() || queuedBytes_ == 0 || paused_) return false;
    if (Sdl().GetQueuedAudioSize(output_->device) > 0) return true;
    // Drained: the position is the end of what was queued.
    startByte_ += queuedBytes_;
    queuedBytes_ = 0;
    return false;
}

void SoundChannel::Pause() {
    if (!OwnsDevice() || queuedBytes_ == 0) return;
    Sdl().PauseAudioDevice(output_->device, 1);
    paused_ = true;
}

bool SoundChannel::Resume() {
    if (!OwnsDevice() || !paused_ || queuedBytes_ == 0) return false;
    paused_ = false;
    Sdl().PauseAudioDevice(output_->device, 0);
    return true;
}

// Reads ConsumedBytes before clearing the queue; afterwards nothing would be left in it and the
// whole length would count as played. With 4000 bytes queued and 1000 left, startByte_ grows by
// 3000.
void SoundChannel::Stop() {
    if (!OwnsDevice()) return;
    Sdl().PauseAudioDevice(output_->device, 1);
    startByte_ += ConsumedBytes();
    Sdl().ClearQueuedAudio(output_->device);
    queuedBytes_ = 0;
    paused_ = false;
}

void SoundChannel::LoseDevice() {
    Stop();
    queuedBytes_ = 0;
    paused_ = false;
}

// Calls Playing for its effect of settling a drained queue. At 44100 Hz with 4-byte frames, byte
// 176400 is frame 44100, or 1000 ms.
int64_t SoundChannel::PositionMilliseconds() {
    if (!output_) return 0;
    Playing();
    const int64_t bytes = startByte_ + ConsumedBytes();
    return bytes / output_->frameBytes * 1000 / output_->spec.freq;
}

// Uses the buffer size SDL granted: 1024 frames at 44100 Hz give 23 ms, rounded down.
int SoundChannel::DeviceBufferMilliseconds() const {
    if (!output_) return 0;
    return int(int64_t(output_->spec.samples) * 1000 / output_->spec.freq);
}

}  // namespace platform
