#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""PLAY and @MCI on real sounds, through SDL's disk audio driver (which writes what it
plays to a file) and its dummy driver (which plays in real time into nothing).

Usage: sound_test.py --gvrun PATH/TO/gvrun

The wave files are written here, at test time. Checks: the bytes the device received
are the sound's samples (converted when the sound's format is not the device's), PLAY
...,WAIT lasts as long as the sound and PLAY alone does not, a sound is found in the
script's folder, @MCI plays a range, pauses, resumes and reports its status, and
without an audio output every script still runs without error or noise.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

from checks import Checks

CHECKS = Checks()
check = CHECKS.check


def write_wave(path, rate, width, channels, frames):
    """frames: list of per-channel sample tuples, in the sample width's own range."""
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        data = bytearray()
        for frame in frames:
            for sample in frame:
                data += struct.pack("<h", sample) if width == 2 else struct.pack("B", sample)
        w.writeframes(bytes(data))
    with wave.open(path, "rb") as r:
        return r.readframes(r.getnframes())


def stereo16(seconds, rate=44100):
    """A pattern without zero samples, different in each channel, so that any block of
    it is found only where it was played."""
    n = int(seconds * rate)
    return [(1000 + (i * 37) % 20000, -1000 - (i * 53) % 20000) for i in range(n)]


