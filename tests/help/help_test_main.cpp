// SPDX-License-Identifier: MIT
// Runs the help tests in one QApplication on Qt's offscreen platform, with the settings and
// the help window's own files in temporary folders, and the collections of this build.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    setenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8().constData(), 1);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
        setenv("XDG_RUNTIME_DIR", home.path().toUtf8().constData(), 1);
    // The collections the build made, wherever the test program lies.
    setenv("GROVANE_HELP_DIR", GROVANE_HELP_BUILD_DIR, 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
