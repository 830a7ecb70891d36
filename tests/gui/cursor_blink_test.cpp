// SPDX-License-Identifier: MIT
// Guards platform/gui/cursor_blink.cpp: the text cursor stops blinking after the idle
// time, the next input brings the blinking back, and a desktop without blinking keeps it.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/gui/cursor_blink.h"

namespace {

class CursorBlinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        flashTime = QApplication::cursorFlashTime();
        if (flashTime <= 0) QApplication::setCursorFlashTime(flashTime = 1000);
    }
    void TearDown() override {
        delete watcher;
        QApplication::setCursorFlashTime(flashTime);
    }
    int flashTime = 0;
    platform::CursorBlinkTimeout* watcher = nullptr;
};

TEST_F(CursorBlinkTest, StopsWhenIdleAndStartsAgainOnInput) {
    QLineEdit field;
    field.show();
    field.activateWindow();
    field.setFocus();
    watcher = new platform::CursorBlinkTimeout(*qApp, 100);
    EXPECT_EQ(QApplication::cursorFlashTime(), flashTime);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::cursorFlashTime(), 0, 5000);

    // A key press blinks again, and the key is typed as usual.
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_EQ(QApplication::cursorFlashTime(), flashTime);
    EXPECT_EQ(field.text(), QStringLiteral("a"));
    // Input keeps it blinking; quiet stops it again.
    QTest::qWait(60);
    QTest::mouseClick(&field, Qt::LeftButton);
    QTest::qWait(60);
    EXPECT_EQ(QApplication::cursorFlashTime(), flashTime);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::cursorFlashTime(), 0, 5000);
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(QApplication::cursorFlashTime(), flashTime);
}

TEST_F(CursorBlinkTest, ADesktopWithoutBlinkingIsLeftAlone) {
    QApplication::setCursorFlashTime(0);
    QLineEdit field;
    field.show();
    watcher = new platform::CursorBlinkTimeout(*qApp, 50);
    QTest::qWait(150);
    QTest::keyClick(&field, Qt::Key_B);
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);
    EXPECT_EQ(field.text(), QStringLiteral("b"));
}

}  // namespace
