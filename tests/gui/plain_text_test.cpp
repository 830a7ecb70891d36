// SPDX-License-Identifier: MIT
// Guards platform/gui/plain_text.cpp and its users (platform/gui/message_box.cpp,
// platform/gui/prompts.cpp, dialogs/task_icon.cpp, the dialog's title) and the error
// report window (dialogs/error_dialog.cpp): text from scripts
// is shown exactly as written, never as markup that loads files or follows links.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <functional>

#include "dialog_fixture.h"
#include "dialogs/error_dialog.h"
#include "platform/gui/message_box.h"
#include "platform/gui/plain_text.h"
#include "platform/gui/prompts.h"

namespace {

// Markup that would load a local picture and offer a link starting a program, if it
// were taken for rich text.
const QString kMarkup = QStringLiteral(
    "<img src=\"/usr/share/pixmaps/debian-logo.png\"> <a href=\"file:///bin/sh\">run</a> "
    "<b>bold</b> & [*]");

// What a modal window's label showed: its text format, its text, and whether links in it
// could be followed.
struct Seen {
    bool found = false;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    bool linksFollowable = true;  // a click on a link would open it
    QString windowTitle;          // as the window system got it
};

// Calls show (which opens a modal window and waits) after arranging for the window to be
// looked at and closed as soon as it is open. label picks the label from the window.
Seen LookAtModal(const std::function<void()>& show, const std::function<QLabel*(QWidget&)>& label) {
    Seen seen;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr) return;
        if (QLabel* shown = label(*window)) {
            seen.found = true;
            seen.format = shown->textFormat();
            seen.text = shown->text();
            seen.linksFollowable = shown->openExternalLinks();
        }
        if (window->windowHandle() != nullptr) seen.windowTitle = window->windowHandle()->title();
        window->close();
    });
    show();
    return seen;
}

QLabel* MessageBoxLabel(QWidget& window) {
    return window.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

QLabel* InputBoxLabel(QWidget& window) {
    return window.findChild<QLabel*>();
}

void ExpectPlain(const Seen& seen, const QString& text) {
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, text);
    EXPECT_FALSE(seen.linksFollowable);
}

// INFO, WARN, MSGBOX, ASK and QUERY all come to this box.
TEST(PlainTextTest, MessageBoxesShowScriptTextAsPlainText) {
    for (int flags : {64, 48, 36, 33, 1}) {
        SCOPED_TRACE(flags);
        const Seen seen = LookAtModal(
            [&] { platform::ShowMessageBox(QStringLiteral("Title [*] <b>x</b>"), kMarkup, flags); },
            MessageBoxLabel);
        ExpectPlain(seen, kMarkup);
        EXPECT_EQ(seen.windowTitle, QStringLiteral("Title [*] <b>x</b>"));
    }
}

TEST(PlainTextTest, TheInputBoxShowsItsPromptAsPlainText) {
    QString answer;
    const Seen seen = LookAtModal(
        [&] { platform::ShowInputBox(QStringLiteral("Ask [*]"), kMarkup, QString(), answer); },
        InputBoxLabel);
    ExpectPlain(seen, kMarkup);
    EXPECT_EQ(seen.windowTitle, QStringLiteral("Ask [*]"));
}

// The error report window of gvrun and the environment shows the failing line.
TEST(PlainTextTest, TheErrorReportShowsTheLineAsPlainText) {
    const QString line = QStringLiteral("INFO ") + kMarkup;
    const Seen seen = LookAtModal(
        [&] {
            TErrorDlg dialog;
            dialog.FillScriptError(3, line, 2, QString());
            dialog.exec();
        },
        [&](QWidget& window) -> QLabel* {
            for (QLabel* label : window.findChildren<QLabel*>())
                if (label->text() == line) return label;
            return nullptr;
        });
    ExpectPlain(seen, line);
}

// A tooltip takes text that looks like markup for rich text; the tray gets rich text that
// says exactly the script's text, with nothing to load.
TEST(PlainTextTest, ToolTipsSayTheTextExactly) {
    for (const QString& text : {kMarkup, QStringLiteral("plain tip"), QStringLiteral("a < b > c"),
                                QStringLiteral("two  blanks")}) {
        SCOPED_TRACE(text.toStdString());
        const QString tip = platform::PlainToolTip(text);
        EXPECT_TRUE(Qt::mightBeRichText(tip));
        QTextDocument rendered;
        rendered.setHtml(tip);
        EXPECT_EQ(rendered.toPlainText(), text);
        EXPECT_FALSE(tip.contains(QStringLiteral("<img")));
        EXPECT_FALSE(tip.contains(QStringLiteral("<a ")));
    }
    EXPECT_EQ(platform::PlainToolTip(QString()), QString());
}

// Qt takes "[*]" in a window title for the modified mark and drops it.
TEST_F(DialogTest, TheDialogTitleIsShownExactly) {
    ASSERT_EQ(Create("DIALOG CREATE,Setup [*] <b>1</b>,10,10,200,100,BUTTON(OK;20;20)"), 30);
    ASSERT_NE(Form(), nullptr);
    ASSERT_NE(Form()->windowHandle(), nullptr);
    EXPECT_EQ(Form()->windowHandle()->title(), QStringLiteral("Setup [*] <b>1</b>"));
    ASSERT_EQ(Then("DIALOG TITLE,Now [*][*] twice"), 30);
    EXPECT_EQ(Form()->windowHandle()->title(), QStringLiteral("Now [*][*] twice"));
}

}  // namespace
