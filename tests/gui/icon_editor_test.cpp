// SPDX-License-Identifier: MIT
// Guards iconeditor/ico_editor.cpp and its widgets through the window: drawing with the
// mouse on the enlarged view, the tool buttons and menus, colours, the transparent colour,
// undo, Change FG to BG, importing bitmaps for positioning, the clipboard, the preview,
// the status bar, the ask-to-save rules, files, placement and the view's scaling.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "icon_editor_fixture.h"
#include "iconeditor/ico_file.h"
#include "iconeditor/icon_editor_program.h"
#include "ide_fixture.h"

namespace {

// An empty result stands for a file that could not be opened. PixelOfFile reads at fixed offsets,
// so the tests compare the size with kIcoFileSize before they look at pixels.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Fixture(const char* name) {
    return QStringLiteral(GROVANE_SOURCE_DIR "/tests/fixtures/icons/") + QLatin1String(name);
}

// Mask bit and colour index of a pixel (row 0 at the top) in a saved 766-byte file.
struct SavedPixel {
    // 1 for a transparent pixel, whose index is then stored as 0, and 0 for one that is drawn.
    int mask;
    int index;
};
// The colour rows start at 126, after 6 bytes of header, a 16-byte entry, the 40-byte image header
// and 16 palette entries of 4 bytes; 32 rows of 16 bytes put the mask at 638. For (3, 3), row is
// 28, the colour is the low half of byte 575 and the mask bit is bit 4 of byte 750. x and y must
// be 0 to 31.
SavedPixel PixelOfFile(const QByteArray& file, int x, int y) {
    const int row = 31 - y;  // bottom row first
    // The cast to uint8_t is needed because char may be signed, and shifting a negative value
    // would give a wrong index: 0xC0 has to become 12.
    const uint8_t colour = uint8_t(file[126 + row * 16 + x / 2]);
    const uint8_t mask = uint8_t(file[638 + row * 4 + x / 8]);
    // The left pixel of a pair is in the high half of the byte, and the leftmost of eight is the
    // highest mask bit.
    return {(mask >> (7 - x % 8)) & 1, x % 2 == 0 ? colour >> 4 : colour & 0x0F};
}

TEST_F(IconEditorTest, ANewEditorShowsAnUntitledTransparentPicture) {
    EXPECT_EQ(editor->windowTitle().toStdString(), "Icon Editor - (Untitled)");
    EXPECT_EQ(editor->TransparentColor().rgb(), kOlive);
    EXPECT_EQ(Art().find_first_not_of(".\n"), std::string::npos);
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(editor->findChild<QToolButton*>(QStringLiteral("sbUndo"))->isEnabled());
    EXPECT_EQ(editor->ForegroundColor().rgb(), kIconPalette[0]);
    EXPECT_EQ(editor->BackgroundColor().rgb(), kIconPalette[15]);
    EXPECT_TRUE(editor->findChild<QScrollBar*>(QStringLiteral("ScrollBarH"))->isHidden());
    EXPECT_TRUE(editor->findChild<QScrollBar*>(QStringLiteral("ScrollBarV"))->isHidden());
    EXPECT_EQ(View()->size(), QSize(128, 128));
}

TEST_F(IconEditorTest, OnePenClickIsOnePixelDrawnAtMouseUp) {
    Press({5, 7});
    EXPECT_EQ(Art().find('0'), std::string::npos) << "nothing is drawn at mouse down";
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("CursorText"))->text().toStdString(),
              "Cursor: 5, 7");
    Release({5, 7});
    // The area starts at (4, 6), which puts the clicked pixel in its centre; the count then proves
    // that nothing else in the picture turned black.
    EXPECT_EQ(Art(QRect(4, 6, 3, 3)), Rows({"...", ".0.", "..."}));
    EXPECT_EQ(Count('0'), 1);
    EXPECT_TRUE(editor->Modified());
    EXPECT_TRUE(editor->PreviewOutdated());

    // The right button draws with the background colour (white).
    Click({31, 31}, Qt::RightButton);
    EXPECT_EQ(Art(QRect(30, 30, 2, 2)), Rows({"..", ".f"}));
}

TEST_F(IconEditorTest, APenDragDrawsThePixelUnderTheMouseAtEachMove) {
    // Mouse down draws nothing: the pressed pixel is drawn by a move over it.
    Drag({1, 1}, {4, 1}, {{2, 1}, {3, 2}});
    // (1, 1) stays empty; the moves leave (2, 1), (3, 2) and (4, 1), with no line drawn between
    // them.
    EXPECT_EQ(Art(QRect(0, 0, 6, 3)), Rows({"......", "..0.0.", "...0.."}));
    // Moves without a button only show the coordinates.
    Move({20, 21});
    EXPECT_EQ(Art(QRect(20, 21, 1, 1)), ".");
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("CursorText"))->text().toStdString(),
              "Cursor: 20, 21");
}

struct ShapeCase {
    const char* button;
    IconTool tool;
    // What FillShapes() must give after the click; the line button sets it too, although a line
    // has no inside.
    bool filled;
    QPoint from, to;
    std::string art;  // of the area (0, 0) to (8, 6)
};

