// SPDX-License-Identifier: MIT
// Guards the script editor's colours against the palette (ide/script_lexer.cpp): a dark
// palette gives a dark editor whose text and colouring can be read, a light one the light
// set, and a palette changed while the editor is open takes effect at once.
// Also Help > About (ide/splash_screen.cpp): the licence and the notices of what the
// program is built with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QStyle>
#include <cstdlib>
#include <Qsci/qsciscintilla.h>

#include "ide/script_lexer.h"
#include "ide_fixture.h"

namespace {

QColor FromScintilla(long value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QPalette DarkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9E));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

struct Colours {
    QColor paper, text, command, comment, margin;
};

Colours Read(QsciScintilla& editor) {
    auto fore = [&](ScriptStyle style) {
        return FromScintilla(editor.SendScintilla(QsciScintilla::SCI_STYLEGETFORE, int(style)));
    };
    return {FromScintilla(editor.SendScintilla(QsciScintilla::SCI_STYLEGETBACK,
                                               int(ScriptStyle::Default))),
            fore(ScriptStyle::Default), fore(ScriptStyle::Command), fore(ScriptStyle::Comment),
            FromScintilla(editor.SendScintilla(QsciScintilla::SCI_STYLEGETBACK,
                                               long(QsciScintilla::STYLE_LINENUMBER)))};
}

// Text that can be read: its lightness is far enough from the paper's.
void ExpectReadable(const QColor& text, const QColor& paper, const char* what) {
    EXPECT_GE(std::abs(text.lightness() - paper.lightness()), 90)
        << what << " " << text.name().toStdString() << " on " << paper.name().toStdString();
}

TEST(EditorPaletteTest, TheEditorFollowsALightOrADarkPalette) {
    QsciScintilla editor;
    auto* lexer = new ScriptLexer(&editor);
    editor.setLexer(lexer);
    // Black is what the environment passes when no colour was chosen.
    lexer->SetEditorFont(QFont(QStringLiteral("Courier New")), Qt::black);
    editor.setPalette(QApplication::style()->standardPalette());
    lexer->FollowPalette(editor);
    const Colours light = Read(editor);
    EXPECT_GT(light.paper.lightness(), 200) << light.paper.name().toStdString();
    ExpectReadable(light.text, light.paper, "plain text");
    ExpectReadable(light.command, light.paper, "commands");

    // Changing the palette of the open editor is enough: no call of the lexer.
    editor.setPalette(DarkPalette());
    const Colours dark = Read(editor);
    EXPECT_EQ(dark.paper, QColor(0x24, 0x24, 0x24));
    EXPECT_EQ(dark.text, QColor(0xEE, 0xEE, 0xEE)) << "black on a dark base gives way";
    ExpectReadable(dark.command, dark.paper, "commands");
    ExpectReadable(dark.comment, dark.paper, "comments");
    EXPECT_LT(dark.margin.lightness(), 128) << dark.margin.name().toStdString();
    EXPECT_NE(dark.command, light.command);

    // A colour the user chose that shows on the base is kept.
    lexer->SetEditorFont(QFont(QStringLiteral("Courier New")), QColor(0xFF, 0xD0, 0x40));
    EXPECT_EQ(Read(editor).text, QColor(0xFF, 0xD0, 0x40));
}

}  // namespace

namespace {

// Opaque pixels that are near black: the outlines of a glyph on a light palette.
int NearBlackPixels(const QIcon& icon) {
    const QImage image = icon.pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.lightness() < 50) ++count;
        }
    return count;
}

class ToolbarPaletteTest : public IdeTest {};

TEST_F(ToolbarPaletteTest, TheToolbarGlyphsAreDrawnAgainInADarkPalette) {
    Main();
    QToolButton* open = nullptr;
    for (QToolButton* button : main->findChildren<QToolButton*>())
        if (button->accessibleName() == QStringLiteral("Open File")) open = button;
    ASSERT_NE(open, nullptr);
    EXPECT_GT(NearBlackPixels(open->icon()), 10) << "outlines in ink on the light palette";

    const QPalette light = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    QApplication::processEvents();
    EXPECT_EQ(NearBlackPixels(open->icon()), 0) << "no near-black outline on a dark palette";
    QApplication::setPalette(light);
    QApplication::processEvents();
    EXPECT_GT(NearBlackPixels(open->icon()), 10);
}

}  // namespace

namespace {

class AboutBoxTest : public IdeTest {};

TEST_F(AboutBoxTest, HelpAboutShowsTheLicenceAndTheNotices) {
    QString shown;
    onDialog = [&shown](QDialog& dialog) {
        for (auto* text : dialog.findChildren<QPlainTextEdit*>())
            shown += text->toPlainText();
        return int(QDialog::Accepted);
    };
    Main();
    main->actAbout->trigger();
    for (const char* part : {"MIT licence", "Permission is hereby granted", "QScintilla",
                             "GNU General Public License version 3", "LGPL-3", "SQLite",
                             "SDL 2 (zlib)", "md4c"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(part))) << part;
}

}  // namespace
