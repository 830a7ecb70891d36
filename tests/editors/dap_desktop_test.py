#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""gvrun --dap with "console": false, on a private X server (Xvfb): the desktop host runs
the script, the run stops at its breakpoint and ends (dap_session_test.js's desktop case).
Exit 77 when Xvfb, node or the npm package is missing."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), 'system'))
import xvfb  # noqa: E402


def main():
    gvrun = os.path.abspath(sys.argv[1])
    node = shutil.which('node')
    if shutil.which('Xvfb') is None or node is None:
        print('SKIP: Xvfb or node is not installed')
        return 77
    with xvfb.Desktop() as desktop:
        env = dict(desktop.env(), GVRUN_DAP_DESKTOP='1')
        run = subprocess.run([node, os.path.join(HERE, 'dap_session_test.js'), gvrun], env=env,
                             timeout=120)
    return run.returncode


if __name__ == '__main__':
    sys.exit(main())