TEST_F(IconEditorTest, ShapesFromTheirToolButtons) {
    // Both end points belong to the shape: the rectangle from (1, 1) to (5, 4) is 5 wide and 4
    // high. The line from (1, 1) to (6, 3) covers six columns in three rows, so two pixels fall on
    // each row.
    const std::vector<ShapeCase> cases = {
        {"sbLine",
         IconTool::Line,
         true,
         {1, 1},
         {6, 3},
         Rows({".........", ".00......", "...00....", ".....00..", ".........", ".........",
               "........."})},
        {"sbRect",
         IconTool::Rectangle,
         false,
         {1, 1},
         {5, 4},
         Rows({".........", ".00000...", ".0...0...", ".0...0...", ".00000...", ".........",
               "........."})},
        {"sbFillRect",
         IconTool::Rectangle,
         true,
         {5, 4},
         {1, 1},
         Rows({".........", ".00000...", ".00000...", ".00000...", ".00000...", ".........",
               "........."})},
        {"sbEllipse",
         IconTool::Ellipse,
         false,
         {1, 1},
         {7, 5},
         Rows({".........", "..00000..", ".0.....0.", ".0.....0.", ".0.....0.", "..00000..",
               "........."})},
        {"sbFillEllipse",
         IconTool::Ellipse,
         true,
         {7, 1},
         {1, 5},
         Rows({".........", "..00000..", ".0000000.", ".0000000.", ".0000000.", "..00000..",
               "........."})},
    };
    for (const ShapeCase& shape : cases) {
        SCOPED_TRACE(shape.button);
        // The shape of the previous case makes New ask about saving; answerYes is false, so the
        // picture is dropped and each case starts blank.
        ClickButton("sbNew");
        ClickButton(shape.button);
        EXPECT_EQ(editor->Tool(), shape.tool);
        EXPECT_EQ(editor->FillShapes(), shape.filled);
        // The drag wanders far off and outside the view before it comes back: every
        // outline shown on the way is taken away again.
        Drag(shape.from, shape.to, {{20, 25}, {-3, -2}, {40, 3}, {shape.to.x() + 1, shape.to.y()}});
        EXPECT_EQ(Art(QRect(0, 0, 9, 7)), shape.art);
        // A leftover of an inverted outline would show as '?', since inverted olive is not a
        // palette colour; the count below also rules out black pixels outside the 9 x 7 area.
        EXPECT_EQ(Art(QRect(0, 0, 32, 32)).find_first_not_of(".0\n"), std::string::npos);
        EXPECT_EQ(Count('0'), long(std::count(shape.art.begin(), shape.art.end(), '0')));
    }
}

TEST_F(IconEditorTest, ADraggedShapeShowsAnInvertedOutlineUntilMouseUp) {
    ClickButton("sbRect");
    Press({2, 2});
    Move({6, 5});
    // not-xor of black over olive: the inverse of olive.
    const QRgb inverted = 0xFF000000 | (~kOlive & 0xFFFFFF);
    EXPECT_EQ(editor->Picture().pixel(2, 2), inverted);
    EXPECT_EQ(editor->Picture().pixel(6, 5), inverted);
    EXPECT_EQ(editor->Picture().pixel(4, 3), kOlive);
    Move({4, 4});
    EXPECT_EQ(editor->Picture().pixel(6, 5), kOlive) << "the previous outline is erased";
    EXPECT_EQ(editor->Picture().pixel(4, 4), inverted);
    // Released at another point than the last move: the shape ends there.
    Release({3, 3});
    // The final corner comes from the release point (3, 3), so the rectangle is 2 x 2 pixels, in
    // black and no longer inverted.
    EXPECT_EQ(Art(QRect(1, 1, 7, 6)),
              Rows({".......", ".00....", ".00....", ".......", ".......", "......."}));
}

TEST_F(IconEditorTest, FloodFillReplacesTheConnectedAreaBoundedByAShape) {
    ClickButton("sbRect");
    Drag({2, 2}, {9, 8});
    PickColour(9, Qt::LeftButton);  // red
    ClickButton("sbFill");
    Click({5, 5});
    // The border from (2, 2) to (9, 8) encloses 6 columns and 5 rows, the 30 pixels counted below.
    EXPECT_EQ(Art(QRect(1, 1, 10, 9)),
              Rows({"..........", ".00000000.", ".09999990.", ".09999990.", ".09999990.",
                    ".09999990.", ".09999990.", ".00000000.", ".........."}));
    EXPECT_EQ(Count('9'), 6 * 5);

    // A diagonal line is a border too: the fill goes around corners only through edges.
    ClickButton("sbNew");
    PickColour(0, Qt::LeftButton);
    ClickButton("sbLine");
    Drag({0, 5}, {5, 0});
    PickColour(12, Qt::RightButton);  // blue background for the right button
    ClickButton("sbFill");
    // The line's pixels touch at corners alone, so a fill that spread diagonally would leak
    // through to the other side. The right button fills with the background colour, and the 15
    // pixels above the diagonal turn blue.
    Click({0, 0}, Qt::RightButton);
    EXPECT_EQ(Art(QRect(0, 0, 7, 7)),
              Rows({"ccccc0.", "cccc0..", "ccc0...", "cc0....", "c0.....", "0......", "......."}));

    // Filling an area with its own colour changes nothing; the picture stays unmodified.
    ClickButton("sbNew");
    PickColour(3, Qt::LeftButton);  // olive, the transparent colour
    Click({10, 10});
    EXPECT_FALSE(editor->Modified());
}

