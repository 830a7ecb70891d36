// SPDX-License-Identifier: MIT
// PLAY: wave sounds, played while the script goes on or, with WAIT, to their end.
#include "engine/engine_library.h"
#include "engine/script_engine.h"
#include "platform/paths.h"
#include "platform/sound_player.h"

namespace {

// How often WAIT looks whether the sound has finished.
constexpr int kPlayPollMilliseconds = 10;

// The one channel of PLAY, in the engine's state slot of this family: a new sound
// replaces the one still playing.
struct PlayChannel {
    platform::SoundChannel channel;
};

void Play(ScriptEngine& engine) {
    const Text file = engine.RequiredParameter();
    const bool wait = EqualsIgnoringAsciiCase(engine.NextParameter(), U"WAIT");
    if (engine.Failed()) return;
    platform::SoundChannel& channel = engine.LibraryState<PlayChannel>().channel;
    switch (channel.Load(platform::FileSystemPath(ToUtf8(engine.ResolveScriptFile(file))))) {
        case platform::SoundChannel::LoadResult::Loaded:
            break;
        // A sound that cannot be read plays the desktop's default sound instead.
        case platform::SoundChannel::LoadResult::Unreadable:
            engine.Host().Beep();
            return;
        // Without an audio output the sound is skipped.
        case platform::SoundChannel::LoadResult::NoDevice:
            return;
    }
    if (!channel.Play(0, -1) || !wait) return;
    while (channel.Playing())
        engine.PumpMessagesFor(kPlayPollMilliseconds);
    engine.PumpMessagesFor(channel.DeviceBufferMilliseconds());
}

}  // namespace

void AttachSoundCommands(ScriptEngine& engine) {
    engine.AttachCommand(Command::Play, Play);
}
