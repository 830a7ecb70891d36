// SPDX-License-Identifier: MIT
// Guards platform/gui/message_box_fit.cpp through ShowMessageBox: the box is wide enough
// for its caption, never taller than the screen (a long text scrolls, the buttons stay in
// view), fixed in size and without maximise or minimise buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/message_box.h"

namespace {

// Opens real message boxes and records how they look while they are on screen. ShowMessageBox
// blocks until the box is answered, so ShowAndLook first arms a timer, whose callback runs inside
// the box's own event loop, fills a SeenBox and presses the default button. The tests then compare
// that copy and the returned answer with the screen, the caption's width and the flags they
// passed.
struct SeenBox {
    bool seen = false;
    QRect frame;
    QSize size, minimum, maximum;
    Qt::WindowFlags flags;
    bool scrolls = false;
    int scrollRange = 0;
    QString labelText;
    bool buttonInside = false;
};

// Shows the box as a script does and looks at it once it is on screen, then presses its
// default button; returns what it saw and the button's answer.
SeenBox ShowAndLook(const QString& title, const QString& text, int flags, int& answer) {
    SeenBox seen;
    // A std::function, so that the lambda can refer to itself and try again. It captures locals by
    // reference, which holds because ShowMessageBox keeps this function on the stack until the box
    // closes.
    std::function<void()> look = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            QTimer::singleShot(10, look);
            return;
        }
        // Lets pending layout and resize events run first, so that the sizes read below are the
        // settled ones.
        QApplication::processEvents();
        seen.seen = true;
        seen.frame = box->frameGeometry();
        seen.size = box->size();
        seen.minimum = box->minimumSize();
        seen.maximum = box->maximumSize();
        seen.flags = box->windowFlags();
        if (auto* scroll = box->findChild<QScrollArea*>()) {
            seen.scrolls = true;
            // A scroll bar's maximum is 0 when the content fits, so a positive value means that
            // part of the text is hidden.
            seen.scrollRange = scroll->verticalScrollBar()->maximum();
        }
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.labelText = label->text();
        QAbstractButton* button = box->defaultButton();
        if (button != nullptr) {
            // The button may sit in a nested container, so its corner is mapped into the box's
            // coordinates before the comparison.
            const QRect inBox(button->mapTo(box, QPoint(0, 0)), button->size());
            seen.buttonInside = button->isVisible() && box->rect().contains(inBox);
            // Clicked last because the click closes the box; the measurements have to be taken by
            // then.
            button->click();
        } else {
            // Without a default button the box must still be closed, or ShowMessageBox would never
            // return. buttonInside stays false, so the test fails instead of hanging.
            box->reject();
        }
    };
    QTimer::singleShot(0, look);
    answer = platform::ShowMessageBox(title, text, flags);
    return seen;
}

QRect Screen() {
    // The available area leaves out desktop panels, so it can be smaller than the screen itself.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

int BoldCaptionText(const QString& caption) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption);
}

QString Lines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1 of the long information text").arg(i);
    return lines.join('\n');
}

TEST(MessageBoxTest, ABoxIsWideEnoughForItsCaptionAndItsButtons) {
    struct Case {
        const char* title;
        const char* text;
        int flags;
    };
    const Case cases[] = {
        {"Visual Grovane", "Hi", 64},
        {"Visual Grovane", "x", 0},
        {"A much longer caption of a utility that renames files", "Done.", 48},
        {"Backup", "Yes or no?", 4 + 32},
    };
    for (const Case& c : cases) {
        int answer = 0;
        const SeenBox seen = ShowAndLook(c.title, c.text, c.flags, answer);
        ASSERT_TRUE(seen.seen) << c.title;
        // The caption's text and room for the window manager's icon and buttons.
        EXPECT_GE(seen.size.width(), BoldCaptionText(c.title) + 80) << c.title;
        EXPECT_LE(seen.frame.width(), Screen().width()) << c.title;
        EXPECT_FALSE(seen.scrolls) << c.title;
        EXPECT_TRUE(seen.buttonInside) << c.title;
        // The low four bits of the flags choose the buttons: 4 + 32 = 36 leaves 4, Yes and No,
        // where the default Yes answers 6. 64 and 48 leave 0, a lone OK that answers 1.
        EXPECT_EQ(answer, (c.flags & 0xF) == 4 ? 6 : 1) << c.title;
    }
}

TEST(MessageBoxTest, ALongTextScrollsAndTheBoxStaysOnTheScreen) {
    for (const int count : {80, 400}) {
        int answer = 0;
        const QString text = Lines(count);
        const SeenBox seen = ShowAndLook(QStringLiteral("Visual Grovane"), text, 64, answer);
        ASSERT_TRUE(seen.seen) << count;
        EXPECT_LE(seen.frame.height(), Screen().height()) << count;
        EXPECT_LE(seen.frame.width(), Screen().width()) << count;
        EXPECT_TRUE(seen.scrolls) << count;
        EXPECT_GT(seen.scrollRange, 0) << count;   // there is text below the visible part
        EXPECT_EQ(seen.labelText, text) << count;  // all of it, nothing cut
        EXPECT_TRUE(seen.buttonInside) << count;
        EXPECT_EQ(answer, 1) << count;
    }
}

TEST(MessageBoxTest, ABoxIsFixedInSizeWithACloseButtonOnly) {
    for (const QString& text : {QStringLiteral("short"), Lines(80)}) {
        int answer = 0;
        const SeenBox seen = ShowAndLook(QStringLiteral("Visual Grovane"), text, 1, answer);
        ASSERT_TRUE(seen.seen);
        EXPECT_FALSE(seen.flags & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(seen.flags & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(seen.flags & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(seen.flags & Qt::CustomizeWindowHint);
        // Equal minimum and maximum sizes are what stops the user from resizing the box.
        EXPECT_EQ(seen.minimum, seen.maximum);
        EXPECT_EQ(seen.size, seen.minimum);
        EXPECT_EQ(answer, 1);
    }
}

}  // namespace
