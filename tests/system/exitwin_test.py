#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""EXITWIN against a fake logind on a private D-Bus bus.

Usage: exitwin_test.py --gvrun PATH/TO/gvrun --fake-login1 PATH/TO/fake_login1

A private dbus-daemon is started with a configuration of its own; gvrun and the fake
service see it as the system bus through DBUS_SYSTEM_BUS_ADDRESS (and as the session
bus too), so nothing here can reach the machine's real buses. The fake service logs
each Halt, PowerOff or Reboot call; the test checks which method each EXITWIN word
asked for, that interactive is true, that fragments are error 14 and ask nothing, and
that the run goes on when logind is missing or refuses. Exit status 77 (skipped) when
dbus-daemon is not installed.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import xvfb
from checks import Checks

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# (EXITWIN parameter, method logind must receive or None, script error)
CASES = [
    ("", "Halt", 0),
    ("SHUTDOWN", "Halt", 0),
    ("shutdown", "Halt", 0),
    ("S", "Halt", 0),
    ("SHUT", "Halt", 0),
    ("SOMETHING", "Halt", 0),  # not in the table at all: shut down, as the empty word
    ("POWEROFF", "PowerOff", 0),
    ("P", "PowerOff", 0),
    ("power", "PowerOff", 0),
    ("REBOOT", "Reboot", 0),
    ("RE", "Reboot", 0),
    ("R", None, 14),  # first found inside POWEROFF
    ("DOWN", None, 14),  # a fragment of SHUTDOWN
    ("OFF", None, 14),
]

CHECKS = Checks()
check = CHECKS.check


class Services:
    """The private bus and the fake service; stops both, by process id, at the end."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(folder=folder))
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(bus)
        self.address = bus.stdout.readline().decode().strip()
        if not self.address.startswith("unix:"):
            raise RuntimeError("the private bus did not start: %r" % self.address)

    def env(self):
        env = dict(os.environ)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.address
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        env["XDG_CONFIG_HOME"] = os.path.join(self.folder, "config")
        env["QT_QPA_PLATFORM"] = "offscreen"
        env["LC_ALL"] = "C.UTF-8"
        return env

    def start_fake(self, fake, log, refuse=False):
        args = [fake, log] + (["refuse"] if refuse else [])
        proc = subprocess.Popen(args, env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(proc)
        line = proc.stdout.readline().decode().strip()
        if line != "ready":
            raise RuntimeError("the fake logind did not start: %r %r" % (line, proc.stderr.read()))
        return proc

    def stop(self, proc):
        xvfb.stop(proc)

    def close(self):
        for proc in reversed(self.processes):
            self.stop(proc)


def run_script(gvrun, services, lines):
    script = os.path.join(services.folder, "exitwin.gvc")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    env = services.env()
    # Never run gvrun on a bus other than the private one.
    assert env["DBUS_SYSTEM_BUS_ADDRESS"] == services.address
    proc = subprocess.run([gvrun, "--console", script], env=env, cwd=services.folder,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def read_log(log):
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return f.read().splitlines()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--fake-login1", required=True)
    opts = parser.parse_args()
    if shutil.which("dbus-daemon") is None:
        print("SKIP: dbus-daemon is not installed")
        return 77
    gvrun = os.path.abspath(opts.gvrun)
    fake = os.path.abspath(opts.fake_login1)

    folder = tempfile.mkdtemp(prefix="gvexitwin-")
    os.mkdir(os.path.join(folder, "config"))
    services = Services(folder)
    try:
        # No logind on the bus: the request goes nowhere and the run goes on.
        code, out, err = run_script(gvrun, services, ["EXITWIN REBOOT", "INFO [after]"])
        check(code == 0 and out == "[after]\n" and err == "",
              "without logind the run goes on: %r %r %r" % (code, out, err))

        log = os.path.join(folder, "calls.log")
        fake_proc = services.start_fake(fake, log)
        for word, method, error in CASES:
            before = read_log(log)
            line = "EXITWIN " + word if word else "EXITWIN"
            code, out, err = run_script(gvrun, services, [line, "INFO [after]"])
            calls = read_log(log)[len(before):]
            what = "EXITWIN %r" % word
            if error:
                check(code == error and out == "" and ("error %d:" % error) in err,
                      "%s is error %d: %r %r %r" % (what, error, code, out, err))
                check(calls == [], "%s asks logind for nothing: %r" % (what, calls))
            else:
                check(code == 0 and out == "[after]\n" and err == "",
                      "%s runs on: %r %r %r" % (what, code, out, err))
                check(calls == [method + " true"],
                      "%s asks for %s, interactively: %r" % (what, method, calls))
        services.stop(fake_proc)

        # logind refuses (the user declined): the request is made, the run goes on.
        log = os.path.join(folder, "refused.log")
        services.start_fake(fake, log, refuse=True)
        code, out, err = run_script(gvrun, services, ["EXITWIN POWEROFF", "INFO [after]"])
        check(code == 0 and out == "[after]\n" and err == "",
              "a refused request leaves the run going on: %r %r %r" % (code, out, err))
        check(read_log(log) == ["PowerOff true"], "the refused request was made: %r" % read_log(log))
    finally:
        services.close()
        shutil.rmtree(folder, ignore_errors=True)

    return CHECKS.finish("EXITWIN checks")


if __name__ == "__main__":
    sys.exit(main())