TEST_F(IconEditorTest, UndoTakesBackTheLastDrawingOnly) {
    Click({1, 1});
    Click({2, 2});
    // Undo holds one step: the click at (2, 2) goes, the one at (1, 1) stays, and both the button
    // and the menu entry are then disabled.
    ClickButton("sbUndo");
    EXPECT_EQ(Art(QRect(0, 0, 3, 3)), Rows({"...", ".0.", "..."}));
    EXPECT_FALSE(editor->findChild<QToolButton*>(QStringLiteral("sbUndo"))->isEnabled());
    EXPECT_FALSE(editor->findChild<QAction*>(QStringLiteral("miUndo"))->isEnabled());
    EXPECT_TRUE(editor->Modified());
    // With Undo disabled, Ctrl+Z does nothing more.
    Trigger("miUndo");
    EXPECT_EQ(Art(QRect(0, 0, 3, 3)), Rows({"...", ".0.", "..."}));
}

TEST_F(IconEditorTest, ChangeFgToBgRecoloursEveryForegroundPixelAndCanBeUndone) {
    Click({1, 1});
    Click({30, 2});
    PickColour(1, Qt::LeftButton);
    Click({4, 4});  // dark red, not the foreground colour below
    PickColour(0, Qt::LeftButton);
    PickColour(10, Qt::RightButton);  // green
    // At this point black pixels are at (1, 1) and (30, 2), a dark red one is at (4, 4), black is
    // the foreground and green the background.
    const std::string before = Art();
    Trigger("miChangeFgToBg");
    EXPECT_EQ(Art(QRect(0, 0, 5, 5)), Rows({".....", ".a...", ".....", ".....", "....1"}));
    EXPECT_EQ(Art(QRect(30, 2, 1, 1)), "a");
    EXPECT_TRUE(editor->Modified());
    Trigger("miUndo");
    EXPECT_EQ(Art(), before);
}

TEST_F(IconEditorTest, ColourGridPicksAndMarksTheColours) {
    auto* grid = editor->findChild<ColourGrid*>(QStringLiteral("ColorBox"));
    PickColour(13, Qt::LeftButton);
    PickColour(6, Qt::RightButton);
    EXPECT_EQ(grid->ForegroundIndex(), 13);
    EXPECT_EQ(grid->BackgroundIndex(), 6);
    EXPECT_EQ(editor->ForegroundColor().rgb(), 0xFFFF00FF);
    EXPECT_EQ(editor->BackgroundColor().rgb(), 0xFF008080);
    Click({0, 0});
    Click({1, 0}, Qt::RightButton);
    EXPECT_EQ(Art(QRect(0, 0, 2, 1)), "d6");
}

