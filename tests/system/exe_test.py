#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Built programs from end to end: gvmakeexe builds launchers and integrated programs of
scripts, and they run with gvrun as users run them.

- the built-in icon image lies once, at an even offset after the search start, in gvrun,
  gvrun16 and the launchers;
- icons made at test time by icotool from a PNG: the 744 bytes at the found offset of the
  built file are bytes 22 to 765 of the icon; a 256-colour icon is "Unsupported icon type";
- a launcher and an integrated program run their script with parameters, and report the
  source line of an error; a launcher without a reachable runtime exits 127 with "Cannot
  run script"; "Integrated" with no runtime anywhere is "Failed - unable to locate
  runtime" and leaves no file;
- damaged trailers (cut, grown, wrong T, wrong N, random bytes) exit 65;
- options not given come from the choices stored by the last build;
- the packaged tool manager keeps Tools\\Tool1..n without gaps and reads them as the
  environment does.

usage: exe_test.py --gvrun GVRUN --gvmakeexe GVMAKEEXE --tools FOLDER
Exit status 0 passed, 1 failed, 77 skipped (icotool is not installed).
"""
import argparse
import os
import random
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Checks  # noqa: E402

SKIP = 77
SIGNATURE = (struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, 640, 0, 0, 0, 0) +
             bytes.fromhex("00000000 00008000 00800000 00808000 80000000 80008000".replace(" ", "")))
assert len(SIGNATURE) == 64

# A script whose 7th line fails; the parameters and %0 come out first.
FAILING = """REM parameters, then an error on line 7
INFO one=%1 two=%2
  rem an indented comment keeps its line
INFO three=%3

