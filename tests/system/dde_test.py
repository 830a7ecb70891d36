#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""DDE, @DDEITEM and the "progman" service on a private D-Bus session bus.

Usage: dde_test.py --gvrun GVRUN --server DDE_TEST_SERVER --services DIR
                   --harness RUN_SCRIPT_TESTS

A private dbus-daemon is started with a configuration of its own whose service
folder is DIR (the build tree's activation files, so that the bus starts the built
progman service on demand), and with XDG_DATA_HOME and XDG_CONFIG_HOME in a temporary
folder. gvrun, the test servers and the activated service see only that bus. The
scripts in dde/ run through the script harness; between the two progman scripts the
menu files are checked and validated with desktop-file-validate. Exit status 77
(skipped) when dbus-daemon or desktop-file-validate is not installed.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

import xvfb
from checks import Checks

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKS = Checks()
check = CHECKS.check


class Bus:
    """The private bus and the processes started on it; stops them by process id."""

    def __init__(self, folder, services):
        self.folder = folder
        self.processes = []
        self.data_home = os.path.join(folder, "data")
        self.config_home = os.path.join(folder, "config")
        os.mkdir(self.data_home)
        os.mkdir(self.config_home)
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(folder=folder, services=services))
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = self.data_home
        env["XDG_CONFIG_HOME"] = self.config_home
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        self.processes.append(bus)
        self.address = bus.stdout.readline().decode().strip()
        if not self.address.startswith("unix:"):
            raise RuntimeError("the private bus did not start: %r" % self.address)

    def env(self):
        env = dict(os.environ)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.address
        env["XDG_DATA_HOME"] = self.data_home
        env["QT_QPA_PLATFORM"] = "offscreen"
        env["LC_ALL"] = "C.UTF-8"
        return env

    def start_server(self, server, service, topic, *flags):
        proc = subprocess.Popen([server, service, topic] + list(flags), env=self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(proc)
        line = proc.stdout.readline().decode().strip()
        if line != "ready":
            raise RuntimeError("the test server did not start: %r %r" % (line, proc.stderr.read()))
        return proc

    def owner_pid(self, name):
        """The process id of the owner of a bus name, or None."""
        out = subprocess.run(["dbus-send", "--bus=" + self.address, "--print-reply",
                              "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus.GetConnectionUnixProcessID",
                              "string:" + name], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL).stdout.decode()
        for word in out.split():
            if word.isdigit():
                return int(word)
        return None

    def close(self, activated=()):
        for proc in reversed(self.processes):
            xvfb.stop(proc)
        # A service the bus started ends with the bus; wait for it, by its process id.
        for pid in activated:
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline and os.path.exists("/proc/%d" % pid):
                time.sleep(0.05)
            check(not os.path.exists("/proc/%d" % pid), "the progman service ended with its bus")
            if os.path.exists("/proc/%d" % pid):
                os.kill(pid, 9)


def run_harness(harness, gvrun, bus, script):
    env = bus.env()
    assert env["DBUS_SESSION_BUS_ADDRESS"] == bus.address
    proc = subprocess.run([sys.executable, harness, "--gvrun", gvrun, "-j4", script], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
    sys.stdout.write(proc.stdout.decode())
    check(proc.returncode == 0, "%s passes" % os.path.basename(script))


def validate(path):
    proc = subprocess.run(["desktop-file-validate", path], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    out = proc.stdout.decode()
    check(proc.returncode == 0 and "error" not in out, "%s validates: %s" % (path, out.strip()))


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--services", required=True)
    parser.add_argument("--harness", required=True)
    opts = parser.parse_args()
    for tool in ("dbus-daemon", "dbus-send", "desktop-file-validate"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            return 77
    gvrun = os.path.abspath(opts.gvrun)
    server = os.path.abspath(opts.server)
    folder = tempfile.mkdtemp(prefix="gvdde-")
    bus = Bus(folder, os.path.abspath(opts.services))
    activated = []
    try:
        bus.start_server(server, "Test Server", "Topic Ä")
        bus.start_server(server, "Vanish", "t")
        bus.start_server(server, "Vanish Again", "t")
        bus.start_server(server, "Plain", "t", "--no-interface")
        run_harness(opts.harness, gvrun, bus, os.path.join(HERE, "dde", "dde.gvc"))

        run_harness(opts.harness, gvrun, bus, os.path.join(HERE, "dde", "progman_create.gvc"))
        pid = bus.owner_pid("org.grovane.DDE.progman")
        check(pid is not None, "the bus started the progman service")
        if pid:
            activated.append(pid)
        data, config = bus.data_home, bus.config_home
        directory = os.path.join(data, "desktop-directories", "grovane-grovane-20tools.directory")
        menu = os.path.join(config, "menus", "applications-merged", "grovane-grovane-20tools.menu")
        items = sorted(glob.glob(os.path.join(data, "applications", "grovane-grovane-20tools_*.desktop")))
        check(os.path.isfile(directory), "the group's directory entry exists")
        check(os.path.isfile(menu), "the group's menu file exists")
        check(len(items) == 2, "two application entries: %r" % items)
        for path in [directory] + items:
            validate(path)
        if os.path.isfile(menu):
            text = read(menu)
            check("<Directory>grovane-grovane-20tools.directory</Directory>" in text and
                  "<Category>X-Grovane-grovane-20tools</Category>" in text,
                  "the menu file holds the submenu: %s" % text)
        entries = {os.path.basename(p): read(p) for p in items}
        run_x = entries.get("grovane-grovane-20tools_run-20x.desktop", "")
        check('Exec=gvrun "/opt/my tools/x.gvc"\n' in run_x and "Name=Run X\n" in run_x and
              "Categories=X-Grovane-grovane-20tools;\n" in run_x,
              "the first item's entry: %r" % run_x)
        editor = entries.get("grovane-grovane-20tools_edit-c3-b6r.desktop", "")
        check("Exec=C:/Tools/Editör.exe readme.txt\n" in editor and "Name=Editör\n" in editor,
              "the second item's entry, named after its program: %r" % editor)

        run_harness(opts.harness, gvrun, bus, os.path.join(HERE, "dde", "progman_delete.gvc"))
        left = [p for p in glob.glob(os.path.join(data, "**", "grovane-*"), recursive=True) +
                glob.glob(os.path.join(config, "**", "grovane-*"), recursive=True)]
        check(left == [], "DeleteGroup removed every file: %r" % left)
    finally:
        bus.close(activated)
        shutil.rmtree(folder, ignore_errors=True)
    return CHECKS.finish("DDE checks")


if __name__ == "__main__":
    sys.exit(main())
