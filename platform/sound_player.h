// SPDX-License-Identifier: MIT
// Wave sounds played on the default audio output through SDL2's audio subsystem.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioOutput;

// One wave sound and where its playing stands. The sound is read with SDL_LoadWAV,
// converted once to the format of the audio device, and queued; it then plays on by
// itself while the caller goes on.
//
// Every channel plays on the one audio device of the process (some drivers offer only
// one), so one sound plays at a time: a channel that starts playing stops the channel
// that was playing, which keeps its position as if stopped.
class SoundChannel {
  public:
    enum class LoadResult {
        Loaded,
        // The file does not exist or is not a wave file SDL can read.
        Unreadable,
        // There is no audio output (no driver, no device): sounds cannot be played.
        NoDevice,
    };

    SoundChannel();
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Reads the wave file; the previous sound stops and is forgotten. The audio device
    // is opened on the first load.
    LoadResult Load(const std::string& path);
    bool HasSound() const { return !samples_.empty(); }

    // The sound's duration.
    int64_t LengthMilliseconds() const;

    // Plays the loaded sound from fromMs up to toMs (toMs < 0: to the end), replacing
    // what this channel was playing. false without a sound, or when the range is empty
    // or outside the sound.
    bool Play(int64_t fromMs, int64_t toMs);
    void Pause();
    // Goes on after Pause; false when nothing was paused.
    bool Resume();
    // Stops playing; the position stays where the sound stopped.
    void Stop();

    // Queued sound is left and the channel is not paused.
    bool Playing();
    bool Paused() const { return paused_ && queuedBytes_ > 0; }
    // Where playing stands, in milliseconds from the start of the sound.
    int64_t PositionMilliseconds();
    // How long the device's own buffer sounds after the last queued byte left the queue.
    int DeviceBufferMilliseconds() const;

  private:
    friend class AudioOutput;
    // Another channel took the device over: this one stops where it stands.
    void LoseDevice();
    bool OwnsDevice() const;
    int64_t BytesAt(int64_t ms) const;
    int64_t ConsumedBytes();

    // Shared by every channel that has loaded a sound; the device closes with the last.
    std::shared_ptr<AudioOutput> output_;
    std::vector<uint8_t> samples_;
    // Byte offset in samples_ where the queued part starts, and how many bytes were queued.
    int64_t startByte_ = 0;
    int64_t queuedBytes_ = 0;
    bool paused_ = false;
};

}  // namespace platform
