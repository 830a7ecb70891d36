// SPDX-License-Identifier: MIT
// Guards dialogs/load_picture.cpp and dialogs/pe_icons.cpp: pictures by extension (BMP,
// ICO with bitmap and PNG images, PNG, JPEG, GIF, SVG), the first icon of a PE
// executable, damaged executables, and BITMAP/TASKICON elements loading them.
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <random>

#include "dialog_fixture.h"
#include "dialogs/load_picture.h"
#include "dialogs/pe_icons.h"
#include "dialogs/task_icon.h"

namespace {

// Writes the low 16 bits, low byte first, and drops the rest. The string must already reach to at
// + 2, because nothing here makes it longer.
void Put16(std::string& out, size_t at, uint32_t v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
}
// Low half first, so 0x80000020 is stored as the bytes 20 00 00 80.
void Put32(std::string& out, size_t at, uint32_t v) {
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}
// The uint8_t casts stop bytes from 0x80 up from being sign-extended where char is signed. The top
// byte is widened to uint32_t before the shift, so it never lands in the sign bit of an int.
uint32_t Get32(const std::string& b, size_t at) {
    return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8) | (uint8_t(b[at + 2]) << 16) |
           (uint32_t(uint8_t(b[at + 3])) << 24);
}

QImage Filled(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A failed write is reported but does not stop the test, so the caller then goes on with whatever
// bytes were written.
std::string Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes.toStdString();
}

// The image data of a one-image .ico file.
std::string IconImageData(const std::string& ico) {
    // The file header takes 6 bytes and the first directory entry follows. That entry holds the
    // data size at offset 8 and the data's file offset at 12.
    return ico.substr(Get32(ico, 6 + 12), Get32(ico, 6 + 8));
}

struct IconImage {
    int width, height;
    std::string data;  // a DIB (as in .ico files) or PNG bytes
};

// Qt encodes a whole one-image icon file and the image data is cut out of it, ready to be placed
// in another icon file or in an executable.
IconImage BitmapIcon(int size, QColor colour) {
    return {size, size, IconImageData(Encode(Filled(size, size, colour), "ico"))};
}

