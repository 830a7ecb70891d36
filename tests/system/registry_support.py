# SPDX-License-Identifier: MIT
"""What the registry drivers in this folder share: running a script through
gvrun --console with a configuration home of the test's own, and the registry tool."""

import os
import subprocess


def environment(config_home):
    env = dict(os.environ)
    env.update({"XDG_CONFIG_HOME": config_home, "LC_ALL": "C.UTF-8",
                "QT_QPA_PLATFORM": "offscreen"})
    return env


def write_script(folder, name, lines):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def start(gvrun, script, config_home, user=None):
    """Starts gvrun on the script; with user, as that uid and gid without other groups
    (the caller must be root)."""
    extra = {}
    if user is not None:
        extra = {"user": user, "group": user, "extra_groups": []}
    return subprocess.Popen([os.path.abspath(gvrun), "--console", script], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=environment(config_home), cwd=os.path.dirname(script), **extra)


def run(gvrun, script, config_home, user=None, timeout=120):
    """(exit status, stdout lines, stderr text) of a finished run."""
    proc = start(gvrun, script, config_home, user)
    out, err = proc.communicate(timeout=timeout)
    return proc.returncode, out.decode("utf-8", "replace").splitlines(), err.decode("utf-8", "replace")


def tool(registry_tool, config_home, *args):
    proc = subprocess.run([registry_tool] + list(args), env=environment(config_home),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if proc.returncode != 0:
        raise RuntimeError("registry_tool %s failed: %s" % (" ".join(args), proc.stderr.decode()))
    return proc.stdout.decode().rstrip("\n")
