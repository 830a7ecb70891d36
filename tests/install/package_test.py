#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package built by CPack from the build: two package builds give the same bytes,
lintian reports no error, the package holds only the product's own paths, its dependencies come from dpkg-shlibdeps plus the
libraries loaded at run time, and the unpacked gvrun --console runs an example."""
import argparse
import fnmatch
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

from install_support import (SKIP, check_hidden, clean_env, hiding_prefix, progman_service,
                             run_backup_example)

# Every path of the package matches one of these (directories are listed by dpkg-deb too).
ALLOWED = [
    "./", "./usr/", "./usr/bin/", "./usr/bin/grovane", "./usr/bin/gvmakeexe", "./usr/bin/gvrun", "./usr/bin/gvrun16",
    "./usr/bin/gvls",
    "./usr/share/gtksourceview-4/", "./usr/share/gtksourceview-4/language-specs/",
    "./usr/share/gtksourceview-5/", "./usr/share/gtksourceview-5/language-specs/",
    "./usr/share/gtksourceview-*/language-specs/grovane.lang",
    "./usr/share/org.kde.syntax-highlighting/", "./usr/share/org.kde.syntax-highlighting/syntax/",
    "./usr/share/org.kde.syntax-highlighting/syntax/grovane.xml",
    "./usr/libexec/", "./usr/libexec/grovane/", "./usr/libexec/grovane/*",
    "./usr/include/", "./usr/include/grovane_extension.h",
    "./usr/lib/", "./usr/lib/grovane/", "./usr/lib/grovane/examples/", "./usr/lib/grovane/examples/extension/",
    "./usr/lib/grovane/examples/extension/*.so",
    "./usr/share/", "./usr/share/grovane/", "./usr/share/grovane/*",
    "./usr/share/applications/", "./usr/share/applications/org.grovane.*.desktop",
    "./usr/share/mime/", "./usr/share/mime/packages/", "./usr/share/mime/packages/grovane.xml",
    "./usr/share/metainfo/", "./usr/share/metainfo/org.grovane.Grovane.metainfo.xml",
    "./usr/share/icons/", "./usr/share/icons/hicolor/", "./usr/share/icons/hicolor/*/",
    "./usr/share/icons/hicolor/*/apps/", "./usr/share/icons/hicolor/*/apps/grovane.*",
    "./usr/share/man/", "./usr/share/man/man1/", "./usr/share/man/man1/*.1.gz",
    "./usr/share/doc/", "./usr/share/doc/grovane/", "./usr/share/doc/grovane/copyright",
    "./usr/share/doc/grovane/changelog.Debian.gz",
    "./usr/share/lintian/", "./usr/share/lintian/overrides/", "./usr/share/lintian/overrides/grovane",
    "./usr/share/dbus-1/", "./usr/share/dbus-1/services/", "./usr/share/dbus-1/services/org.grovane.DDE.*.service",
]
REQUIRED = ["./usr/bin/gvrun", "./usr/bin/gvrun16", "./usr/bin/gvls",
            "./usr/share/gtksourceview-4/language-specs/grovane.lang",
            "./usr/share/org.kde.syntax-highlighting/syntax/grovane.xml", "./usr/share/grovane/help/grovane.qch",
            "./usr/share/grovane/examples/backup.gvc", "./usr/share/man/man1/gvrun.1.gz",
            "./usr/share/applications/org.grovane.Grovane.desktop",
            "./usr/share/icons/hicolor/scalable/apps/grovane.svg", "./usr/share/doc/grovane/copyright"]


def run(command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--tools-dir", help="where the build packages the tool programs")
    parser.add_argument("--skip-reason")
    args = parser.parse_args()
    if args.skip_reason:
        print("skipped:", args.skip_reason)
        return SKIP
    for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed (scripts/install-deps.sh installs it)")
            return SKIP
    build, source = os.path.realpath(args.build), os.path.realpath(args.source)
    failures = []

    # As scripts/package.sh does: the package's dates are the last commit's.
    epoch = os.environ.get("SOURCE_DATE_EPOCH") or run(
        ["git", "-C", source, "log", "-1", "--format=%ct"]).stdout.strip() or "1700000000"
    package_env = dict(os.environ, SOURCE_DATE_EPOCH=epoch)

    with tempfile.TemporaryDirectory(prefix="grovane-package-") as tmp:
        built = []
        for attempt in ("out", "again"):
            packed = run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                          "-B", os.path.join(tmp, attempt)], cwd=tmp, timeout=900, env=package_env)
            debs = glob.glob(os.path.join(tmp, attempt, "grovane_*.deb"))
            if packed.returncode != 0 or len(debs) != 1:
                print(packed.stdout, packed.stderr)
                return 1
            built.append(debs[0])
        deb = built[0]
        print("built", os.path.basename(deb))
        sums = [checksum(path) for path in built]
        print("sha256 of two package builds:", *sums)
        if sums[0] != sums[1]:
            failures.append("two package builds of one tree differ")

        lint = run(["lintian", "--tag-display-limit", "0", deb], timeout=600)
        print(lint.stdout, lint.stderr, sep="")
        errors = [line for line in lint.stdout.splitlines() if line.startswith("E:")]
        if errors or lint.returncode != 0:
            failures.append(f"lintian ({lint.returncode}): {errors or lint.stderr}")

        listing = run(["dpkg-deb", "--contents", deb], check=True).stdout.splitlines()
        paths = [line.split(None, 5)[5].split(" -> ")[0] for line in listing]
        owners = {line.split(None, 2)[1] for line in listing}
        if owners != {"root/root"}:
            failures.append(f"files owned by {owners}")
        strays = [p for p in paths if not any(fnmatch.fnmatchcase(p, pattern) for pattern in ALLOWED)]
        if strays:
            failures.append(f"paths outside the product's own: {strays}")
        absent = [p for p in REQUIRED if p not in paths]
        if absent:
            failures.append(f"not in the package: {absent}")

        fields = {name: run(["dpkg-deb", "-f", deb, name], check=True).stdout.strip()
                  for name in ("Package", "Section", "Depends", "Description")}
        print("Depends:", fields["Depends"])
        depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",")]
        if fields["Package"] != "grovane" or fields["Section"] != "devel":
            failures.append(f"package {fields['Package']!r}, section {fields['Section']!r}")
        # From dpkg-shlibdeps (versioned, from the programs' own links) and named ones.
        for library in ("libc6", "libqt6core6", "libqt6widgets6", "libsqlite3-0",
                        "libsdl2-2.0-0", "libxtst6", "libqt6sql6-sqlite"):
            if library not in depends:
                failures.append(f"{library} is not a dependency")
        if "(>=" not in fields["Depends"]:
            failures.append("no versioned dependency: dpkg-shlibdeps did not run")
        if len(depends) != len(set(depends)):
            failures.append(f"a dependency is named twice: {depends}")

        root = os.path.join(tmp, "root")
        run(["dpkg-deb", "-x", deb, root], check=True)
        if not progman_service(root + "/usr"):
            failures.append("the D-Bus activation file names no packaged program")
        if args.tools_dir:
            failures += same_tool_programs(args.tools_dir, root)
        hidden = [source, build]
        run_prefix = hiding_prefix(hidden)
        if run_prefix is None:
            print("this machine allows no private mount namespace: the unpacked gvrun runs "
                  "with the build folder in place")
            run_prefix = []
        else:
            check_hidden(run_prefix, hidden)
        work = os.path.join(tmp, "elsewhere")
        os.makedirs(work)
        try:
            run_backup_example(run_prefix, root + "/usr/bin/gvrun",
                               root + "/usr/share/grovane/examples/backup.gvc", work, clean_env(tmp))
            print("the unpacked gvrun --console ran the backup example")
        except AssertionError as e:
            failures.append(str(e))

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


def checksum(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def same_tool_programs(tools_dir, root):
    """The tool programs carry their script after the launcher: stripping would cut it off,
    so the packaged files must be the built ones byte for byte."""
    failures = []
    environment = os.path.join(root, "usr/libexec/grovane")
    for name in sorted(os.listdir(environment)):
        built = os.path.join(tools_dir, name)
        if os.path.islink(os.path.join(environment, name)) or not os.path.isfile(built):
            continue
        with open(built, "rb") as a, open(os.path.join(environment, name), "rb") as b:
            if a.read() != b.read():
                failures.append(f"the packaged tool program {name} differs from the built one")
    return failures


if __name__ == "__main__":
    sys.exit(main())
