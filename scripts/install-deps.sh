#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages the build, the tests and the benchmarks need.
# Only packages that are missing are asked for, so a prepared machine spends no time here.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config python3
qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-svg-dev
libmd4c-dev libmd4c-html0-dev man-db libqt6sql6-sqlite
libqscintilla2-qt6-dev libsqlite3-dev libx11-dev libxtst-dev libsdl2-dev
googletest libgtest-dev libbenchmark-dev
xvfb openbox trayer xdotool x11-utils x11-apps x11-xkb-utils xclip dbus-daemon imagemagick icoutils
at-spi2-core python3-pyatspi
fonts-dejavu-core fonts-liberation2
tcl tk libsqlite3-tcl time lua5.4 valgrind
binutils-mingw-w64-x86-64 locales
neovim python3-gi gir1.2-gtksource-4 libkf5syntaxhighlighting-tools
dpkg-dev lintian desktop-file-utils appstream xdg-utils libfile-mimeinfo-perl shared-mime-info libxml2-utils gtk-update-icon-cache
weston qt6-wayland
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
# Node.js and npm, for the editor tests: any installation does (Debian's, or one that
# brings its own npm), so Debian's packages are asked for only when there is no npm.
if ! command -v npm >/dev/null 2>&1; then
    missing="$missing nodejs npm"
fi

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

# The locales the date and time tests pin (LC_ALL=en_US.UTF-8 and de_DE.UTF-8). Debian
# ships them commented out in /etc/locale.gen; generate them only when they are missing.
LOCALES="en_US.UTF-8 de_DE.UTF-8"
ungenerated=""
for l in $LOCALES; do
    if ! locale -a 2>/dev/null | grep -qix "$(echo "$l" | sed 's/UTF-8/utf8/')"; then
        ungenerated="$ungenerated $l"
    fi
done
if [ -n "$ungenerated" ]; then
    echo "Generating locales:$ungenerated"
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    for l in $ungenerated; do
        $SUDO sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    done
    $SUDO locale-gen
fi
