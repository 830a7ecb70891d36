# SPDX-License-Identifier: MIT
# The Debian package, built by CPack from the install rules (./scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grovane)
set(CPACK_PACKAGE_VENDOR "The Visual Grovane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Programs are stripped; the tool programs are installed as files, so the script after
# their launcher is never touched.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Visual Grovane developers <developers@grovane.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "development environment for dialog-based script utilities")
# The first line of the package's description is the summary above; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Visual Grovane is a development environment for a small line-oriented
scripting language that builds dialog-based desktop utilities. It edits,
runs, traces and debugs scripts, designs their dialogs and icons, and
turns scripts into programs that run from the file manager.

The package holds the environment (grovane), the runtime that runs scripts
on the desktop or in a terminal (gvrun), the help collections, the manual
pages, example scripts and the header for extension libraries.")

# The libraries the programs link (Qt, SQLite, Xlib, XTest for window automation) are
# found by dpkg-shlibdeps. Named here are those they open themselves at run time, which
# no linker records, so dpkg-shlibdeps cannot see them:
#   libsdl2-2.0-0      sound (PLAY, @MCI): platform/sound_player.cpp loads SDL2 (and
#                      through it ALSA) on the first sound;
#   libqt6sql6-sqlite  Qt's SQLite driver, which the help engine (help window, WINHELP)
#                      loads as a plug-in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libqt6sql6-sqlite")
# Services the programs use when they are there and do without otherwise:
#   dbus-user-session | dbus-x11  the session bus, which DDE conversations and the
#                                 program groups (progman) speak over;
#   xdg-utils                     SHELL opens files and folders with xdg-open;
#   qt6-gtk-platformtheme         the desktop's own theme, fonts and file dialogs.
# Printing goes through lp.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session | dbus-x11, xdg-utils, qt6-gtk-platformtheme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")

include(CPack)