TEST_F(IconEditorTest, TransparentColourComesFromTheButtonThatClicksIt) {
    auto* transparent = editor->findChild<ColourPanel*>(QStringLiteral("Transparent"));
    auto* panel3 = editor->findChild<ColourPanel*>(QStringLiteral("Panel3"));
    PickColour(9, Qt::LeftButton);
    QTest::mouseClick(transparent, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(editor->TransparentColor().rgb(), kIconPalette[9]);
    // Panel3 lies behind the preview icon and has to follow, or the preview would show the old
    // colour through the transparent pixels.
    EXPECT_EQ(panel3->Colour().rgb(), kIconPalette[9]);
    QTest::mouseClick(transparent, Qt::RightButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(editor->TransparentColor().rgb(), kIconPalette[15]);
    // The preview depends on the transparent colour too, so it is outdated although nothing was
    // drawn.
    EXPECT_TRUE(editor->PreviewOutdated());
}

TEST_F(IconEditorTest, TransparentPixelsAreSavedWithMaskBitOneAndColourZero) {
    PickColour(15, Qt::LeftButton);
    Click({3, 3});  // white
    PickColour(9, Qt::LeftButton);
    Click({4, 3});  // red
    // White becomes the transparent colour (the background colour, right button).
    QTest::mouseClick(editor->findChild<ColourPanel*>(QStringLiteral("Transparent")),
                      Qt::RightButton, Qt::NoModifier, QPoint(8, 8));
    savePath = folder.filePath(QStringLiteral("mask"));  // the extension is added
    ClickButton("sbSave");
    const QByteArray file = ReadAll(folder.filePath(QStringLiteral("mask.ico")));
    ASSERT_EQ(file.size(), kIcoFileSize);
    // (3, 3) was drawn white, yet it is stored as index 0 and not 15: the mask marks it
    // transparent.
    EXPECT_EQ(PixelOfFile(file, 3, 3).mask, 1);
    EXPECT_EQ(PixelOfFile(file, 3, 3).index, 0);
    EXPECT_EQ(PixelOfFile(file, 4, 3).mask, 0);
    EXPECT_EQ(PixelOfFile(file, 4, 3).index, 9);
    // The old transparent colour, olive, is now an ordinary colour.
    EXPECT_EQ(PixelOfFile(file, 0, 0).mask, 0);
    EXPECT_EQ(PixelOfFile(file, 0, 0).index, 3);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->windowTitle(),
              QStringLiteral("Icon Editor - ") + folder.filePath(QStringLiteral("mask.ico")));
}

TEST_F(IconEditorTest, ThePreviewIsRebuiltOnTheTimerWhenOutdated) {
    auto* icon = editor->findChild<PixelView*>(QStringLiteral("Icon"));
    auto* timer = editor->findChild<QTimer*>(QStringLiteral("Timer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 2000);
    timer->setInterval(10);
    PickColour(12, Qt::LeftButton);
    Click({6, 2});
    // qWaitFor runs the event loop, without which the timer could not fire, and gives up after 3
    // seconds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return icon->Image().pixel(6, 2) == kIconPalette[12]; }, 3000));
    EXPECT_FALSE(editor->PreviewOutdated());
    EXPECT_EQ(qAlpha(icon->Image().pixel(0, 0)), 0) << "transparent in the icon";
    // The panel behind the icon shows the transparent colour through it.
    const QImage shown =
        editor->findChild<ColourPanel*>(QStringLiteral("Panel3"))->grab().toImage();
    const QPoint iconAt = icon->mapTo(icon->parentWidget(), QPoint(0, 0));
    EXPECT_EQ(shown.pixel(iconAt) | 0xFF000000, kOlive);
    EXPECT_EQ(shown.pixel(iconAt + QPoint(6, 2)) | 0xFF000000, kIconPalette[12]);
    // The preview's buffers: top row first, transparent pixels masked with colour 0.
    const IconBits& bits = editor->PreviewBits();
    // Pixel (6, 2) is in row 2, at 16 bytes a row, in byte 6 / 2 = 3; an even x is the high half,
    // so index 12 gives 0xC0.
    EXPECT_EQ(bits.colour[2 * 16 + 3], 0xC0);
    // The mask bit of (6, 2) is bit 7 - 6 = 1 of the first byte in row 2: 0xFF without 0x02 is
    // 0xFD. Nothing is drawn in row 0, so its first byte stays 0xFF.
    EXPECT_EQ(bits.mask[2 * 4 + 0], 0xFD);
    EXPECT_EQ(bits.mask[0], 0xFF);
}

TEST_F(IconEditorTest, ANewPictureIsSavedAsTheGoldenNewIcon) {
    Click({3, 3});
    // Answering no drops the drawing, which leaves the blank picture that new.ico holds.
    answerYes = false;
    ClickButton("sbNew");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Icon Editor|(Untitled) has changed.\nSave changes?");
    savePath = folder.filePath(QStringLiteral("new.ico"));
    Trigger("miSaveAs");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "Save Icon As...|Icon File (*.ico)|");
    const QByteArray saved = ReadAll(savePath);
    EXPECT_EQ(saved.size(), kIcoFileSize);
    EXPECT_EQ(saved, ReadAll(Fixture("new.ico")));
}

TEST_F(IconEditorTest, OpeningAnIconTakesItsColoursAsShown) {
    openPath = Fixture("diagonal.ico");
    ClickButton("sbOpen");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "Open Icon File|Icon Files (*.ico);;Bitmap Files (*.bmp)");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(editor->FileName(), openPath);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Icon Editor - ") + openPath);
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->PreviewOutdated());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(editor->Picture().pixel(x, y),
                      x < 24 ? kIconPalette[size_t((x + y) % 16)] : kOlive)
                << x << "," << y;
    // Saved again unchanged, it is the same file.
    savePath = folder.filePath(QStringLiteral("again.ico"));
    Trigger("miSaveAs");
    // Olive pixels of the icon became transparent in the editor; the golden file has
    // olive (index 3) at x < 24 where (x + y) % 16 == 3, which now save as transparent.
    const QByteArray saved = ReadAll(savePath);
    ASSERT_EQ(saved.size(), kIcoFileSize);
    // (3, 0) has index 3, olive, and is now transparent; (4, 0) has index 4 and stays; (30, 30)
    // lies in the transparent columns.
    EXPECT_EQ(PixelOfFile(saved, 3, 0).mask, 1);
    EXPECT_EQ(PixelOfFile(saved, 4, 0).index, 4);
    EXPECT_EQ(PixelOfFile(saved, 30, 30).mask, 1);
}

