# SPDX-License-Identifier: MIT
"""The Release gvrun the benchmarks measure, built in build-release/ when none is given."""
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build_release():
    build = os.path.join(ROOT, "build-release")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DGROVANE_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", build, "gvrun"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "runtime", "gvrun")


def gvrun_to_measure(given):
    """The gvrun a --gvrun option names (as an absolute path, since the benchmarks run in
    their own folders), or a fresh Release build."""
    return os.path.abspath(given) if given else build_release()