// Builds the 6-byte header and one 16-byte entry per image, then appends the data in the same
// order. With three images the first data begins at 6 + 48 = 54.
std::string IcoFile(const std::vector<IconImage>& images) {
    std::string out(6 + 16 * images.size(), '\0');
    Put16(out, 2, 1);
    Put16(out, 4, uint32_t(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const size_t e = 6 + 16 * i;
        // Width and height have one byte each, so 256 is stored as 0, which is how the icon format
        // writes that size.
        out[e] = char(images[i].width & 0xFF);
        out[e + 1] = char(images[i].height & 0xFF);
        Put16(out, e + 4, 1);
        Put16(out, e + 6, 32);
        Put32(out, e + 8, uint32_t(images[i].data.size()));
        // The offset is the length so far, so it has to be stored before the data is appended.
        Put32(out, e + 12, uint32_t(out.size()));
        out += images[i].data;
    }
    return out;
}

// One resource. In this file type 3 goes with image data and type 14 with icon groups, whose
// entries refer to images by id.
struct Leaf {
    uint32_t type, id;
    std::string data;
};

// A resource section at rva: root, type directories, language directories, data entries
// and the data, in that order, every leaf in language 1033.
std::string ResourceSection(const std::vector<Leaf>& leaves, uint32_t rva) {
    // The map puts the types in ascending order, as the resource format wants them. Within a type
    // the leaves keep the caller's order, so callers list the ids in ascending order. The pointers
    // lead into leaves, which outlives the map.
    std::map<uint32_t, std::vector<const Leaf*>> types;
    for (const Leaf& leaf : leaves)
        types[leaf.type].push_back(&leaf);
    // All positions are worked out before anything is written. A directory takes 16 bytes plus 8
    // for each entry. For IconExecutable, with three images and two groups, the root ends at 32,
    // the type directories start at 32 and 72, the language directories at 104, the data entries
    // at 224 and the data at 304.
    size_t size = 16 + 8 * types.size();
    std::map<uint32_t, size_t> typeDir;
    for (auto& [type, list] : types) {
        typeDir[type] = size;
        size += 16 + 8 * list.size();
    }
    const size_t langDirs = size;
    // A language directory has exactly one entry: 16 + 8 = 24 bytes.
    size += leaves.size() * 24;
    const size_t dataEntries = size;
    size += leaves.size() * 16;
    std::string out(size, '\0');
    Put16(out, 14, uint32_t(types.size()));
    size_t t = 0, leafIndex = 0;
    for (auto& [type, list] : types) {
        Put32(out, 16 + 8 * t, type);
        // The high bit marks an offset that leads to another directory. Offsets in the tree count
        // from the start of the section.
        Put32(out, 20 + 8 * t, uint32_t(typeDir[type]) | 0x80000000u);
        const size_t dir = typeDir[type];
        Put16(out, dir + 14, uint32_t(list.size()));
        // The leaf index runs on across the types, so every leaf gets a language directory and a
        // data entry of its own.
        for (size_t n = 0; n < list.size(); ++n, ++leafIndex) {
            const size_t lang = langDirs + leafIndex * 24;
            Put32(out, dir + 16 + 8 * n, list[n]->id);
            Put32(out, dir + 20 + 8 * n, uint32_t(lang) | 0x80000000u);
            Put16(out, lang + 14, 1);
            Put32(out, lang + 16, 1033);
            const size_t entry = dataEntries + leafIndex * 16;
            // Without the high bit the offset leads to a data entry, which ends the tree.
            Put32(out, lang + 20, uint32_t(entry));
            while (out.size() % 4)
                out.push_back('\0');
            // Unlike the offsets in the tree, this is an address in the loaded image. With the
            // section at 0x1000, data at 304 is stored as 0x1130. The padding has to come first,
            // since it moves the end of the string.
            Put32(out, entry, rva + uint32_t(out.size()));
            Put32(out, entry + 4, uint32_t(list[n]->data.size()));
            out += list[n]->data;
        }
        ++t;
    }
    return out;
}

// A minimal PE32 file with one section, .rsrc, holding the resources.
std::string PeFile(const std::vector<Leaf>& leaves) {
    // The section is loaded at 0x1000 but lies at 0x200 in the file. The two differ on purpose of
    // the format, so a reader has to map addresses through the section header: 0x1130 is found at
    // 0x330.
    constexpr uint32_t kRva = 0x1000, kRaw = 0x200;
    const std::string resources = ResourceSection(leaves, kRva);
    std::string pe(kRaw, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    // The field at 0x3C holds the position of the PE signature, here right after the 64-byte DOS
    // header.
    Put32(pe, 0x3C, 0x40);
    // The length is given because the signature ends in two NUL bytes.
    std::memcpy(&pe[0x40], "PE\0\0", 4);
    const size_t coff = 0x44;
    Put16(pe, coff, 0x14C);
    Put16(pe, coff + 2, 1);
    // The size of the optional header: 96 bytes of fixed fields and 16 data directories of 8
    // bytes. The section table is found by adding it.
    Put16(pe, coff + 16, 224);
    const size_t optional = coff + 20;
    Put16(pe, optional, 0x10B);
    Put32(pe, optional + 92, 16);
    // The resource directory is the third of the data directories, so its entry starts 2 * 8 bytes
    // after the first one.
    Put32(pe, optional + 96 + 16, kRva);
    Put32(pe, optional + 96 + 20, uint32_t(resources.size()));
    // The section table starts at 0x58 + 224 = 0x138. Its single 40-byte header ends at 0x160,
    // well before the section data at 0x200.
    const size_t section = optional + 224;
    std::memcpy(&pe[section], ".rsrc", 5);
    Put32(pe, section + 8, uint32_t(resources.size()));
    Put32(pe, section + 12, kRva);
    Put32(pe, section + 16, uint32_t(resources.size()));
    Put32(pe, section + 20, kRaw);
    return pe + resources;
}

// Like the directory of an icon file, but with 14-byte entries: the last field is a 16-bit image
// id where an icon file has a 32-bit offset. The image data itself is not included.
std::string GroupIcon(const std::vector<std::pair<IconImage, uint32_t>>& images) {
    std::string out(6 + 14 * images.size(), '\0');
    Put16(out, 2, 1);
    Put16(out, 4, uint32_t(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const size_t e = 6 + 14 * i;
        out[e] = char(images[i].first.width);
        out[e + 1] = char(images[i].first.height);
        Put16(out, e + 4, 1);
        Put16(out, e + 6, 32);
        Put32(out, e + 8, uint32_t(images[i].first.data.size()));
        Put16(out, e + 12, images[i].second);
    }
    return out;
}

// An executable whose first icon group has a red 16 x 16 and a blue 32 x 32 image; a
// second group (a green one) comes later.
std::string IconExecutable() {
    // The three colours tell the images apart: blue shows that the larger image of the first group
    // was picked, green that the wrong group was read.
    const IconImage small = BitmapIcon(16, Qt::red), large = BitmapIcon(32, Qt::blue),
                    other = BitmapIcon(32, Qt::green);
    return PeFile({{3, 1, small.data},
                   {3, 2, large.data},
                   {3, 7, other.data},
                   {14, 5, GroupIcon({{small, 1}, {large, 2}})},
                   {14, 9, GroupIcon({{other, 7}})}});
}

class PictureFiles : public ::testing::Test {
  protected:
    // The file closes when the function returns, so the path it gives back names a complete file.
    std::string Write(const char* name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return path.toStdString();
    }
    QTemporaryDir dir;
};

// Works down to a single pixel, where both halves round to 0.
QRgb Centre(const QImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2);
}

TEST_F(PictureFiles, EveryFormatByItsExtension) {
    // The length is passed because the data contains NUL bytes; without it the string would end
    // inside the header.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        43);
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' "
        "height='10' "
        "fill='#00ff00'/></svg>";
    // Larger than 32 x 32, so three.ico shows that 32 x 32 is preferred over the largest image as
    // well as the smallest.
    const IconImage png48{48, 48, Encode(Filled(48, 48, Qt::yellow), "png")};
    struct Case {
        const char* name;
        std::string bytes;
        QSize size;
        QRgb centre;
    };
    const std::vector<Case> cases = {
        {"a.bmp", Encode(Filled(7, 5, Qt::red), "bmp"), {7, 5}, qRgb(255, 0, 0)},
        {"a.PNG", Encode(Filled(8, 6, Qt::blue), "png"), {8, 6}, qRgb(0, 0, 255)},
        {"a.jpg", Encode(Filled(16, 16, Qt::white), "jpeg"), {16, 16}, qRgb(255, 255, 255)},
        {"a.jpeg", Encode(Filled(4, 4, Qt::white), "jpeg"), {4, 4}, qRgb(255, 255, 255)},
        {"a.gif", gif, {1, 1}, qRgb(255, 0, 0)},
        {"a.svg", svg, {20, 10}, qRgb(0, 255, 0)},
        {"one.ico", Encode(Filled(16, 16, Qt::red), "ico"), {16, 16}, qRgb(255, 0, 0)},
        // Several images: the 32 x 32 one; PNG images inside icon files are read too.
        {"three.ico",
         IcoFile({BitmapIcon(16, Qt::red), BitmapIcon(32, Qt::blue), png48}),
         {32, 32},
         qRgb(0, 0, 255)},
        {"png.ico", IcoFile({png48}), {48, 48}, qRgb(255, 255, 0)},
        {"prog.EXE", IconExecutable(), {32, 32}, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        const std::optional<QImage> image = LoadPictureFile(Write(c.name, c.bytes));
        ASSERT_TRUE(image.has_value()) << c.name;
        EXPECT_EQ(image->size(), c.size) << c.name;
        // The mask drops the alpha byte, leaving only the colour to compare.
        EXPECT_EQ(Centre(*image) & 0xFFFFFF, c.centre & 0xFFFFFF) << c.name;
    }
    EXPECT_EQ(DecodeIconImages(IcoFile({BitmapIcon(16, Qt::red), BitmapIcon(32, Qt::blue), png48}))
                  .size(),
              3u);
    // SVG drawings are drawn at the size asked for.
    EXPECT_EQ(LoadPictureFile(Write("b.svg", svg), QSize(40, 30))->size(), QSize(40, 30));

    // Unknown extensions, wrong contents, empty and missing files give nothing.
    for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::string>>{
             {"a.txt", Encode(Filled(2, 2, Qt::red), "png")},
             {"b.bmp", Encode(Filled(2, 2, Qt::red), "png")},
             {"c.png", "not a picture"},
             {"d.ico", ""},
             {"e.wmf", "metafile"},
             {"f.exe", "MZ but nothing more"}}) {
        // Extension and contents must agree: PNG bytes are refused both under .txt and under .bmp,
        // although the picture itself is intact.
        EXPECT_FALSE(LoadPictureFile(Write(name, bytes)).has_value()) << name;
    }
    EXPECT_FALSE(LoadPictureFile(dir.filePath("missing.png").toStdString()).has_value());
}

TEST_F(PictureFiles, TheFirstIconGroupOfAnExecutable) {
    // The result is laid out as a complete icon file, so DecodeIconImages can read it like one
    // from disk.
    const std::optional<std::string> ico = FirstIconOfExecutable(IconExecutable());
    ASSERT_TRUE(ico.has_value());
    const std::vector<QImage> images = DecodeIconImages(*ico);
    // Only the two images of group 5 may appear. The green image belongs to group 9.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].size(), QSize(16, 16));
    EXPECT_EQ(Centre(images[0]) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Centre(images[1]) & 0xFFFFFF, 0x0000FFu);
    // As a tray icon: every image of the group.
    const std::optional<QIcon> icon = LoadIconFile(Write("tool.exe", IconExecutable()));
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->availableSizes().size(), 2);
    // No icon group, or an icon group naming an image that is not there.
    const IconImage small = BitmapIcon(16, Qt::red);
    // The image alone is not enough, because an icon is looked up through its group.
    EXPECT_FALSE(FirstIconOfExecutable(PeFile({{3, 1, small.data}})).has_value());
    EXPECT_FALSE(
        FirstIconOfExecutable(PeFile({{3, 1, small.data}, {14, 1, GroupIcon({{small, 4}})}}))
            .has_value());
}

// No particular result is expected from the cut and altered copies: an icon or nothing are both
// fine, as long as the readers return. Whatever icon does come out is decoded too, so damage that
// slips through the first reader reaches the second.
TEST_F(PictureFiles, DamagedExecutablesAreRefusedSafely) {
    const std::string good = IconExecutable();
    // Tries every shorter length from 0 up, so the file ends once inside each field.
    for (size_t length = 0; length < good.size(); ++length) {
        const std::optional<std::string> ico =
            FirstIconOfExecutable(std::string_view(good).substr(0, length));
        if (ico) DecodeIconImages(*ico);
    }
    // The fixed seed gives the same sequence in every run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        // One to four bytes are changed. A byte may draw its old value again.
        const int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f) {
            // Most of the interesting bytes are in the headers and the directories.
            const size_t at =
                random() % (round % 2 == 0 ? std::min<size_t>(bad.size(), 0x300) : bad.size());
            bad[at] = char(random());
        }
        const std::optional<std::string> ico = FirstIconOfExecutable(bad);
        if (ico) DecodeIconImages(*ico);
    }
    // A group that names one large image over and over would expand without bound.
    const IconImage large = BitmapIcon(64, Qt::blue);
    // A 64 x 64 image has at least 16384 bytes of pixels, so 200 entries naming it would grow to
    // more than 3 MB from a single stored copy.
    std::vector<std::pair<IconImage, uint32_t>> repeated(200, {large, 1});
    EXPECT_FALSE(FirstIconOfExecutable(PeFile({{3, 1, large.data}, {14, 1, GroupIcon(repeated)}}))
                     .has_value());
    // Icon files whose entries point outside them.
    std::string ico = IcoFile({BitmapIcon(16, Qt::red)});
    // The offset field of the first entry. Adding the data size to this value passes 32 bits and
    // wraps to a small number, so a check made on a 32-bit sum would accept it.
    Put32(ico, 6 + 12, 0xFFFFFFF0u);
    EXPECT_TRUE(DecodeIconImages(ico).empty());
    // 60000 entries would need 960006 bytes for the directory alone, far more than the file has.
    Put16(ico, 4, 60000);
    EXPECT_TRUE(DecodeIconImages(ico).empty());
}

