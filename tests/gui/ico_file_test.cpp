// SPDX-License-Identifier: MIT
// Guards iconeditor/icon_palette.cpp, icon_bits.cpp and ico_file.cpp: the colour index
// rule, the 766-byte layout against the golden files of tests/fixtures/icons (written by
// a second implementation of the layout), damaged files, and icon files checked by
// programs nobody here wrote: icoutils' icotool and ImageMagick's convert.
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "icon_editor_fixture.h"
#include "iconeditor/ico_file.h"
#include "iconeditor/icon_bits.h"
#include "iconeditor/icon_palette.h"

namespace {

// An unopenable file gives an empty array instead of a failure, so a missing golden file shows up
// later, as a comparison that does not match or as an image that cannot be read.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Fixture(const char* name) {
    return QStringLiteral(GROVANE_SOURCE_DIR "/tests/fixtures/icons/") + QLatin1String(name);
}

// Runs a program and gives its standard output; fails the test when it does not succeed.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is false both when the program could not start and when it is still running
    // after 30 seconds; a crash is caught by exitStatus. ADD_FAILURE does not end the test, so
    // callers go on with an empty string.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool Installed(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The diagonal picture of the golden file: palette index (x + y) % 16 left of column 24,
// a colour outside the palette (the transparent one) from there on.
constexpr QRgb kOffPalette = 0xFF010203;
// RGB32 keeps no alpha, so transparency is expressed by a colour: ScanPicture has to be given
// kOffPalette to mask columns 24 to 31. Pixel (5, 7) has index 12, and (10, 9) wraps round to 3.
QImage DiagonalPicture() {
    QImage picture(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            picture.setPixel(x, y, x < 24 ? kIconPalette[size_t((x + y) % 16)] : kOffPalette);
    return picture;
}

TEST(IconPalette, ColourIndexRule) {
    struct Case {
        QRgb colour;
        int index;
    };
    // The table sits close to the thresholds: with a zero channel, 0x80 still gives the dark
    // colour and 0x81 the bright one (0x800000 is 1, 0x810000 is 9), and a channel of 1 already
    // counts, so 0x010000 is 1.
    const std::vector<Case> cases = {
        {0x808080, 8},
        {0xC0C0C0, 7},
        {0xFFFFFF, 15},
        {0xFF0000, 9},
        {0x800000, 1},
        {0x000000, 0},
        {0x810000, 9},
        {0x7F0000, 1},
        {0x010000, 1},
        {0x008000, 2},
        {0x00FF00, 10},
        {0x0000FF, 12},
        {0x808000, 3},
        {0xFFFF00, 11},
        {0x008080, 6},
        {0x00FFFF, 14},
        {0x800080, 5},
        {0xFF00FF, 13},
        {0x000080, 4},
        // All three non-zero: grey below 192 anywhere, silver otherwise, white above 240.
        {0xC0C0BF, 8},
        {0x010101, 8},
        {0xF0F0F0, 7},
        {0xF1C0C0, 15},
        {0xFF0101, 15},
        {0xC8D0E0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RGBColor(c.colour), c.index) << std::hex << c.colour;
    // The palette must map onto itself, or a picture drawn in palette colours would change when
    // saved. Its entries carry an opaque alpha byte, which the table above leaves out, so alpha
    // must not affect the index.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(RGBColor(kIconPalette[size_t(i)]), i) << i;
}

TEST(IcoFile, WrittenLayoutEqualsTheGoldenFiles) {
    const QByteArray diagonal =
        WriteIcoFile(ScanPicture(DiagonalPicture(), QColor(kOffPalette), RowOrder::BottomUp));
    EXPECT_EQ(diagonal.size(), kIcoFileSize);
    EXPECT_EQ(diagonal, ReadAll(Fixture("diagonal.ico")));
    QImage blank(32, 32, QImage::Format_RGB32);
    blank.fill(0xFF808000);
    EXPECT_EQ(WriteIcoFile(ScanPicture(blank, QColor(0xFF808000), RowOrder::BottomUp)),
              ReadAll(Fixture("new.ico")));
}

TEST(IcoFile, ReadingTheGoldenFileGivesItsPixelsAsShown) {
    QString error;
    const std::optional<IcoImage> image = ReadIcoImage(ReadAll(Fixture("diagonal.ico")), &error);
    ASSERT_TRUE(image) << error.toStdString();
    EXPECT_EQ(image->width, 32);
    EXPECT_FALSE(image->alpha);
    // The background is a colour that occurs nowhere in the picture, so columns 24 to 31 can match
    // just by being transparent.
    const QImage shown = ShownOn(*image, QColor(0xFF123456));
    const QImage expected = DiagonalPicture();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(shown.pixel(x, y), x < 24 ? expected.pixel(x, y) : 0xFF123456u)
                << x << "," << y;
    // Preview buffers round-trip through an image.
    const IconBits bits = ScanPicture(DiagonalPicture(), QColor(kOffPalette), RowOrder::TopDown);
    // The row order has to be the one used for scanning, or the picture comes back upside down.
    // Pixel (5, 7) gives (5 + 7) % 16 = 12, and column 24 is the first transparent one.
    const QImage icon = ImageFromBits(bits, RowOrder::TopDown);
    EXPECT_EQ(icon.pixel(5, 7), kIconPalette[12]);
    EXPECT_EQ(qAlpha(icon.pixel(24, 0)), 0);
}

TEST(IcoFile, DamagedFilesGiveAnErrorAndNoImage) {
    const QByteArray good = ReadAll(Fixture("diagonal.ico"));
    // Works on a copy of good; at is a by-value parameter, so moving it along affects this call
    // alone. Numbers are little-endian: {0, 0x10, 0, 0} is 4096 and {0xC0, 0xFF, 0xFF, 0xFF} is
    // -64.
    auto patched = [&](int at, std::initializer_list<uint8_t> bytes) {
        QByteArray out = good;
        for (uint8_t b : bytes)
            out[at++] = char(b);
        return out;
    };
    // The directory header takes 6 bytes and its one entry 16, so 12 bytes end inside the entry
    // and the image header starts at 22. 700 bytes end inside the mask, which starts at 638. The
    // height at 30 counts colour rows and mask rows together, 64 for 32 rows, which is why an odd
    // one is refused.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"cut in the directory", good.left(12)},
        {"cut in the image", good.left(700)},
        {"type 2 (a cursor file)", patched(2, {2, 0})},
        {"no images", patched(4, {0, 0})},
        {"offset beyond the end", patched(18, {0xFF, 0xFF, 0, 0})},
        {"size beyond the end", patched(14, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"huge width", patched(26, {0, 0x10, 0, 0})},
        {"negative height", patched(30, {0xC0, 0xFF, 0xFF, 0xFF})},
        {"odd height", patched(30, {63, 0, 0, 0})},
        {"3 bits per pixel", patched(36, {3, 0})},
        {"run-length compressed", patched(38, {2, 0, 0, 0})},
        {"header size beyond the image", patched(22, {0, 0x10, 0, 0})},
    };
    for (const auto& [what, data] : cases) {
        // Declared inside the loop so that a message from an earlier case cannot count for this
        // one.
        QString error;
        EXPECT_FALSE(ReadIcoImage(data, &error)) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
    }
    // A palette that says it has fewer colours than the bits can name still reads.
    QString error;
    EXPECT_TRUE(ReadIcoImage(patched(54, {2, 0, 0, 0}), &error)) << error.toStdString();
}

// An icon file whose count entries all point at the same image (placed after the
// directory), as a hostile file does.
QByteArray IconFileOf(int count, const QByteArray& image, int side) {
    QByteArray out(6 + 16 * count, '\0');
    out[2] = 1;
    out[4] = char(count & 0xFF);
    out[5] = char(count >> 8);
    const uint32_t offset = uint32_t(out.size());
    for (int i = 0; i < count; ++i) {
        char* entry = out.data() + 6 + 16 * i;
        entry[0] = entry[1] = char(side >= 256 ? 0 : side);
        for (int b = 0; b < 4; ++b) {
            entry[8 + b] = char((uint32_t(image.size()) >> (8 * b)) & 0xFF);
            entry[12 + b] = char((offset >> (8 * b)) & 0xFF);
        }
    }
    return out + image;
}

QByteArray PngOf(int side) {
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(0xFF0000FF);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// Thousands of entries, or images far beyond what an icon holds, are refused from the
// directory and the headers without decoding the pictures; a file that holds a real icon
// image beside a huge one gives the real one.
TEST(IcoFile, HostileDirectoriesAndHugeImagesAreRefusedWithoutDecodingThem) {
    const QByteArray huge = PngOf(2000);
    const QByteArray golden = ReadAll(Fixture("diagonal.ico"));
    const QByteArray dib = golden.mid(22, 744);
    struct Case {
        const char* what;
        QByteArray file;
        const char* message;  // part of the error; empty when the file reads
    };
    const std::vector<Case> cases = {
        {"2,000 entries at one 2000 x 2000 PNG", IconFileOf(2000, huge, 0), "at most 256"},
        {"4,000 entries", IconFileOf(4000, huge, 0), "at most 256"},
        {"200 entries at one 2000 x 2000 PNG", IconFileOf(200, huge, 0), "larger than an icon"},
        {"a 257 x 257 PNG", IconFileOf(1, PngOf(257), 0), "larger than an icon"},
        {"a 256 x 256 PNG", IconFileOf(1, PngOf(256), 0), ""},
        {"256 entries at the 32 x 32 bitmap", IconFileOf(256, dib, 32), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const std::optional<IcoImage> image = ReadIcoImage(c.file, &error);
        if (*c.message == '\0') {
            ASSERT_TRUE(image) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(image);
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }

    // One huge PNG and the golden 32 x 32 bitmap: the bitmap is the image taken.
    QByteArray mixed(6 + 32, '\0');
    mixed[2] = 1;
    mixed[4] = 2;
    auto entry = [&mixed](int index, uint32_t size, uint32_t offset) {
        for (int b = 0; b < 4; ++b) {
            mixed[6 + 16 * index + 8 + b] = char((size >> (8 * b)) & 0xFF);
            mixed[6 + 16 * index + 12 + b] = char((offset >> (8 * b)) & 0xFF);
        }
    };
    entry(0, uint32_t(huge.size()), uint32_t(mixed.size()));
    entry(1, uint32_t(dib.size()), uint32_t(mixed.size() + huge.size()));
    mixed += huge + dib;
    QString error;
    const std::optional<IcoImage> image = ReadIcoImage(mixed, &error);
    ASSERT_TRUE(image) << error.toStdString();
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(ShownOn(*image, QColor(0xFF123456)).pixel(5, 7), kIconPalette[12]);
}

// In the editor a hostile file gets the usual message and changes nothing.
TEST_F(IconEditorTest, AHostileIconFileIsRefusedAndThePictureStays) {
    Click({2, 2});
    const std::string before = Art();
    QFile hostile(folder.filePath(QStringLiteral("hostile.ico")));
    ASSERT_TRUE(hostile.open(QIODevice::WriteOnly));
    hostile.write(IconFileOf(2000, PngOf(2000), 0));
    hostile.close();
    EXPECT_FALSE(editor->OpenFile(hostile.fileName()));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be read"), std::string::npos) << errors[0];
    EXPECT_EQ(Art(), before);
    EXPECT_TRUE(editor->FileName().isEmpty());
    EXPECT_TRUE(editor->Modified());
}

// A saved icon, checked by programs nobody here wrote.
class IconFileByOtherPrograms : public IconEditorTest {
  protected:
    // The check comes before the base SetUp, so no editor is made when a tool is absent.
    // GTEST_SKIP returns from here, the test body is left out, and TearDown still runs, with a
    // null editor that reset accepts.
    void SetUp() override {
        if (!Installed("icotool") || !Installed("convert"))
            GTEST_SKIP() << "icoutils or ImageMagick is not installed (scripts/install-deps.sh)";
        IconEditorTest::SetUp();
    }
};

TEST_F(IconFileByOtherPrograms, ASavedIconIsOneImageOf32By32In4BitsWithItsPixels) {
    // A red filled ellipse, a blue line, white pixels and the transparent rest.
    PickColour(9, Qt::LeftButton);
    ClickButton("sbFillEllipse");
    Drag({2, 2}, {20, 14});
    PickColour(12, Qt::LeftButton);
    ClickButton("sbLine");
    Drag({0, 31}, {31, 16});
    PickColour(15, Qt::LeftButton);
    ClickButton("sbPen");
    Click({31, 0});
    Click({0, 0});
    savePath = folder.filePath(QStringLiteral("drawn.ico"));
    ClickButton("sbSave");
    ASSERT_EQ(QFile(savePath).size(), kIcoFileSize);

    EXPECT_EQ(
        RunTool(QStringLiteral("icotool"), {QStringLiteral("-l"), savePath}).trimmed(),
        QStringLiteral("--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16"));
    const QString png = folder.filePath(QStringLiteral("drawn.png"));
    // The PNG32: prefix makes convert write an alpha channel, which the comparison below needs for
    // the masked pixels.
    RunTool(QStringLiteral("convert"), {savePath, QStringLiteral("PNG32:") + png});
    QImage converted(png);
    ASSERT_FALSE(converted.isNull());
    ASSERT_EQ(converted.size(), QSize(32, 32));
    converted = converted.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb drawn = editor->Picture().pixel(x, y);
            const QRgb seen = converted.pixel(x, y);
            // Olive is a new editor's transparent colour. For such pixels just the alpha counts,
            // since a program may put any colour behind it.
            if (drawn == kOlive)
                ASSERT_EQ(qAlpha(seen), 0) << x << "," << y;
            else
                ASSERT_EQ(seen, drawn) << x << "," << y;
        }
    }
    // icotool takes it apart into the same picture too.
    RunTool(QStringLiteral("icotool"), {QStringLiteral("-x"), QStringLiteral("-o"),
                                        folder.filePath(QStringLiteral("x.png")), savePath});
    // A picture that failed to load stays null with size 0 x 0, so the size check below also
    // catches that.
    const QImage extracted =
        QImage(folder.filePath(QStringLiteral("x.png"))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(extracted.size(), QSize(32, 32));
    // (10, 8) lies inside the red ellipse, whose corners are (2, 2) and (20, 14); (31, 31) was not
    // touched by a shape.
    EXPECT_EQ(extracted.pixel(10, 8), kIconPalette[9]);
    EXPECT_EQ(extracted.pixel(31, 0), kIconPalette[15]);
    EXPECT_EQ(qAlpha(extracted.pixel(31, 31)), 0);
}

TEST_F(IconFileByOtherPrograms, AnIconMadeByIcotoolOpensWithTheSamePixels) {
    // A 16-colour PNG with a transparent corner.
    QImage source(32, 32, QImage::Format_ARGB32);
    // Where x + y is below 8 the pixel is fully transparent. Elsewhere the pattern runs through
    // the palette: (10, 4) gives 10 / 2 + 4 / 4 = index 6.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            source.setPixel(x, y, x + y < 8 ? 0u : kIconPalette[size_t((x / 2 + y / 4) % 16)]);
    const QString png = folder.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(source.save(png));
    const QString ico = folder.filePath(QStringLiteral("made.ico"));
    RunTool(QStringLiteral("icotool"), {QStringLiteral("-c"), QStringLiteral("-o"), ico, png});
    // icotool writes a 4-bit image with a palette of its own choosing.
    EXPECT_TRUE(RunTool(QStringLiteral("icotool"), {QStringLiteral("-l"), ico})
                    .contains(QStringLiteral("--bit-depth=4")));
    openPath = ico;
    ClickButton("sbOpen");
    ASSERT_TRUE(errors.empty()) << errors.front();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(editor->Picture().pixel(x, y), x + y < 8 ? kOlive : source.pixel(x, y))
                << x << "," << y;
}

TEST_F(IconFileByOtherPrograms, ABitmapWrittenByImageMagickImportsAtThePositionedOffset) {
    // 64 x 48: columns of palette colours, one per 4 pixels, shifting by row.
    QImage source(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixel(x, y, kIconPalette[size_t((x / 4 + y / 3) % 16)]);
    const QString png = folder.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(source.save(png));
    const QString bmp = folder.filePath(QStringLiteral("magick.bmp"));
    RunTool(QStringLiteral("convert"), {png, QStringLiteral("BMP3:") + bmp});
    openPath = bmp;
    ClickButton("sbOpen");
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(editor->Positioning(), 48);
    auto* horizontal = editor->findChild<QScrollBar*>(QStringLiteral("ScrollBarH"));
    auto* vertical = editor->findChild<QScrollBar*>(QStringLiteral("ScrollBarV"));
    // A bar's value is the offset plus the bitmap's size, so 64 means dx = 0 and 44 means dx =
    // -20. Icon pixel (0, 0) then shows bitmap pixel (20, 9), and (31, 31) shows (51, 40), still
    // inside 64 x 48.
    horizontal->setValue(64 - 20);  // dx = -20
    vertical->setValue(48 - 9);     // dy = -9
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(editor->Picture().pixel(x, y), source.pixel(x + 20, y + 9)) << x << "," << y;
}

}  // namespace
