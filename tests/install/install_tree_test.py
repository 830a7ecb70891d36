#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""cmake --install into a temporary DESTDIR, then the installed programs run from another
working folder with the build and source folders hidden: gvrun --console on an example,
gvrun16 (the link), the launchers' runtime links, and grovane --create-exe when the build's
environment offers it."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from install_support import (SKIP, check_hidden, clean_env, hiding_prefix, progman_service,
                             run_backup_example)

# Paths below the prefix that every build installs.
EXPECTED = [
    "bin/gvrun", "bin/gvrun16", "bin/gvmakeexe", "bin/gvls", "share/man/man1/gvls.1.gz",
    "share/grovane/docs/commands/GOTO.md", "share/grovane/docs/functions/LEN.md",
    "share/grovane/editors/grovane.tmLanguage.json",
    "share/gtksourceview-4/language-specs/grovane.lang",
    "share/gtksourceview-5/language-specs/grovane.lang",
    "share/org.kde.syntax-highlighting/syntax/grovane.xml",
    "libexec/grovane/gvrun", "libexec/grovane/gvrun16",
    "share/grovane/help/grovane.qch", "share/grovane/help/tutorial.qch",
    "share/grovane/examples/backup.gvc", "share/grovane/examples/welcome.gvc",
    "share/man/man1/gvrun.1.gz", "share/man/man1/grovane.1.gz", "share/man/man1/gvrun16.1.gz",
    "share/man/man1/gvmakeexe.1.gz",
    "share/applications/org.grovane.Grovane.desktop", "share/applications/org.grovane.Gvrun.desktop",
    "share/mime/packages/grovane.xml", "share/metainfo/org.grovane.Grovane.metainfo.xml",
    "share/icons/hicolor/scalable/apps/grovane.svg", "share/icons/hicolor/48x48/apps/grovane.png",
    "share/doc/grovane/copyright", "share/doc/grovane/changelog.Debian.gz",
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    build, source = os.path.realpath(args.build), os.path.realpath(args.source)

    with tempfile.TemporaryDirectory(prefix="grovane-install-") as tmp:
        root = os.path.join(tmp, "root")
        prefix = root + "/usr"
        install = subprocess.run(["cmake", "--install", build, "--prefix", "/usr"],
                                 env=dict(os.environ, DESTDIR=root), capture_output=True, text=True)
        if install.returncode != 0:
            print(install.stdout, install.stderr)
            return 1
        missing = [p for p in EXPECTED if not os.path.lexists(os.path.join(prefix, p))]
        if missing:
            print("not installed:", missing)
            return 1
        # The links point inside the prefix, relative, so the tree works wherever it lies.
        for link, target in (("bin/gvrun16", "gvrun"), ("libexec/grovane/gvrun", "../../bin/gvrun"),
                             ("share/man/man1/gvrun16.1.gz", "gvrun.1.gz")):
            if os.readlink(os.path.join(prefix, link)) != target:
                print(f"{link} points at {os.readlink(os.path.join(prefix, link))}, not {target}")
                return 1

        hidden = [source, build]
        run_prefix = hiding_prefix(hidden)
        if run_prefix is None:
            print("skipped: this machine allows no private mount namespace (unshare --mount), "
                  "so the build folder cannot be hidden from the installed programs")
            return SKIP
        check_hidden(run_prefix, hidden)
        env = clean_env(tmp)
        work = os.path.join(tmp, "elsewhere")
        os.makedirs(work)

        run_backup_example(run_prefix, prefix + "/bin/gvrun", prefix + "/share/grovane/examples/backup.gvc",
                           work, env)
        print("installed gvrun --console ran the backup example")

        # gvrun16 and the environment folder's runtime link run scripts just the same.
        script = os.path.join(work, "hello.gvc")
        with open(script, "w") as f:
            f.write("INFO hello [%1]\n")
        for program in ("bin/gvrun16", "libexec/grovane/gvrun"):
            result = subprocess.run(run_prefix + [prefix + "/" + program, "--console", script, "there"],
                                    cwd=work, env=env, capture_output=True, text=True, timeout=60)
            if result.returncode != 0 or result.stdout != "hello [there]\n":
                print(f"{program}: {result.returncode} {result.stdout!r} {result.stderr!r}")
                return 1
        print("gvrun16 and libexec/grovane/gvrun ran a script")

        if os.path.exists(prefix + "/share/grovane/examples/extension_demo.gvc"):
            if not extension(run_prefix, prefix, work, env):
                return 1
        if not progman_service(prefix):
            return 1

        grovane = prefix + "/bin/grovane"
        if offers_create_exe(run_prefix, grovane, work, env):
            if not create_exe(run_prefix, prefix, script, work, env):
                return 1
        else:
            print("this build's grovane has no --create-exe: not tried")
    return 0


def extension(run_prefix, prefix, work, env):
    """The installed demo script loads the installed example library (through the examples'
    link into lib/), and an extension built from the installed source against the installed
    header works the same beside a copy of the script."""
    demo = prefix + "/share/grovane/examples/extension_demo.gvc"
    expected = "The checksum checks out."
    ran = subprocess.run(run_prefix + [prefix + "/bin/gvrun", "--console", demo], cwd=work, env=env,
                         capture_output=True, text=True, timeout=60)
    if ran.returncode != 0 or ran.stdout.splitlines()[-1:] != [expected]:
        print(f"installed extension demo: {ran.returncode} {ran.stdout!r} {ran.stderr!r}")
        return False
    mine = os.path.join(work, "mine")
    os.makedirs(os.path.join(mine, "extension"))
    shutil.copy(demo, mine)
    compiler = os.environ.get("CC", "cc")
    built = subprocess.run(run_prefix + [compiler, "-shared", "-fPIC", "-o", os.path.join(mine, "extension/filesum.so"),
                                         "-I", prefix + "/include",
                                         prefix + "/share/grovane/examples/extension/filesum.c"],
                           cwd=work, capture_output=True, text=True, timeout=120)
    if built.returncode != 0:
        print(f"building the example against the installed header: {built.stderr}")
        return False
    ran = subprocess.run(run_prefix + [prefix + "/bin/gvrun", "--console", os.path.join(mine, "extension_demo.gvc")],
                         cwd=work, env=env, capture_output=True, text=True, timeout=60)
    if ran.returncode != 0 or ran.stdout.splitlines()[-1:] != [expected]:
        print(f"extension built against the installed header: {ran.returncode} {ran.stdout!r} {ran.stderr!r}")
        return False
    print("the installed extension demo ran, and one built against the installed header")
    return True


def offers_create_exe(run_prefix, grovane, work, env):
    """Whether the installed environment has Create EXE on its command line (its usage
    names --create-exe)."""
    if not os.path.exists(grovane):
        return False
    usage = subprocess.run(run_prefix + [grovane, "--help"], cwd=work, env=env, capture_output=True,
                           text=True, timeout=60)
    return "--create-exe" in usage.stdout


def create_exe(run_prefix, prefix, script, work, env):
    """grovane --create-exe builds programs from the script with the installed runtime: an
    integrated one that runs by itself, and a launcher that, put in the environment's folder
    as the tool programs are, starts the runtime linked in beside it (gvrun is on no PATH
    here). Built programs run in the terminal with GROVANE_CONSOLE=1."""
    builds = (("integrated", os.path.join(work, "hello"), "--integrated"),
              ("launcher", prefix + "/libexec/grovane/hello-tool", "--launcher"))
    for kind, output, option in builds:
        built = subprocess.run(run_prefix + [prefix + "/bin/grovane", "--create-exe", script, "--output", output,
                                             option, "--32-bit", "--no-icon"],
                               cwd=work, env=env, capture_output=True, text=True, timeout=120)
        if built.returncode != 0 or not os.access(output, os.X_OK):
            print(f"grovane --create-exe {option}: {built.returncode} {built.stdout!r} {built.stderr!r}")
            return False
        # The installed runtime that integrated programs copy is stripped: no symbol table,
        # no debug information (about 1 MB; more with the sanitizers' instrumentation).
        if kind == "integrated":
            sections = subprocess.run(["readelf", "-S", "-W", output], capture_output=True,
                                      text=True).stdout
            if ".symtab" in sections or ".debug_info" in sections or ".text" not in sections:
                print(f"the installed layout's integrated program ({os.path.getsize(output)} "
                      "bytes) is not stripped")
                return False
        ran = subprocess.run(run_prefix + [output, "there"], cwd=work, env=dict(env, GROVANE_CONSOLE="1"),
                             capture_output=True, text=True, timeout=60)
        if ran.returncode != 0 or ran.stdout != "hello [there]\n":
            print(f"the {kind} program: {ran.returncode} {ran.stdout!r} {ran.stderr!r}")
            return False
        print(f"installed grovane --create-exe built a {kind} program that runs")
    return True


if __name__ == "__main__":
    sys.exit(main())
