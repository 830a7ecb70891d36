# SPDX-License-Identifier: MIT
"""Shared steps of the install tests: an environment of their own, running a program with
the build and source folders hidden, and the example backup run that proves an installed
runtime works."""
import os
import shutil
import subprocess
import time

SKIP = 77


def clean_env(root):
    """Settings and caches in the temporary root, no desktop session, Qt offscreen, and
    only the system's folders on PATH (no build folder on any search path)."""
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": os.path.join(root, "home"),
        "XDG_CONFIG_HOME": os.path.join(root, "config"),
        "XDG_CACHE_HOME": os.path.join(root, "cache"),
        "XDG_DATA_HOME": os.path.join(root, "data"),
        "QT_QPA_PLATFORM": "offscreen",
        "LC_ALL": "C.UTF-8",
    }
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
        os.makedirs(env[name], exist_ok=True)
    return env


def hiding_prefix(hidden):
    """The command prefix that runs a program in a mount namespace of its own in which every
    folder of hidden is covered by an empty tmpfs, as if the build and source folders had
    been renamed away. Only that process sees it: the tests running beside it keep their
    folders. None when this machine allows no such namespace."""
    unshare = shutil.which("unshare")
    if not unshare:
        return None
    # A folder inside one hidden before is gone already and is skipped.
    script = ('while [ "$1" != "--" ]; do '
              'if [ -d "$1" ]; then mount -t tmpfs -o size=1m,mode=0755 hidden "$1" || exit 125; fi; '
              'shift; done; shift; exec "$@"')
    for flags in (["--mount"], ["--map-root-user", "--mount"]):
        prefix = [unshare] + flags + ["sh", "-c", script, "hide"] + list(hidden) + ["--"]
        if subprocess.run(prefix + ["true"], capture_output=True).returncode == 0:
            return prefix
    return None


def check_hidden(prefix, hidden):
    """Proves that the folders really are empty for a hidden run, or the run proves nothing."""
    for folder in hidden:
        # Gone (inside a folder hidden before it) or empty.
        probe = subprocess.run(prefix + ["sh", "-c", '[ ! -e "$1" ] || [ -z "$(ls -A "$1")" ]',
                                         "probe", folder], capture_output=True, text=True)
        if probe.returncode != 0:
            raise AssertionError(f"{folder} is still visible to the hidden run {probe.stderr!r}")


def run_backup_example(prefix, gvrun, example, work, env):
    """Runs the backup example with the runtime gvrun from the folder work, twice: the first
    run copies both files, the second only the one that changed since."""
    source = os.path.join(work, "source")
    backup = os.path.join(work, "backup")
    os.makedirs(source, exist_ok=True)
    for name, text in (("a.txt", "one"), ("b.txt", "two")):
        with open(os.path.join(source, name), "w") as f:
            f.write(text)
        os.utime(os.path.join(source, name), (1_000_000_000, 1_000_000_000))

    def run():
        result = subprocess.run(prefix + [gvrun, "--console", example, source, backup], cwd=work,
                                env=env, capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise AssertionError(f"{gvrun} failed ({result.returncode}): {result.stderr}")
        return result.stdout.splitlines()

    first = run()
    if first[-1] != "2 copied and 0 unchanged since the last run.":
        raise AssertionError(f"first backup: {first}")
    with open(os.path.join(backup, "b.txt")) as f:
        if f.read() != "two":
            raise AssertionError("the backup of b.txt differs from the source")
    with open(os.path.join(source, "c.txt"), "w") as f:
        f.write("three")
    # Later than the first run by more than the packed times' two seconds, without waiting.
    later = time.time() + 60
    os.utime(os.path.join(source, "c.txt"), (later, later))
    second = run()
    if second != ["copied c.txt", "1 copied and 2 unchanged since the last run."]:
        raise AssertionError(f"second backup: {second}")


def progman_service(prefix):
    """The D-Bus activation file names the installed program, under the install prefix."""
    service = prefix + "/share/dbus-1/services/org.grovane.DDE.progman.service"
    if not os.path.exists(service):
        return True
    with open(service) as f:
        lines = f.read().splitlines()
    if "Exec=/usr/libexec/grovane/grovane-progman" not in lines or \
            not os.access(prefix + "/libexec/grovane/grovane-progman", os.X_OK):
        print(f"the progman service names no installed program: {lines}")
        return False
    return True