TEST_F(IconEditorTest, ADamagedIconIsRefusedAndThePictureStays) {
    Click({2, 2});
    const std::string before = Art();
    QFile damaged(folder.filePath(QStringLiteral("damaged.ICO")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // 300 bytes end in the colour rows, which run from 126 to 637, so the headers and palette are
    // whole and the pixels are not.
    damaged.write(ReadAll(Fixture("new.ico")).left(300));
    damaged.close();
    EXPECT_FALSE(editor->OpenFile(damaged.fileName()));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be read"), std::string::npos) << errors[0];
    EXPECT_EQ(Art(), before);
    EXPECT_TRUE(editor->findChild<QAction*>(QStringLiteral("miUndo"))->isEnabled());
}

TEST_F(IconEditorTest, ABitmapIsImportedForPositioningWithTheScrollBars) {
    // A 40 x 36 bitmap whose pixel (x, y) has palette index (x / 4 + y) % 16, over a
    // picture with one pixel drawn.
    QImage bitmap(40, 36, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, kIconPalette[size_t((x / 4 + y) % 16)]);
    const QString path = folder.filePath(QStringLiteral("pattern.bmp"));
    ASSERT_TRUE(bitmap.save(path, "BMP"));
    PickColour(15, Qt::LeftButton);
    Click({31, 0});
    // A bitmap that cannot be opened gives one error and leaves positioning off, which -1 stands
    // for.
    editor->OpenFile(QStringLiteral("/nowhere/missing.bmp"));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(editor->Positioning(), -1);

    openPath = path;
    ClickButton("sbOpen");
    auto* horizontal = editor->findChild<QScrollBar*>(QStringLiteral("ScrollBarH"));
    auto* vertical = editor->findChild<QScrollBar*>(QStringLiteral("ScrollBarV"));
    EXPECT_EQ(editor->Positioning(), 36);
    EXPECT_FALSE(horizontal->isHidden());
    EXPECT_FALSE(vertical->isHidden());
    // The value is the offset plus the bitmap's size: 40 stands for dx = 0, value 0 for dx = -40,
    // just off the left edge, and the maximum 72 for dx = 32, just off the right edge.
    EXPECT_EQ(horizontal->maximum(), 40 + 32);
    EXPECT_EQ(horizontal->value(), 40);
    EXPECT_EQ(vertical->maximum(), 36 + 32);
    EXPECT_EQ(vertical->value(), 36);
    EXPECT_EQ(horizontal->toolTip().toStdString(), "Position image Horizontally");
    EXPECT_TRUE(editor->FileName().isEmpty());
    EXPECT_EQ(editor->windowTitle().toStdString(), "Icon Editor - (Untitled)");
    EXPECT_TRUE(editor->Modified());
    // Checks the 32 x 32 pixels against the bitmap moved by (dx, dy). With dx = -5, icon column 0
    // shows bitmap column 5; with dx = 3, columns 0 to 2 lie outside the bitmap.
    auto expectOffset = [&](int dx, int dy) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const int bx = x - dx, by = y - dy;
                const bool covered = bx >= 0 && by >= 0 && bx < 40 && by < 36;
                // Where the bitmap does not reach, the picture from before the import shows.
                const QRgb expected = covered               ? bitmap.pixel(bx, by)
                                      : (x == 31 && y == 0) ? kIconPalette[15]
                                                            : kOlive;
                ASSERT_EQ(editor->Picture().pixel(x, y), expected)
                    << dx << "," << dy << " at " << x << "," << y;
            }
        }
    };
    expectOffset(0, 0);
    // Arrow steps and page steps move the bitmap; dragging the thumb only when released.
    for (int i = 0; i < 5; ++i)
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // Five single steps move by one pixel each, 40 to 35, and a page step moves by 8, 36 to 28.
    vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
    expectOffset(-5, -8);
    horizontal->triggerAction(QAbstractSlider::SliderToMaximum);
    // At dx = 32 the bitmap is wholly outside, so the old picture with its white pixel at (31, 0)
    // shows everywhere; the import has kept it.
    expectOffset(32, -8);
    // setSliderDown imitates holding the thumb: the position 43 becomes the value on release, and
    // 43 - 40 gives dx = 3.
    horizontal->setSliderDown(true);
    horizontal->setSliderPosition(43);
    expectOffset(32, -8);
    horizontal->setSliderDown(false);
    expectOffset(3, -8);

    // The first click into the view ends positioning, and draws.
    Click({0, 0});
    EXPECT_EQ(editor->Positioning(), -1);
    EXPECT_TRUE(horizontal->isHidden());
    EXPECT_TRUE(vertical->isHidden());
    EXPECT_EQ(editor->Picture().pixel(0, 0), kIconPalette[15]);
    // The bar no longer moves anything: with dx = 3 and dy = -8, (10, 10) shows bitmap pixel (7,
    // 18) with index 3, while one more step would show (8, 18) with index 4.
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(editor->Picture().pixel(10, 10), bitmap.pixel(7, 18));
}

