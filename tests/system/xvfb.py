"""A private X server for the desktop drivers in this folder: Xvfb on a free display
number (chosen by Xvfb itself through -displayfd), optionally with openbox as the window
manager (with its defaults, or the rc.xml given). Both are stopped by process id when the
block ends."""

import os
import shutil
import subprocess
import time


class Desktop:
    def __init__(self, window_manager=False, window_manager_config=None):
        self.window_manager = window_manager
        self.window_manager_config = window_manager_config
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
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        return False


def missing(*tools):
    """The first of the tools that is not installed, or None."""
    for tool in tools:
        if shutil.which(tool) is None:
            return tool
    return None