class PictureElements : public DialogTest {
  protected:
    // The caption carries the script's path, and the relative picture names in the dialogs below
    // are looked up in its folder. No script file is written there.
    void SetUp() override { host.caption = FromUtf8(dir.filePath("script.gvc").toStdString()); }
    // Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, not the
    // test that called it.
    void Write(const char* name, const std::string& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    QTemporaryDir dir;
};

// P1 has no size and takes that of its picture. P2 has a fixed size with STRETCH and no picture at
// first. Its later pictures come through DIALOG SET, where a failure shows in @OK() and not in the
// result of the run.
TEST_F(PictureElements, BitmapsLoadRelativeToTheScriptAndSetReportsThroughOk) {
    Write("pic.png", Encode(Filled(30, 20, Qt::blue), "png"));
    Write("tool.exe", IconExecutable());
    ASSERT_EQ(
        Create("DIALOG "
               "CREATE,P,10,10,300,200,BITMAP(P1;5;5;;;pic.png),BITMAP(P2;5;100;50;50;;STRETCH),"
               "TASKICON(T1;tool.exe;tip)"),
        30);
    auto* p1 = Control<TImage>("P1");
    EXPECT_FALSE(p1->isHidden());
    EXPECT_EQ(p1->size(), QSize(30, 20));  // auto-sized
    EXPECT_FALSE(Control<TTaskIcon>("T1")->Icon().isNull());

    // The executable gives its 32 x 32 icon, which is scaled to the 50 x 50 of the element.
    ASSERT_EQ(Then("DIALOG SET,P2,tool.exe"), 30);
    EXPECT_EQ(Eval("@OK()"), "1");
    auto* p2 = Control<TImage>("P2");
    EXPECT_FALSE(p2->isHidden());
    EXPECT_EQ(p2->size(), QSize(50, 50));
    EXPECT_TRUE(p2->hasScaledContents());
    ASSERT_EQ(Then("DIALOG SET,P2,missing.png"), 30);
    // The brackets make an empty answer visible as "[]".
    EXPECT_EQ(Eval("[@OK()]"), "[]");
    EXPECT_TRUE(p2->isHidden());
    // The element is only hidden after a failed load, so the next good picture shows it again.
    ASSERT_EQ(Then("DIALOG SET,P2,pic.png"), 30);
    EXPECT_FALSE(p2->isHidden());
    ASSERT_EQ(Then("DIALOG CLEAR,P2"), 30);
    EXPECT_TRUE(p2->isHidden());
}

TEST_F(PictureElements, ATrayIconTakesIconFilesAndOtherPictures) {
    Write("tray.ico", IcoFile({BitmapIcon(16, Qt::red), BitmapIcon(32, Qt::blue)}));
    Write("tray.png", Encode(Filled(22, 22, Qt::red), "png"));
    Write("broken.ico", "nothing");
    EXPECT_EQ(Create("DIALOG CREATE,P,10,10,300,200,TASKICON(T1;tray.ico),TASKICON(T2;tray.png)"),
              30);
    // Both images of the icon file have to reach the tray icon, not just the 32 x 32 one that a
    // bitmap element would show.
    EXPECT_EQ(Control<TTaskIcon>("T1")->Icon().availableSizes().size(), 2);
    // A broken icon named in DIALOG CREATE ends the run with a different result, 20, while a
    // missing picture in DIALOG SET above still gave 30.
    EXPECT_EQ(Run({"DIALOG CREATE,P,10,10,300,200,TASKICON(T1;broken.ico)"}), 20);
}

}  // namespace