// A BMP file: the 14-byte file header, a 40-byte information header, a palette of
// colours grey levels (index i is i * 16 on each channel) and the pixel bytes.
QByteArray BmpFile(int width, int height, int bits, int compression, int colours,
                   const QByteArray& pixels) {
    QByteArray out(14 + 40 + 4 * colours, '\0');
    auto put32 = [&out](int at, uint32_t value) {
        for (int b = 0; b < 4; ++b)
            out[at + b] = char((value >> (8 * b)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size() + pixels.size()));
    put32(10, uint32_t(out.size()));
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    out[26] = 1;
    out[28] = char(bits);
    put32(30, uint32_t(compression));
    put32(34, uint32_t(pixels.size()));
    put32(46, uint32_t(colours));
    for (int i = 0; i < colours; ++i)
        for (int c = 0; c < 3; ++c)
            out[54 + 4 * i + c] = char(i * 16);
    return out + pixels;
}

// A bitmap that does not hold every pixel its header promises is refused as a damaged
// icon is: the message, and the picture, its name and its caption stay as they were.
// Qt's reader would take it and leave the missing rows unwritten.
TEST_F(IconEditorTest, ABitmapCutShortIsRefusedAndThePictureStays) {
    QImage pattern(40, 36, QImage::Format_RGB32);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 40; ++x)
            pattern.setPixel(x, y, kIconPalette[size_t((x / 4 + y) % 16)]);
    QByteArray full24;
    {
        QBuffer buffer(&full24);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(pattern.save(&buffer, "BMP"));
    }
    const int pixelsAt = int(uint8_t(full24[10])) | (int(uint8_t(full24[11])) << 8);
    const QByteArray bytes8(40 * 36, '\x05');
    const QByteArray runs8("\x28\x03\x00\x00\x28\x04", 6);  // two rows, no end mark
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"40 x 36, 24 bits, 300 bytes of pixels", full24.left(pixelsAt + 300)},
        {"8 bits, one row short", BmpFile(40, 36, 8, 0, 16, bytes8.left(40 * 35))},
        {"8 bits, top row first, one byte short", BmpFile(40, -36, 8, 0, 16, bytes8.chopped(1))},
        {"1 bit, no pixels at all", BmpFile(40, 36, 1, 0, 2, QByteArray())},
        {"run-length 8 bits without its end mark", BmpFile(40, 36, 8, 1, 16, runs8)},
        {"run-length 4 bits cut inside a literal run",
         BmpFile(40, 36, 4, 2, 16, QByteArray("\x00\x10\x12\x34", 4))},
        {"header only", full24.left(54)},
    };

    const QString named = folder.filePath(QStringLiteral("kept.ico"));
    editor->StartNewFile(named);
    Click({2, 2});
    const std::string before = Art();
    const QString caption = editor->windowTitle();
    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        errors.clear();
        QFile file(folder.filePath(QStringLiteral("cut.bmp")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        file.close();
        EXPECT_FALSE(editor->OpenFile(file.fileName()));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("cannot be read"), std::string::npos) << errors[0];
        EXPECT_EQ(Art(), before);
        EXPECT_EQ(editor->Positioning(), -1);
        EXPECT_TRUE(editor->findChild<QScrollBar*>(QStringLiteral("ScrollBarH"))->isHidden());
        EXPECT_EQ(editor->FileName(), named);
        EXPECT_EQ(editor->windowTitle(), caption);
    }

    // Whole files still import: the 24-bit one with its pixels, and a run-length one
    // that ends early, whose pixels not given are colour 0 (black), every time alike.
    errors.clear();
    const QString whole = folder.filePath(QStringLiteral("whole.bmp"));
    QFile(whole).remove();
    ASSERT_TRUE(pattern.save(whole, "BMP"));
    ASSERT_TRUE(editor->OpenFile(whole));
    EXPECT_EQ(editor->Picture().pixel(9, 3), pattern.pixel(9, 3));
    QFile rle(folder.filePath(QStringLiteral("early.bmp")));
    ASSERT_TRUE(rle.open(QIODevice::WriteOnly));
    rle.write(BmpFile(8, 2, 8, 1, 16, QByteArray("\x03\x0F\x00\x01", 4)));
    rle.close();
    ASSERT_TRUE(editor->OpenFile(rle.fileName())) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(editor->Picture().pixel(0, 1), qRgb(240, 240, 240)) << "bottom row, given";
    EXPECT_EQ(editor->Picture().pixel(2, 1), qRgb(240, 240, 240));
    EXPECT_EQ(editor->Picture().pixel(3, 1), qRgb(0, 0, 0)) << "bottom row, not given";
    EXPECT_EQ(editor->Picture().pixel(0, 0), qRgb(0, 0, 0)) << "top row, not given";
    EXPECT_TRUE(errors.empty());

    // The same bitmap cut short on the clipboard, as another program may offer it.
    errors.clear();
    Click({5, 5});
    const std::string drawn = Art();
    auto* clipboard = new QMimeData;
    clipboard->setData(QStringLiteral("image/bmp"), full24.mid(0, pixelsAt + 300));
    QApplication::clipboard()->setMimeData(clipboard);
    Trigger("miPaste");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be read"), std::string::npos) << errors[0];
    EXPECT_EQ(Art(), drawn);
    EXPECT_EQ(editor->Positioning(), -1);
    auto* wholeData = new QMimeData;
    wholeData->setData(QStringLiteral("image/bmp"), full24);
    QApplication::clipboard()->setMimeData(wholeData);
    Trigger("miPaste");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(editor->Positioning(), 36);
    EXPECT_EQ(editor->Picture().pixel(9, 3), pattern.pixel(9, 3));
}

TEST_F(IconEditorTest, PasteImportsAClipboardBitmapAndCopyPutsThePictureThere) {
    QMenu* edit = nullptr;
    for (QAction* menu : editor->menuBar()->actions())
        if (menu->text() == QStringLiteral("&Edit")) edit = menu->menu();
    ASSERT_NE(edit, nullptr);
    auto* paste = editor->findChild<QAction*>(QStringLiteral("miPaste"));
    QApplication::clipboard()->clear();
    // The menu is not opened here, so its signal is emitted by hand; that is when Paste is enabled
    // or disabled according to the clipboard.
    emit edit->aboutToShow();
    EXPECT_FALSE(paste->isEnabled());

    // A bitmap with a transparent half: that half takes the transparent colour.
    QImage bitmap(8, 6, QImage::Format_ARGB32);
    bitmap.fill(kIconPalette[12]);
    for (int y = 0; y < 6; ++y)
        for (int x = 4; x < 8; ++x)
            bitmap.setPixel(x, y, 0);
    QApplication::clipboard()->setImage(bitmap);
    emit edit->aboutToShow();
    EXPECT_TRUE(paste->isEnabled());
    Click({20, 20});  // modified: Paste asks first
    paste->trigger();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(editor->Positioning(), 6);
    EXPECT_EQ(Art(QRect(0, 0, 9, 2)), Rows({"cccc.....", "cccc....."}));
    EXPECT_EQ(Art(QRect(20, 20, 1, 1)), "0");

    Click({31, 31});
    Trigger("miCopy");
    // QImage compares the format as well as the pixels, so the clipboard's image is first brought
    // to RGB32.
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, editor->Picture());
}

