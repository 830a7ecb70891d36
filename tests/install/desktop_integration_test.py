#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The desktop integration files against the freedesktop.org validators, and the script
file type and its default program as the desktop sees them once installed into a
temporary XDG_DATA_HOME; the rendered icons have their sizes."""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SOURCE = None
ICONS = None
DESKTOP_FILES = ("org.grovane.Grovane.desktop", "org.grovane.Gvrun.desktop")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def need(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            raise unittest.SkipTest(f"{tool} is not installed (scripts/install-deps.sh installs it)")


def run(command, **kw):
    return subprocess.run(command, capture_output=True, text=True, timeout=60, **kw)


class Validators(unittest.TestCase):
    def test_desktop_entries_validate(self):
        need("desktop-file-validate")
        for name in DESKTOP_FILES:
            with self.subTest(name=name):
                result = run(["desktop-file-validate", os.path.join(SOURCE, name)])
                # The validator exits 0 on hints too; anything it prints is a fault here.
                self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_metainfo_validates(self):
        need("appstreamcli")
        result = run(["appstreamcli", "validate", "--no-net", "--explain",
                      os.path.join(SOURCE, "org.grovane.Grovane.metainfo.xml")])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_mime_file_is_well_formed(self):
        need("xmllint")
        result = run(["xmllint", "--noout", os.path.join(SOURCE, "grovane-mime.xml")])
        self.assertEqual((result.returncode, result.stderr), (0, ""))


class InstalledForTheUser(unittest.TestCase):
    """The files installed where a user's desktop looks first, in a temporary XDG_DATA_HOME."""

    def setUp(self):
        need("update-mime-database", "update-desktop-database", "xdg-mime", "mimetype")
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        data = os.path.join(self.tmp.name, "data")
        os.makedirs(os.path.join(data, "mime", "packages"))
        os.makedirs(os.path.join(data, "applications"))
        shutil.copy(os.path.join(SOURCE, "grovane-mime.xml"),
                    os.path.join(data, "mime", "packages", "grovane.xml"))
        for name in DESKTOP_FILES:
            shutil.copy(os.path.join(SOURCE, name), os.path.join(data, "applications", name))
        # No desktop session: xdg-mime takes its generic path, which reads the
        # shared-mime-info database through mimetype and the desktop files' cache.
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("XDG_", "KDE_", "GNOME_", "DESKTOP_SESSION"))}
        self.env.update(XDG_DATA_HOME=data, XDG_CONFIG_HOME=os.path.join(self.tmp.name, "config"),
                        HOME=self.tmp.name)
        for command in (["update-mime-database", os.path.join(data, "mime")],
                        ["update-desktop-database", os.path.join(data, "applications")]):
            result = run(command, env=self.env)
            self.assertEqual(result.returncode, 0, result.stderr)
        self.data = data

    def write(self, name, text):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_scripts_have_the_script_type_by_name(self):
        # By name alone: a script without any REM line, and one that looks like a shell
        # script, are scripts too; an upper-case name as written on Windows as well.
        for name, text in (("tool.gvc", "REM a tool\nINFO hello\n"), ("plain.gvc", "%A = 1\n"),
                           ("shell.gvc", "#!/bin/sh\necho\n"), ("OLD.GVC", "INFO old\n")):
            with self.subTest(name=name):
                result = run(["xdg-mime", "query", "filetype", self.write(name, text)], env=self.env)
                self.assertEqual((result.returncode, result.stdout.strip()), (0, "text/x-grovane-script"))
        other = run(["xdg-mime", "query", "filetype", self.write("notes.txt", "INFO\n")], env=self.env)
        self.assertEqual(other.stdout.strip(), "text/plain")

    def test_script_type_is_text(self):
        # A text viewer opens scripts too: the type is a kind of text/plain.
        with open(os.path.join(self.data, "mime", "subclasses")) as f:
            self.assertIn("text/x-grovane-script text/plain", f.read().splitlines())

    def test_double_click_opens_the_environment(self):
        result = run(["xdg-mime", "query", "default", "text/x-grovane-script"], env=self.env)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, "org.grovane.Grovane.desktop"))
        with open(os.path.join(self.data, "applications", "mimeinfo.cache")) as f:
            cache = f.read()
        # Running the script with gvrun is offered beside it.
        self.assertIn("text/x-grovane-script=org.grovane.Grovane.desktop;org.grovane.Gvrun.desktop;",
                      cache.splitlines())


class Icons(unittest.TestCase):
    def test_rendered_icons_have_their_sizes_and_a_picture(self):
        for size in SIZES:
            with self.subTest(size=size):
                path = os.path.join(ICONS, f"{size}x{size}", "grovane.png")
                with open(path, "rb") as f:
                    data = f.read()
                self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
                width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
                self.assertEqual((width, height, depth, colour), (size, size, 8, 6))
                # The tile's corners are clear and its middle is drawn (read by ImageMagick).
                need("convert")
                alpha = run(["convert", path, "-format",
                             "%[fx:p{0,0}.a] %[fx:p{w/2,h/2}.a] %[fx:p{w/2,h-1-h/8}.a]", "info:"])
                self.assertEqual(alpha.stdout.split(), ["0", "1", "1"], alpha.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--icons", required=True)
    args, rest = parser.parse_known_args()
    SOURCE, ICONS = args.source, args.icons
    unittest.main(argv=[sys.argv[0]] + rest)
