#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""cmake --install straight into a prefix updates the desktop's caches there (the MIME
database, the icon cache), as no package manager will; a staged install (DESTDIR, as the
package build makes) leaves them to the package manager."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from install_support import SKIP

MIME_ENTRY = "share/mime/text/x-grovane-script.xml"
ICON_CACHE = "share/icons/hicolor/icon-theme.cache"


def install(build, prefix, env):
    done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], env=env,
                          capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        print(done.stdout, done.stderr)
        raise SystemExit(1)
    return done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    for tool in ("update-mime-database", "gtk-update-icon-cache"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed (scripts/install-deps.sh installs it)")
            return SKIP
    build = os.path.realpath(args.build)
    failures = []
    with tempfile.TemporaryDirectory(prefix="grovane-caches-") as tmp:
        env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
        direct = os.path.join(tmp, "direct")
        install(build, direct, env)
        for path in (MIME_ENTRY, ICON_CACHE):
            if not os.path.exists(os.path.join(direct, path)):
                failures.append(f"an install into a prefix left {path} unmade")

        root = os.path.join(tmp, "root")
        install(build, "/usr", dict(env, DESTDIR=root))
        for path in (MIME_ENTRY, ICON_CACHE, "share/mime/mime.cache"):
            if os.path.exists(os.path.join(root, "usr", path)):
                failures.append(f"a staged install made {path}, which the package manager owns")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the caches were updated in the prefix and left alone in the staged install")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