TEST_F(IconEditorTest, AskingToSaveFollowsTheAnswerAndAFailedSaveStopsTheCommand) {
    Click({1, 1});
    // Yes with a name chosen: the picture is saved, then New goes on.
    answerYes = true;
    savePath = folder.filePath(QStringLiteral("first.ico"));
    Trigger("miNew");
    EXPECT_EQ(ReadAll(savePath).size(), kIcoFileSize);
    EXPECT_EQ(Art().find('0'), std::string::npos);
    EXPECT_TRUE(editor->FileName().isEmpty());

    // Yes, but the save dialog is cancelled: nothing is lost, New does not happen.
    Click({2, 2});
    savePath.clear();
    Trigger("miNew");
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(Art(QRect(2, 2, 1, 1)), "0");
    EXPECT_TRUE(editor->Modified());
    // And the window stays open.
    EXPECT_FALSE(editor->close());
    EXPECT_TRUE(editor->isVisible());

    // Yes with a folder that cannot be written: the error is shown, the picture kept.
    savePath = folder.filePath(QStringLiteral("no/such/folder/x.ico"));
    Trigger("miNew");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Art(QRect(2, 2, 1, 1)), "0");

    // No: the change is dropped and the window closes.
    answerYes = false;
    EXPECT_TRUE(editor->close());
    EXPECT_FALSE(editor->Modified());
}

TEST_F(IconEditorTest, SaveWritesTheOpenedFileWithoutAsking) {
    const QString path = folder.filePath(QStringLiteral("named.ico"));
    // Works on a copy so that saving does not overwrite the golden file.
    QFile::copy(Fixture("new.ico"), path);
    ASSERT_TRUE(editor->OpenFile(path));
    Click({0, 31});
    ClickButton("sbSave");
    EXPECT_TRUE(dialogs.empty());
    const QByteArray saved = ReadAll(path);
    ASSERT_EQ(saved.size(), kIcoFileSize);
    EXPECT_EQ(PixelOfFile(saved, 0, 31).mask, 0);
    EXPECT_EQ(uint8_t(saved[126]) >> 4, 0) << "bottom row first: pixel (0, 31) is the first";
    // Just the top bit of the first mask byte is cleared, for column 0; the other seven pixels
    // stay transparent.
    EXPECT_EQ(uint8_t(saved[638]), 0x7F);
    EXPECT_FALSE(editor->Modified());
}

// Saves go through the shared writer. As root: a link that nobody planted in a sticky
// folder is not followed, so root's private icon behind it stays as it was; nobody's
// 0640 icon that root opens and saves stays nobody's, with its group and mode.
TEST_F(IconEditorTest, SavesRefusePlantedLinksAndKeepOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user's files need root (chown to nobody)";
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    const QByteArray original = ReadAll(Fixture("diagonal.ico"));
    ASSERT_EQ(original.size(), kIcoFileSize);
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };

    const QString shared = folder.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = folder.filePath(QStringLiteral("roots.ico"));
    write(victim, original);
    ASSERT_EQ(chmod(QFile::encodeName(victim).constData(), 0600), 0);
    const QString link = shared + QStringLiteral("/planted.ico");
    ASSERT_TRUE(QFile::link(victim, link));
    ASSERT_EQ(lchown(QFile::encodeName(link).constData(), kNobody, kNogroup), 0);
    Click({1, 1});
    EXPECT_FALSE(editor->SaveToFile(link));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be saved"), std::string::npos) << errors[0];
    EXPECT_EQ(ReadAll(victim), original);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("planted.ico")});

    const QString theirs = folder.filePath(QStringLiteral("nobodys.ico"));
    write(theirs, original);
    ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), kNobody, kNogroup), 0);
    ASSERT_EQ(chmod(QFile::encodeName(theirs).constData(), 0640), 0);
    ASSERT_TRUE(editor->OpenFile(theirs));
    Click({30, 30});
    ClickButton("sbSave");
    EXPECT_EQ(errors.size(), 1u);
    const QByteArray saved = ReadAll(theirs);
    ASSERT_EQ(saved.size(), kIcoFileSize);
    EXPECT_NE(saved, original);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(theirs).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IconEditorTest, ToolMenuAndShortcutsSelectTheTools) {
    Trigger("miRect");
    EXPECT_EQ(editor->Tool(), IconTool::Rectangle);
    EXPECT_FALSE(editor->FillShapes());
    EXPECT_TRUE(editor->findChild<QToolButton*>(QStringLiteral("sbRect"))->isChecked());
    Trigger("miFillEllipse");
    EXPECT_EQ(editor->Tool(), IconTool::Ellipse);
    EXPECT_TRUE(editor->FillShapes());
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        IconTool tool;
        bool filled;
    };
    // The pen comes last because the click after the loop has to draw one pixel for Ctrl+Z to
    // undo. Ellipse without Shift turns filling off between two tools that turn it on.
    const std::vector<Key> keys = {{Qt::Key_L, {}, IconTool::Line, true},
                                   {Qt::Key_E, {}, IconTool::Ellipse, false},
                                   {Qt::Key_R, Qt::ShiftModifier, IconTool::Rectangle, true},
                                   {Qt::Key_F, {}, IconTool::FloodFill, true},
                                   {Qt::Key_P, {}, IconTool::Pen, true}};
    editor->activateWindow();
    // Shortcuts act in the active window, so the editor has to be made active before keys are
    // sent.
    QApplication::setActiveWindow(editor.get());
    for (const Key& key : keys) {
        QTest::keyClick(editor.get(), key.key, key.modifiers);
        EXPECT_EQ(editor->Tool(), key.tool) << key.key;
        EXPECT_EQ(editor->FillShapes(), key.filled) << key.key;
    }
    Click({4, 4});
    QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Art(QRect(4, 4, 1, 1)), ".");
}