def run(gvrun, folder, name, lines, env_extra, cwd=None):
    script = os.path.join(folder, name)
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    env = dict(os.environ)
    env.update({"XDG_CONFIG_HOME": os.path.join(folder, "config"), "QT_QPA_PLATFORM": "offscreen",
                "LC_ALL": "C.UTF-8"})
    env.update(env_extra)
    start = time.monotonic()
    proc = subprocess.run([gvrun, "--console", script], cwd=cwd or folder, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    elapsed = time.monotonic() - start
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode(), elapsed


def disk_env(out):
    if os.path.exists(out):
        os.remove(out)
    return {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": out}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    opts = parser.parse_args()
    gvrun = os.path.abspath(opts.gvrun)

    folder = tempfile.mkdtemp(prefix="gvsound-")
    try:
        os.mkdir(os.path.join(folder, "config"))
        elsewhere = os.path.join(folder, "elsewhere")
        os.mkdir(elsewhere)
        out = os.path.join(folder, "device.raw")

        tone = write_wave(os.path.join(folder, "tone.wav"), 44100, 2, 2, stereo16(0.6))
        write_wave(os.path.join(folder, "long.wav"), 44100, 2, 2, stereo16(3.0))
        # 8-bit mono at half the rate: the device stays in the first sound's format.
        low = [(128 + 40 + (i % 50),) for i in range(int(0.3 * 22050))]
        write_wave(os.path.join(folder, "low.wav"), 22050, 1, 1, low)

        # PLAY ...,WAIT: the device receives the samples unchanged and the command lasts
        # as long as the sound. The script runs in another folder: the sound is found in
        # the script's own.
        code, stdout, stderr, elapsed = run(gvrun, folder, "wait.gvc",
                                            ["PLAY tone.wav,WAIT", "INFO [done]"], disk_env(out), elsewhere)
        check(code == 0 and stdout == "[done]\n", "PLAY WAIT ran: %r %r %r" % (code, stdout, stderr))
        check(stderr == "", "PLAY printed nothing on stderr: %r" % stderr)
        played = open(out, "rb").read() if os.path.exists(out) else b""
        check(tone in played, "the device received the sound's samples (%d bytes written)" % len(played))
        check(elapsed >= 0.55, "PLAY WAIT lasted the sound's 0.6 s (%.2f s)" % elapsed)

        # A second sound in another format is converted to the device's format.
        code, stdout, stderr, elapsed = run(gvrun, folder, "convert.gvc",
                                            ["PLAY tone.wav,WAIT", "PLAY low.wav,WAIT", "INFO [done]"],
                                            disk_env(out))
        check(code == 0 and stdout == "[done]\n", "two sounds ran: %r %r %r" % (code, stdout, stderr))
        played = open(out, "rb").read() if os.path.exists(out) else b""
        at = played.find(tone)
        check(at >= 0, "the first sound was played unchanged")
        if at >= 0:
            rest = played[at + len(tone):]
            samples = struct.unpack("<%dh" % (len(rest) // 2), rest[:len(rest) // 2 * 2])
            frames = list(zip(samples[0::2], samples[1::2]))
            sounding = [f for f in frames if f != (0, 0)]
            # 0.3 s at the device's 44100 Hz, both channels alike, 8-bit values 168..217
            # around the middle 128 become 16-bit values 40..89 times 256.
            check(abs(len(sounding) - 13230) < 800,
                  "the 8-bit mono sound became about 13230 stereo frames (%d)" % len(sounding))
            check(all(l == r for l, r in sounding), "both channels carry the mono sound")
            inside = [l for l, _ in sounding[200:-200]]
            check(inside and min(inside) > 30 * 256 and max(inside) < 100 * 256,
                  "the converted samples keep their level (%s..%s)" % (min(inside, default=None),
                                                                       max(inside, default=None)))

        # PLAY alone does not wait for the three seconds.
        code, stdout, stderr, elapsed = run(gvrun, folder, "async.gvc",
                                            ["PLAY long.wav", "INFO [at once]"], {"SDL_AUDIODRIVER": "dummy"})
        check(code == 0 and stdout == "[at once]\n", "PLAY without WAIT ran: %r %r" % (code, stdout))
        check(elapsed < 2.0, "PLAY without WAIT returned before the sound's end (%.2f s)" % elapsed)

        # The dummy driver plays in real time into nothing; WAIT still waits.
        code, stdout, stderr, elapsed = run(gvrun, folder, "dummy.gvc",
                                            ["PLAY tone.wav,wait", "INFO [done]"], {"SDL_AUDIODRIVER": "dummy"})
        check(code == 0 and stdout == "[done]\n" and stderr == "", "dummy driver: %r %r %r" % (code, stdout, stderr))
        check(elapsed >= 0.55, "PLAY WAIT on the dummy driver lasted the sound (%.2f s)" % elapsed)

        # @MCI plays a range of the sound and reports where it stands.
        mci = [
            "INFO [@mci(open tone.wav type waveaudio alias Tone)] [@ok()]",
            "INFO [@mci(set tone time format milliseconds)] [@ok()]",
            "INFO [@mci(status TONE length)] [@mci(status tone ready)] [@mci(status tone mode)]",
            "INFO [@mci(open tone.wav alias tone)]",
            "INFO [@mci(play tone from 100 to 300 wait)] [@ok()]",
            "INFO [@mci(status tone position)] [@mci(status tone mode)]",
            "INFO [@mci(play tone from 500 to 700)] [@mci(play tone from 400 to 300)]",
            "INFO [@mci(status tone size)] [@mci(set tone time format frames)] [@mci(status tone)]",
            "INFO [@mci(close tone)] [@ok()] [@mci(status tone mode)] [@ok()]",
        ]
        code, stdout, stderr, elapsed = run(gvrun, folder, "mci.gvc", mci, disk_env(out))
        expected = ["[1] [1]", "[] [1]", "[600] [true] [stopped]", "[alias already in use]",
                    "[] [1]", "[300] [stopped]",
                    "[parameter out of range] [parameter out of range]",
                    "[unknown keyword] [unsupported time format] [missing parameter]",
                    "[] [1] [device not open] []"]
        check(code == 0 and stdout.splitlines() == expected,
              "@MCI open/set/status/play/close: %r %r\n    expected %r" % (code, stdout.splitlines(), expected))
        played = open(out, "rb").read() if os.path.exists(out) else b""
        frame = 4
        part = tone[int(0.1 * 44100) * frame:int(0.3 * 44100) * frame]
        check(part in played, "@MCI play from 100 to 300 sent exactly that part")
        check(tone[:int(0.1 * 44100) * frame] not in played, "nothing before 100 ms was sent")

        # Pausing keeps the place, resuming goes on, stopping ends. One sound plays at a
        # time: starting another stops the one playing.
        pausing = [
            "INFO [@mci(open long.wav alias s)]",
            "INFO [@mci(play s)] [@mci(status s mode)]",
            "RUN sleep 0.2,WAIT",
            "INFO [@mci(pause s)] [@mci(status s mode)]",
            "%A = @mci(status s position)",
            "RUN sleep 0.3,WAIT",
            "%B = @mci(status s position)",
            "INFO [@equal(%A,%B)] [@greater(%A,0)]",
            "INFO [@mci(resume s)] [@mci(status s mode)]",
            "INFO [@mci(open tone.wav alias t)] [@mci(play t)] [@mci(status t mode)] [@mci(status s mode)]",
            "INFO [@mci(stop t)] [@mci(status t mode)] [@mci(play s)] [@mci(status s mode)]",
            "INFO [@mci(stop s)] [@mci(status s mode)]",
            "INFO [@mci(close all)] [@mci(status s mode)]",
        ]
        code, stdout, stderr, elapsed = run(gvrun, folder, "pause.gvc", pausing, {"SDL_AUDIODRIVER": "dummy"})
        expected = ["[1]", "[] [playing]", "[] [paused]", "[1] [1]", "[] [playing]",
                    "[2] [] [playing] [stopped]", "[] [stopped] [] [playing]", "[] [stopped]", "[] [device not open]"]
        check(code == 0 and stdout.splitlines() == expected,
              "@MCI pause/resume/stop: %r %r\n    expected %r" % (code, stdout.splitlines(), expected))

        # No audio output at all: every script still runs, silently.
        code, stdout, stderr, elapsed = run(gvrun, folder, "none.gvc",
                                            ["PLAY tone.wav,WAIT", "INFO [@mci(open tone.wav)] [@ok()]"],
                                            {"SDL_AUDIODRIVER": "no-such-driver"})
        check(code == 0 and stdout == "[no audio device] []\n" and stderr == "",
              "without audio output: %r %r %r" % (code, stdout, stderr))
        check(elapsed < 0.5, "without audio output PLAY WAIT does not wait (%.2f s)" % elapsed)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    return CHECKS.finish("sound checks")


if __name__ == "__main__":
    sys.exit(main())
