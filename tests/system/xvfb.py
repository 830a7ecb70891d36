# SPDX-License-Identifier: MIT
"""A private X server for the desktop and system drivers: Xvfb on a free display number
(chosen by Xvfb itself through -displayfd), optionally with openbox as the window manager
(with its defaults, or the rc.xml given) and trayer as the system tray. All are stopped by
process id when the block ends.

Run as a program, it starts the desktop and runs one command on it:
    xvfb.py [--window-manager] -- COMMAND [ARGUMENTS...]
with DISPLAY set, and exits with the command's status."""

import os
import shutil
import subprocess
import sys
import time


class Failure(RuntimeError):
    """A check of a driver failed."""


def wait_for(what, probe, timeout=10.0, interval=0.1):
    """The first true value probe gives within timeout seconds; Failure otherwise."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(interval)
    raise Failure("timed out waiting for " + what)


def stop(proc, grace=5):
    """Ends a process this driver started: SIGTERM, then SIGKILL after grace seconds."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Desktop:
    def __init__(self, window_manager=False, window_manager_config=None, tray=False):
        self.window_manager = window_manager or tray
        self.window_manager_config = window_manager_config
        self.tray = tray
        self.processes = []
        self.display = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.__exit__(None, None, None)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        if self.window_manager:
            config = ["--config-file", self.window_manager_config] if self.window_manager_config else []
            wm = subprocess.Popen(["openbox", "--sm-disable"] + config, env=self.env(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(wm)
            self.wait_for_window_manager()
        if self.tray:
            tray = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                                     "request", "--height", "28", "--SetDockType", "true"],
                                    env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(tray)
            wait_for("the system tray", lambda: subprocess.run(
                ["xdotool", "search", "--class", "trayer"], env=self.env(),
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split())
            time.sleep(0.3)
        return self

    def wait_for_window_manager(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if b"window id" in probe.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("openbox did not start")

    def env(self, folder=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["LC_ALL"] = "C.UTF-8"
        if folder is not None:
            env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
            env["XDG_RUNTIME_DIR"] = folder
        return env

    def __exit__(self, *exc):
        for proc in reversed(self.processes):
            stop(proc)
        return False


def missing(*tools):
    """The first of the tools that is not installed, or None."""
    for tool in tools:
        if shutil.which(tool) is None:
            return tool
    return None


def main(argv):
    window_manager = "--window-manager" in argv[:argv.index("--")] if "--" in argv else False
    if "--" not in argv or argv.index("--") == len(argv) - 1:
        print(__doc__)
        return 2
    command = argv[argv.index("--") + 1:]
    tool = missing("Xvfb", *(["openbox", "xprop"] if window_manager else []))
    if tool:
        print("skipped: %s is not installed (scripts/install-deps.sh installs it)" % tool)
        return 77
    with Desktop(window_manager=window_manager) as desktop:
        env = dict(os.environ)
        env["DISPLAY"] = desktop.display
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run(command, env=env).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