TEST_F(IconEditorTest, HelpOpensTheIconEditorTopic) {
    ClickButton("sbHelp");
    Trigger("miHelp");
    EXPECT_EQ(helpTopics, (std::vector<std::string>{"iconedit", "iconedit"}));
}

TEST_F(IconEditorTest, ThePlacementIsKeptUnderIconEditor) {
    editor->move(123, 77);
    const QPoint frame = editor->frameGeometry().topLeft();
    editor.reset();
    // By the time the editor is destroyed the position must be in the settings; 9999 would mean
    // that no value was stored.
    EXPECT_EQ(settings.ReadInt("IconEditor", "Left", 9999), frame.x());
    EXPECT_EQ(settings.ReadInt("IconEditor", "Top", 9999), frame.y());
    editor = MakeEditor();
    EXPECT_EQ(editor->frameGeometry().topLeft(), frame);
}

TEST_F(IconEditorTest, TheViewScalesInWholeDevicePixelsOnADenseDisplay) {
    PickColour(9, Qt::LeftButton);
    Click({0, 0});
    PickColour(12, Qt::LeftButton);
    Click({1, 0});
    for (const qreal ratio : {2.0, 1.5}) {
        // An icon pixel takes 4 * ratio device pixels: 8 at ratio 2, and 6 at 1.5, where the image
        // is 192 wide.
        const int device = int(128 * ratio);
        QImage rendered(device, device, QImage::Format_RGB32);
        // With the ratio set, painting happens in the view's own 128 x 128 coordinates and is
        // scaled up by Qt.
        rendered.setDevicePixelRatio(ratio);
        rendered.fill(Qt::black);
        View()->render(&rendered);
        // Every device pixel shows exactly the colour of the icon pixel it belongs to.
        for (int y = 0; y < device; ++y) {
            for (int x = 0; x < device; ++x) {
                const QRgb expected =
                    editor->Picture().pixel(int(x / (4 * ratio)), int(y / (4 * ratio)));
                // At ratio 1.5, x = 5 belongs to icon column 0 and x = 6 to column 1, so a blurred
                // edge between red and blue would fail.
                ASSERT_EQ(rendered.pixel(x, y), expected) << ratio << ": " << x << "," << y;
            }
        }
    }
}

}  // namespace

namespace {

TEST_F(IconEditorTest, TheEnvironmentOpensAWindowThatFreesItselfWhenClosed) {
    QWidget mainWindow;
    mainWindow.show();
    IconEditorHooks hooks;
    hooks.showHelp = [this](const QString& topic) { helpTopics.push_back(topic.toStdString()); };
    // QPointer becomes null when the window is destroyed, which is how the end of the test sees
    // it.
    QPointer<TICOEditor> opened = OpenIconEditor(&mainWindow, settings, hooks);
    ASSERT_FALSE(opened.isNull());
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(opened->isWindow());
    EXPECT_EQ(opened->parentWidget(), &mainWindow);
    EXPECT_EQ(opened->windowTitle().toStdString(), "Icon Editor - (Untitled)");
    opened->findChild<QAction*>(QStringLiteral("miHelp"))->trigger();
    EXPECT_EQ(helpTopics, std::vector<std::string>{"iconedit"});
    opened->findChild<QAction*>(QStringLiteral("miExit"))->trigger();
    // An object given to deleteLater is destroyed by a DeferredDelete event, and sendPostedEvents
    // delivers that kind here because it is asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(opened.isNull());
}

}  // namespace

namespace {

// The environment's Ctrl+N, Ctrl+O and Ctrl+S work in each of its windows. In the icon
// editor opened from Tools, with a script open, the editor's own File keys must still be
// the editor's: Ctrl+S saves the icon (and not the script), Ctrl+N starts a new picture.
TEST_F(IdeTest, TheIconEditorsFileKeysAreItsOwnInTheEnvironment) {
    Main().show();
    Load("INFO one\n");
    const QString scriptPath = Script().Caption();
    Script().Editor()->setText(QStringLiteral("INFO changed\n"));
    std::vector<std::string> editorQuestions;
    IconEditorHooks hooks;
    hooks.askYesNo = [&](QWidget*, const QString&, const QString& text) {
        editorQuestions.push_back(text.toStdString());
        return false;
    };
    QPointer<TICOEditor> editor = OpenIconEditor(main.get(), settings, hooks);
    ASSERT_FALSE(editor.isNull());
    QApplication::setActiveWindow(editor);
    const QString icon = folder.filePath(QStringLiteral("keys.ico"));
    editor->StartNewFile(icon);
    auto* view = editor->findChild<PixelView*>(QStringLiteral("Image4"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    ASSERT_TRUE(editor->Modified());

    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadFile(icon).size(), size_t(kIcoFileSize)) << "Ctrl+S saved the icon";
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(ReadFile(scriptPath), "INFO one\n") << "the script was not saved";

    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 6));
    QTest::keyClick(editor, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(editorQuestions.size(), 1u) << "Ctrl+N asked about the modified picture";
    EXPECT_TRUE(editor->FileName().isEmpty());
    EXPECT_EQ(Script().Caption(), scriptPath) << "the environment kept its script";
    EXPECT_TRUE(messages.empty());
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