%A = x
GOTO nowhere
"""


def signature_offsets(data, start):
    """Every even offset after start where the icon signature begins."""
    found, at = [], data.find(SIGNATURE, start + 1)
    while at >= 0:
        if at % 2 == 0:
            found.append(at)
        at = data.find(SIGNATURE, at + 1)
    return found


def write_png(path, pixels):
    """A 32 x 32 RGBA PNG of the rows of (r, g, b, a) pixels."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def make_icons(folder):
    """A 16-colour and a 256-colour 32 x 32 icon of the same picture, made by icotool."""
    colours = [(255, 0, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255), (0, 128, 0, 255)]
    rows = [[colours[(x // 8 + y // 8) % 4] if (x + 2 * y) % 11 else (0, 0, 0, 0) for x in range(32)]
            for y in range(32)]
    png = os.path.join(folder, "picture.png")
    write_png(png, rows)
    icons = {}
    for bits in (4, 8):
        icons[bits] = os.path.join(folder, "icon%d.ico" % bits)
        subprocess.run(["icotool", "-c", "-b", str(bits), "-o", icons[bits], png], check=True)
    return icons


class Env:
    def __init__(self, args, tmp):
        self.gvrun = os.path.abspath(args.gvrun)
        self.gvmakeexe = os.path.abspath(args.gvmakeexe)
        self.tools = os.path.abspath(args.tools)
        self.tmp = tmp
        self.base = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "GROVANE_CONSOLE"):
            self.base.pop(name, None)
        self.base["XDG_CONFIG_HOME"] = os.path.join(tmp, "config")
        self.base["QT_QPA_PLATFORM"] = "offscreen"
        self.base["LC_ALL"] = "C.UTF-8"
        # No runtime of ours anywhere but where a test puts it.
        self.base["PATH"] = "/usr/bin:/bin"

    def env(self, runtime=True, console=True, **extra):
        env = dict(self.base)
        if runtime:
            env["PATH"] = os.path.dirname(self.gvrun) + ":" + env["PATH"]
        if console:
            env["GROVANE_CONSOLE"] = "1"
        env.update(extra)
        return env

    def run(self, argv, runtime=True, console=True, stdin=None, cwd=None, **extra):
        return subprocess.run(argv, env=self.env(runtime, console, **extra), cwd=cwd or self.tmp,
                              stdin=subprocess.DEVNULL if stdin is None else stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)

    def build(self, script, *options, runtime=True):
        return self.run([self.gvmakeexe, script] + list(options), runtime=runtime, console=False)

    def registry(self, *lines):
        """Runs a console script (without the runtime being packaged) and gives its output."""
        path = os.path.join(self.tmp, "registry_probe.gvc")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        return self.run([self.gvrun, "--console", path], console=False).stdout


def test_icon_placement(c, env):
    for path, start in ((env.gvrun, 278528), (os.path.join(os.path.dirname(env.gvrun), "gvrun16"), 278528)):
        with open(path, "rb") as f:
            data = f.read()
        offsets = signature_offsets(data, start)
        c.equal(len(offsets), 1, "icon images after %d in %s" % (start, os.path.basename(path)))


def test_icons(c, env, icons):
    script = os.path.join(env.tmp, "icons.gvc")
    with open(script, "w") as f:
        f.write("INFO hi\n")
    with open(icons[4], "rb") as f:
        icon = f.read()
    c.equal(len(icon), 766, "icotool's 16-colour 32 x 32 icon length")
    for kind, start in (("--launcher", 2048), ("--integrated", 278528)):
        for width in ("--32-bit", "--16-bit"):
            out = os.path.join(env.tmp, "icon-built")
            # Where the base image holds its icon, found in an untouched build first.
            plain = env.build(script, "--output", out, kind, width, "--no-icon")
            c.equal(plain.stdout.strip(), "Finished", "build %s %s without icon" % (kind, width))
            with open(out, "rb") as f:
                offsets = signature_offsets(f.read(), start)
            c.equal(len(offsets), 1, "default icon images in a %s %s build" % (kind, width))
            result = env.build(script, "--output", out, kind, width, "--icon", icons[4])
            c.equal((result.returncode, result.stdout.strip()), (0, "Finished"),
                    "build %s %s with icon" % (kind, width))
            with open(out, "rb") as f:
                built = f.read()
            if offsets:
                at = offsets[0]
                c.check(built[at:at + 744] == icon[22:766],
                        "the icon's image at offset %d of the %s %s build" % (at, kind, width))
            c.equal(env.run([out], console=True).stdout, "hi\n", "%s %s with icon runs" % (kind, width))
    refused = os.path.join(env.tmp, "refused")
    result = env.build(script, "--output", refused, "--icon", icons[8])
    c.check(os.path.getsize(icons[8]) != 766, "the 256-colour icon has another length")
    c.equal(result.stdout.strip(), "Unsupported icon type", "a 256-colour icon")
    c.check(result.returncode != 0, "a 256-colour icon exits non-zero")
    c.check(not os.path.exists(refused), "a refused icon builds nothing")


def test_running(c, env):
    script = os.path.join(env.tmp, "failing.gvc")
    with open(script, "w") as f:
        f.write(FAILING)
    for kind in ("--launcher", "--integrated"):
        for width in ("--32-bit", "--16-bit"):
            out = os.path.join(env.tmp, "prog%s%s" % (kind[2:5], width[2:4]))
            built = env.build(script, "--output", out, kind, width)
            c.equal((built.returncode, built.stdout), (0, "Finished\n"), "build %s %s" % (kind, width))
            mode = stat.S_IMODE(os.stat(out).st_mode)
            c.equal(mode & 0o111 != 0, True, "%s is executable" % out)
            what = "%s %s" % (kind, width)
            run = env.run([out, "a b", "c", "d"])
            c.equal(run.stdout, "one=a b two=c\nthree=d\n", what + " output")
            # The report's first two lines; what follows them (the label looked for) is the
            # report's own business.
            c.equal(run.stderr.splitlines()[:2], ["%s:7: error 12: Label not found" % out, "  GOTO nowhere"],
                    what + " report of line 7")
            c.equal(run.returncode, 12, what + " exit status")
            # gvrun --console takes a built program as its file too.
            run = env.run([env.gvrun, "--console", out, "x"], console=False)
            c.equal(run.stdout, "one=x two=\nthree=\n", what + " under gvrun --console")
            c.equal(run.returncode, 12, what + " under gvrun --console exit status")
    # A launcher of its own, away from any runtime.
    launcher = os.path.join(env.tmp, "proglau32")
    run = env.run([launcher, "x"], runtime=False)
    lines = run.stderr.splitlines()
    c.equal((run.returncode, lines[:1], len(lines)), (127, ["Cannot run script"], 2),
            "launcher without a runtime")
    for part in ("gvrun was not found", "beside the program (%s)" % env.tmp, "on PATH",
                 "/usr/bin, /usr/local/bin or ~/.local/bin", "install the grovane package or put gvrun on PATH"):
        c.check(part in run.stderr, "the second line says %r: %r" % (part, run.stderr))
    c.equal(run.stdout, "", "launcher without a runtime prints nothing else")
    # The runtime beside the launcher is found without PATH.
    beside = os.path.join(env.tmp, "beside")
    os.mkdir(beside)
    shutil.copy(launcher, beside)
    os.symlink(env.gvrun, os.path.join(beside, "gvrun"))
    run = env.run([os.path.join(beside, "proglau32"), "p"], runtime=False)
    c.equal((run.returncode, run.stdout.splitlines()[:1]), (12, ["one=p two="]), "runtime beside the launcher")


def nobody():
    """The user nobody's uid and gid when this test runs as root, else None."""
    if os.geteuid() != 0:
        return None
    try:
        import pwd
        entry = pwd.getpwnam("nobody")
    except (ImportError, KeyError):
        return None
    return entry.pw_uid, entry.pw_gid


def plant_runtime(folder, owner=None, mode=0o755):
    """A gvrun in folder that would betray itself if it ever ran."""
    path = os.path.join(folder, "gvrun")
    with open(path, "w") as f:
        f.write("#!/bin/sh\necho planted runtime ran\nexit 99\n")
    os.chmod(path, mode)
    if owner is not None:
        os.chown(path, *owner)
    return path


def test_no_runtime(c, env):
    """A builder with no runtime of its own: the current folder's planted gvrun is never
    copied, and the message says where the runtime was looked for."""
    script = os.path.join(env.tmp, "lonely.gvc")
    with open(script, "w") as f:
        f.write("INFO x\n")
    if any(os.path.exists(os.path.join(folder, "gvrun")) for folder in ("/usr/bin", "/usr/local/bin")):
        print("note: a gvrun is installed on this machine; skipping the no-runtime build")
        return
    alone = os.path.join(env.tmp, "alone")
    os.mkdir(alone)
    builder = shutil.copy(env.gvmakeexe, alone)
    here = os.path.join(env.tmp, "sticky-here")
    os.mkdir(here)
    os.chmod(here, 0o1777)
    plant_runtime(here, nobody())
    out = os.path.join(env.tmp, "lonely")
    result = env.run([builder, script, "--output", out, "--integrated"], runtime=False, console=False,
                     cwd=here, HOME=env.tmp)
    c.equal(result.stdout.strip(), "Failed - unable to locate runtime", "integrated without a runtime")
    c.check(result.returncode != 0, "integrated without a runtime exits non-zero")
    c.check(not os.path.exists(out), "integrated without a runtime leaves no file")
    for part in ("no gvrun found in " + alone, "/usr/bin", "/usr/local/bin", env.tmp + "/.local/bin",
                 "put gvrun on PATH"):
        c.check(part in result.stderr, "the builder says where it looked: %r in %r" % (part, result.stderr))
    c.check(here not in result.stderr, "the current folder is not searched: %r" % result.stderr)


def test_untrusted_runtime(c, env):
    """A launcher takes no runtime that someone else could have put or changed beside it
    or on PATH; it says what it refused. A launcher beside its own runtime keeps working."""
    launcher = os.path.join(env.tmp, "proglau32")
    other = nobody()
    cases = [
        ("a sticky folder", 0o1777, None, 0o755),
        ("a folder everybody may write", 0o777, None, 0o755),
        ("a runtime everybody may change", 0o755, None, 0o777),
    ]
    if other is None:
        print("skipped the cases with another user's runtime: they need root and the user nobody")
    else:
        cases += [("another user's runtime", 0o755, other, 0o755),
                  ("another user's folder", 0o755, "folder", 0o755)]
    for n, (what, folder_mode, owner, file_mode) in enumerate(cases):
        folder = os.path.join(env.tmp, "planted%d" % n)
        os.mkdir(folder)
        copy = shutil.copy(launcher, folder)
        plant_runtime(folder, other if owner is not None else None, file_mode)
        os.chmod(folder, folder_mode)
        if owner == "folder":
            os.chown(folder, *other)
        for where in ("beside", "on PATH"):
            run_from = copy if where == "beside" else launcher
            extra = {} if where == "beside" else {"PATH": folder + ":/usr/bin:/bin"}
            run = env.run([run_from, "x"], runtime=False, **extra)
            c.equal((run.returncode, run.stdout), (127, ""), "%s %s: not run" % (what, where))
            c.check("refused: %s/gvrun (" % folder in run.stderr,
                    "%s %s: the refusal is named: %r" % (what, where, run.stderr))


def test_integrated_size(c, env):
    """The builder finds the build tree's runtime with nothing on PATH, and the runtime it
    copies is stripped: an integrated program is about 1 MB."""
    script = os.path.join(env.tmp, "small.gvc")
    with open(script, "w") as f:
        f.write("INFO small\n")
    out = os.path.join(env.tmp, "small")
    c.equal(env.build(script, "--output", out, "--integrated", runtime=False).stdout, "Finished\n",
            "integrated build with no runtime on PATH")
    size = os.path.getsize(out)
    print("an integrated program built in the build tree: %d bytes" % size)
    # Stripped: no symbol table and no debug information (its size depends on the build:
    # about 1 MB normally, far more with the sanitizers' instrumentation).
    sections = subprocess.run(["readelf", "-S", "-W", out], capture_output=True, text=True).stdout
    c.check(".text" in sections and ".symtab" not in sections and ".debug_info" not in sections,
            "an integrated program of %d bytes is stripped" % size)
    c.equal(env.run([out], runtime=False).stdout, "small\n", "the small program runs with no runtime about")


def test_replaced_mode(c, env):
    """A build over an existing program keeps its owner, group and mode, with execute bits
    where it can be read; a new program is 0755 less the umask."""
    script = os.path.join(env.tmp, "rebuilt.gvc")
    with open(script, "w") as f:
        f.write("INFO rebuilt\n")
    other = nobody()
    cases = [("a new program", None, None, 0o755), ("the user's private program", 0o700, None, 0o700),
             ("a program only its group may run", 0o750, None, 0o750), ("a readable file", 0o640, None, 0o750)]
    if other is None:
        print("skipped building over another user's program: needs root and the user nobody")
    else:
        cases.append(("nobody's program, rebuilt by root", 0o750, other, 0o750))
    old_mask = os.umask(0o022)
    try:
        for n, (what, mode, owner, expected) in enumerate(cases):
            for kind in ("--launcher", "--integrated"):
                out = os.path.join(env.tmp, "rebuilt%d%s" % (n, kind[2:5]))
                if mode is not None:
                    with open(out, "w") as f:
                        f.write("old program\n")
                    os.chmod(out, mode)
                    if owner is not None:
                        os.chown(out, *owner)
                built = env.build(script, "--output", out, kind)
                c.equal(built.stdout, "Finished\n", "%s %s: built" % (what, kind))
                st = os.stat(out)
                c.equal(oct(stat.S_IMODE(st.st_mode)), oct(expected), "%s %s: mode" % (what, kind))
                want_owner = owner if owner is not None else (os.geteuid(), os.getegid())
                c.equal((st.st_uid, st.st_gid), tuple(want_owner), "%s %s: owner and group" % (what, kind))
    finally:
        os.umask(old_mask)


def test_builder_names_itself(c, env):
    os.makedirs(os.path.join(env.tmp, "alone"), exist_ok=True)
    alias = os.path.join(env.tmp, "alone", "makeprog")
    if not os.path.exists(alias):
        shutil.copy(env.gvmakeexe, alias)
    for program, name in ((env.gvmakeexe, "gvmakeexe"), (alias, "makeprog")):
        run = env.run([program], console=False)
        c.equal(run.returncode, 64, "%s without arguments" % name)
        c.check(run.stderr.startswith(name + ": no script given\nusage: " + name + " SCRIPT.gvc"),
                "%s names itself: %r" % (name, run.stderr))
        c.check("grovane" not in run.stderr, "%s does not call itself grovane" % name)


def test_damaged(c, env):
    script = os.path.join(env.tmp, "damaged.gvc")
    with open(script, "w") as f:
        f.write("INFO intact\nINFO two\n")
    rng = random.Random(65)
    for kind in ("--launcher", "--integrated"):
        good = os.path.join(env.tmp, "good" + kind[2:5])
        c.equal(env.build(script, "--output", good, kind).stdout, "Finished\n", "build " + kind)
        with open(good, "rb") as f:
            data = f.read()
        total = struct.unpack("<I", data[-12:-8])[0]
        base = len(data) - total

        def with32(offset, value):
            return data[:offset] + struct.pack("<I", value) + data[offset + 4:]
        cases = {
            "cut": data[:-1],
            "cut into the block": data[:-20],
            "grown": data + b"\0",
            "grown by a record": data + bytes(16),
            "wrong T": with32(len(data) - 12, total + 2),
            "T beyond the file": with32(len(data) - 12, len(data) + 10),
            "wrong N": with32(base + 4, total - 30),
            "random bytes": data[:base] + bytes(rng.randrange(256) for _ in range(total)),
            "random closing record": data[:-16] + bytes([0, 0, 0, 0]) +
            struct.pack("<I", rng.randrange(1 << 32)) + bytes(8),
        }
        for name, damaged in cases.items():
            path = os.path.join(env.tmp, "damaged-program")
            with open(path, "wb") as f:
                f.write(damaged)
            os.chmod(path, 0o755)
            what = "%s %s" % (kind, name)
            run = env.run([env.gvrun, "--console", path], console=False)
            c.equal(run.returncode, 65, what + " under gvrun")
            c.check("not a packaged script" in run.stderr, what + " says why: %r" % run.stderr)
            c.equal(run.stdout, "", what + " runs nothing")
            if kind == "--integrated":
                run = env.run([path])
                c.equal(run.returncode, 65, what + " run by itself")
    run = env.run([env.gvrun, "--console", "/bin/sh"], console=False)
    c.equal(run.returncode, 65, "a program that was never built")


def test_stored_choices(c, env, icons):
    script = os.path.join(env.tmp, "Remembered.gvc")
    with open(script, "w") as f:
        f.write("INFO remembered\n")
    first = os.path.join(env.tmp, "remembered-program")
    result = env.build(script, "--output", first, "--integrated", "--16-bit", "--icon", icons[4])
    c.equal(result.stdout, "Finished\n", "first build")
    os.remove(first)
    result = env.build(script)
    c.equal(result.stdout, "Finished\n", "second build with nothing given")
    c.check(os.path.exists(first), "the second build writes the first build's output")
    section = "Software\\Tarnwell\\Grovane\\2.0\\Project\\Remembered"
    seen = env.registry(*["INFO @REGREAD(CURUSER,%s,%s)" % (section, name)
                          for name in ("EXEName", "ExeType", "Integrated", "IconFile")])
    c.equal(seen.splitlines(), [first, "0", "1", icons[4]], "stored project values")
    if os.path.exists(first):
        c.check(os.path.getsize(first) > 278528, "the second build is integrated")
        with open(first, "rb") as f:
            c.check(f.read().find(open(icons[4], "rb").read()[22:]) > 0, "the second build has the icon")
    # A new script without stored choices: a launcher at its path without extension.
    fresh = os.path.join(env.tmp, "fresh.gvc")
    with open(fresh, "w") as f:
        f.write("INFO fresh\n")
    c.equal(env.build(fresh).stdout, "Finished\n", "default build")
    built = os.path.join(env.tmp, "fresh")
    c.check(os.path.exists(built) and os.path.getsize(built) < 278528, "default build is a launcher")
    c.equal(env.run([built]).stdout, "fresh\n", "default build runs")
    c.equal(env.build(os.path.join(env.tmp, "missing.gvc")).returncode, 66, "a missing script")
    c.equal(env.build(fresh, "--bogus").returncode, 64, "an unknown option")


def test_tool_manager(c, env):
    toolmgr = os.path.join(env.tools, "toolmgr")
    key = "Software\\Tarnwell\\Grovane\\2.0\\Tools\\Tool"
    # Tool1, Tool2, a gap, Tool4: the environment and the manager read the first two.
    env.registry("REGISTRY WRITE,CURUSER,%s1,Name,Editor" % key,
                 "REGISTRY WRITE,CURUSER,%s1,Path,/usr/bin/editor" % key,
                 "REGISTRY WRITE,CURUSER,%s2,Name,Backup" % key,
                 "REGISTRY WRITE,CURUSER,%s2,Path,/usr/bin/backup --all" % key,
                 "REGISTRY WRITE,CURUSER,%s4,Name,Hidden" % key,
                 "REGISTRY WRITE,CURUSER,%s4,Path,/usr/bin/hidden" % key)
    listing = env.run([toolmgr, "LIST"], runtime=True)
    c.equal(listing.stdout.splitlines(), ["1|Editor|/usr/bin/editor", "2|Backup|/usr/bin/backup --all"],
            "the tool manager reads up to the gap")
    env.run([toolmgr, "ADD", "Shell here", "/usr/bin/xterm -e sh"])
    env.run([toolmgr, "REMOVE", "1"])

    def sections():
        lines = []
        for n in range(1, 6):
            lines.append("INFO %d=@REGREAD(CURUSER,%s%d,Name)|@REGREAD(CURUSER,%s%d,Path)" % (n, key, n, key, n))
        return env.registry(*lines).splitlines()
    # Filling the gap would bring back the tool beyond it, which the user never saw: the
    # manager removes the sections that follow the ones it writes.
    c.equal(sections(), ["1=Backup|/usr/bin/backup --all", "2=Shell here|/usr/bin/xterm -e sh", "3=|",
                         "4=|", "5=|"],
            "the sections after an addition and a removal")
    run = env.run([toolmgr, "REMOVE", "7"])
    c.check("there is no tool 7" in run.stderr, "removing a tool that does not exist is refused")
    c.equal(sections()[:3], ["1=Backup|/usr/bin/backup --all", "2=Shell here|/usr/bin/xterm -e sh", "3=|"],
            "a refused removal changes nothing")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--gvmakeexe", required=True)
    parser.add_argument("--tools", required=True)
    args = parser.parse_args()
    if shutil.which("icotool") is None:
        print("skipped: icotool (icoutils) is not installed")
        return SKIP
    c = Checks()
    with tempfile.TemporaryDirectory(prefix="exe-test-") as tmp:
        os.makedirs(os.path.join(tmp, "config"))
        env = Env(args, tmp)
        icons = make_icons(tmp)
        test_icon_placement(c, env)
        test_icons(c, env, icons)
        test_running(c, env)
        test_no_runtime(c, env)
        test_untrusted_runtime(c, env)
        test_integrated_size(c, env)
        test_replaced_mode(c, env)
        test_builder_names_itself(c, env)
        test_damaged(c, env)
        test_stored_choices(c, env, icons)
        test_tool_manager(c, env)
    return c.finish("built program checks")


if __name__ == "__main__":
    sys.exit(main())
