// SPDX-License-Identifier: MIT
// The PE and NE version-resource reader: handmade files, the file types, and damaged files.
#include "platform/executable_version.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ExecutableType;
using platform::ExecutableVersion;
using platform::ParseExecutableVersion;

// ---- Building files byte by byte -----------------------------------------------------------

void PutU16(std::string& data, size_t at, uint32_t value) {
    // Growing on demand lets callers set fields in any order, even past the current end; a gap in
    // between is filled with zeros.
    if (data.size() < at + 2) data.resize(at + 2, '\0');
    data[at] = char(value & 0xFF);
    data[at + 1] = char((value >> 8) & 0xFF);
}

// Writes the low half first, so the four bytes are little-endian: 0xFEEF04BD is stored as BD 04 EF
// FE.
void PutU32(std::string& data, size_t at, uint32_t value) {
    PutU16(data, at, value & 0xFFFF);
    PutU16(data, at + 2, value >> 16);
}

// Alignment is counted from the start of this string. It holds in the finished file only if the
// string itself is later placed at a multiple of four, which is why the block builders pad before
// they append a child.
void Pad4(std::string& data) {
    while (data.size() % 4 != 0)
        data.push_back('\0');
}

// Writes each code unit low byte first and adds no terminator; callers append the two zero bytes
// themselves. A character beyond U+FFFF is already two units in the input and passes through as a
// surrogate pair.
std::string Utf16(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) {
        out.push_back(char(unit & 0xFF));
        out.push_back(char(unit >> 8));
    }
    return out;
}

// One block of a version resource: length, value length, (type,) key, value, children,
// each part on a four-byte boundary. The length leaves out the padding after the last
// child, as resource compilers write it.
std::string WideBlock(std::u16string_view key, const std::string& value, uint16_t valueLength,
                      bool text, const std::vector<std::string>& children = {}) {
    // Six bytes are held back for the three 16-bit header fields, which are filled in last because
    // the total length is not known before the children are in. For the key VS_VERSION_INFO the
    // header, 30 key bytes and 2 zero bytes make 38, so the value starts at 40.
    std::string block(6, '\0');
    block += Utf16(key);
    block += std::string(2, '\0');
    Pad4(block);
    block += value;
    for (const std::string& child : children) {
        // Padding goes in front of a child and not behind it, so the last child ends the block and
        // the length written below stops there.
        Pad4(block);
        block += child;
    }
    PutU16(block, 0, uint32_t(block.size()));
    // The caller passes this number because its unit differs: characters for text values, bytes
    // for binary ones. It can't be taken from value.size() here.
    PutU16(block, 2, valueLength);
    PutU16(block, 4, text ? 1 : 0);
    return block;
}

std::string WideString(std::u16string_view name, std::u16string_view value) {
    // The terminator is part of the value and is counted in its length. "1.0" takes 8 bytes and is
    // recorded as 4 characters.
    std::string bytes = Utf16(value) + std::string(2, '\0');
    return WideBlock(name, bytes, uint16_t(value.size() + 1), true);
}

// The 16-bit layout: the header is four bytes with no type field, the key has one-byte characters
// and a single zero byte, and the value length is always in bytes. VS_VERSION_INFO takes 4 + 15 +
// 1 = 20 bytes, so its value follows without padding.
std::string NarrowBlock(std::string_view key, const std::string& value,
                        const std::vector<std::string>& children = {}) {
    std::string block(4, '\0');
    block += key;
    block.push_back('\0');
    Pad4(block);
    block += value;
    for (const std::string& child : children) {
        Pad4(block);
        block += child;
    }
    PutU16(block, 0, uint32_t(block.size()));
    PutU16(block, 2, uint32_t(value.size()));
    return block;
}

std::string NarrowString(std::string_view name, std::string_view value) {
    // The added zero byte counts towards the value length, so "3.10" is recorded as 5.
    return NarrowBlock(name, std::string(value) + '\0');
}

// Language first, code page second. Read as one little-endian 32-bit number the code page lands in
// the high half: 0x0409 and 0x04B0 give 0x04B00409, the form the tests expect in translation.
std::string TranslationValue(uint16_t language, uint16_t codePage) {
    std::string value;
    PutU16(value, 0, language);
    PutU16(value, 2, codePage);
    return value;
}

std::string FixedFileInfo() {
    // Only the signature and the structure version are set; the other fields of the 52 bytes stay
    // zero.
    std::string info(52, '\0');
    PutU32(info, 0, 0xFEEF04BD);
    PutU32(info, 4, 0x00010000);
    return info;
}

// The defaults agree with each other: the table name is the language and then the code page in
// hexadecimal. Tests change one side only, to see what the reader does when no table belongs to
// the translation.
struct WideVersion {
    std::u16string table = u"040904B0";
    bool withTranslation = true;
    uint16_t language = 0x0409;
    uint16_t codePage = 0x04B0;
};

std::string WideVersionResource(const WideVersion& v) {
    std::vector<std::string> strings = {
        WideString(u"CompanyName", u"Tarn M\u00fcller \u00a9 Works"),
        WideString(u"FileDescription", u"Sample \U0001F600 tool"),
        WideString(u"FileVersion", u"1.0.0.1"),
        WideString(u"LegalCopyright", u""),
        WideString(u"OriginalFilename", u"app.exe"),
        WideString(u"ProductName", u"Sample"),
        WideString(u"ProductVersion", u"1.0"),
    };
    // The strings come before the translation, so a reader can't choose a table in one forward
    // pass; it has to find VarFileInfo behind them first.
    std::vector<std::string> children = {
        WideBlock(u"StringFileInfo", "", 0, true, {WideBlock(v.table, "", 0, true, strings)})};
    if (v.withTranslation)
        children.push_back(WideBlock(
            u"VarFileInfo", "", 0, true,
            {WideBlock(u"Translation", TranslationValue(v.language, v.codePage), 4, false)}));
    return WideBlock(u"VS_VERSION_INFO", FixedFileInfo(), 52, false, children);
}

// A PE file with one section, .rsrc, holding an icon type (named entries first, as the
// directory is sorted) and the version type, the version resource last.
std::string HandmadePe(bool plus, const std::string& version) {
    constexpr size_t kHeader = 0x80;
    // Both sizes are the fixed fields plus 16 directory entries of 8 bytes: 112 + 128 = 240 for
    // PE32+, 96 + 128 = 224 for PE32.
    const size_t optionalSize = plus ? 240 : 224;
    const size_t directories = plus ? 112 : 96;
    // The headers must fit in these 0x200 bytes, because the section's data is appended right
    // behind them. The larger layout ends at 128 + 4 + 20 + 240 + 40 = 432, which leaves room.
    std::string file(0x200, '\0');
    file[0] = 'M', file[1] = 'Z';
    PutU32(file, 60, kHeader);
    // The explicit length keeps the two zero bytes; a plain literal would end at the first of
    // them.
    file.replace(kHeader, 4, std::string("PE\0\0", 4));
    const size_t coff = kHeader + 4;
    PutU16(file, coff, plus ? 0x8664 : 0x14C);
    PutU16(file, coff + 2, 1);
    PutU16(file, coff + 16, uint32_t(optionalSize));
    const size_t optional = coff + 20;
    PutU16(file, optional, plus ? 0x20B : 0x10B);
    PutU32(file, optional + directories - 4, 16);  // NumberOfRvaAndSizes

    // The resource tree: root (one named entry, two numbered), names, languages, data.
    std::string rsrc;
    // A resource directory is a 16-byte header followed by entries of 8 bytes. The named and
    // numbered counts sit at its end, so the first entry is at at + 16.
    auto directory = [&](size_t at, uint16_t named, uint16_t numbered) {
        PutU16(rsrc, at + 12, named);
        PutU16(rsrc, at + 14, numbered);
    };
    // The top bit carries meaning in both fields: in name it marks an offset to a string instead
    // of a number, in target it marks another directory instead of a data entry. Offsets count
    // from the start of the section.
    auto entry = [&](size_t at, uint32_t name, uint32_t target) {
        PutU32(rsrc, at, name);
        PutU32(rsrc, at + 4, target);
    };
    directory(0, 1, 2);
    entry(16, 0x80000000u | 200, 0x80000000u | 64);  // a named type: points at an empty directory
    entry(24, 3, 0x80000000u | 64);                  // icons: empty as well
    entry(32, 16, 0x80000000u | 80);                 // versions
    directory(64, 0, 0);
    // The version path goes down three levels: type 16 leads to the directory at 80, name 1 to the
    // one at 104, and language 0x409 to the data entry at 128. The last target lacks the top bit
    // because it is a leaf.
    directory(80, 0, 1);
    entry(96, 1, 0x80000000u | 104);
    directory(104, 0, 1);
    entry(120, 0x409, 128);
    const uint32_t rva = 0x1000;
    // The data entry stores an address in the loaded image, not an offset in the section, so the
    // section's own address is added. A reader maps it back: 0x1000 + 144 lies at file offset
    // 0x200 + 144 = 656.
    PutU32(rsrc, 128, rva + 144);
    PutU32(rsrc, 132, uint32_t(version.size()));
    // Fills the rest of the 16-byte data entry with zeros, so that the version starts at exactly
    // 144, as the address above says.
    rsrc.resize(144, '\0');
    rsrc += version;
    Pad4(rsrc);

    // The resource table is the third directory entry, at index 2, hence 2 * 8 = 16 bytes into the
    // table; its size follows four bytes later.
    PutU32(file, optional + directories + 16, rva);
    PutU32(file, optional + directories + 20, uint32_t(rsrc.size()));
    const size_t section = optional + optionalSize;
    file.replace(section, 5, ".rsrc");
    // Size in memory, address, size in the file, offset in the file. The address and the last
    // field together are what turn image addresses into file positions.
    PutU32(file, section + 8, uint32_t(rsrc.size()));
    PutU32(file, section + 12, rva);
    PutU32(file, section + 16, uint32_t(rsrc.size()));
    PutU32(file, section + 20, 0x200);
    return file + rsrc;
}

// An NE file whose resource table (alignment shift 4) holds two icons and the version.
std::string HandmadeNe() {
    std::vector<std::string> strings = {
        NarrowString("CompanyName", "Old \xA9 Works \x80"),
        NarrowString("FileVersion", "3.10"),
        NarrowString("ProductName", "Legacy"),
    };
    std::string version =
        NarrowBlock("VS_VERSION_INFO", FixedFileInfo(),
                    {NarrowBlock("StringFileInfo", "", {NarrowBlock("040904E4", "", strings)}),
                     NarrowBlock("VarFileInfo", "",
                                 {NarrowBlock("Translation", TranslationValue(0x0409, 0x04E4))})});

    constexpr size_t kHeader = 0x40;
    std::string file(0x100, '\0');
    file[0] = 'M', file[1] = 'Z';
    PutU32(file, 60, kHeader);
    file[kHeader] = 'N', file[kHeader + 1] = 'E';
    const size_t table = 0x80;
    // This offset counts from the NE header and not from the start of the file, so 0x80 is stored
    // as 0x40.
    PutU16(file, kHeader + 0x24, table - kHeader);
    size_t at = table;
    PutU16(file, at, 4);
    at += 2;
    PutU16(file, at, 0x8003);  // icons: two records to step over
    PutU16(file, at + 2, 2);
    // A type has an 8-byte header and 12 bytes for each of its records. The icon records stay
    // zero; only their count matters for reaching the next type, at 0xA2.
    at += 8 + 2 * 12;
    // The top bit marks a numbered type, here 16, the version resource.
    PutU16(file, at, 0x8010);
    PutU16(file, at + 2, 1);
    at += 8;
    // Offset and length are in units of 1 << 4 bytes, as the shift at the start of the table says.
    // The version begins at 0x100, stored as 0x10, and its 224 bytes are stored as 14. The length
    // is rounded up so that a version of another size would not be cut.
    PutU16(file, at, 0x100 >> 4);
    PutU16(file, at + 2, uint32_t((version.size() + 15) >> 4));
    PutU16(file, at + 4, 0x0030);
    PutU16(file, at + 6, 0x8001);
    at += 12;
    PutU16(file, at, 0);  // end of the table
    at += 2;
    PutU16(file, kHeader + 0x26, uint32_t(at - kHeader));  // the resident names follow
    // The record above promises the version at 0x100, so the table must end before that. It ends
    // at 0xB8; more types or records must stay within the remaining space.
    file += version;
    return file;
}

// ---- Reading ---------------------------------------------------------------------------

TEST(ExecutableVersionPe, ReadsTheTableOfTheFirstTranslation) {
    // The optional header's fixed part differs by 16 bytes between the two formats, which moves
    // the directory table, so both are read.
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        ExecutableVersion v = ParseExecutableVersion(HandmadePe(plus, WideVersionResource({})));
        EXPECT_EQ(v.type, ExecutableType::Pe);
        ASSERT_TRUE(v.translation.has_value());
        EXPECT_EQ(*v.translation, 0x04B00409u);
        EXPECT_EQ(v.String("CompanyName"), "Tarn M\u00fcller \u00a9 Works");
        EXPECT_EQ(v.String("companyname"), "Tarn M\u00fcller \u00a9 Works");
        EXPECT_EQ(v.String("FileDescription"), "Sample \U0001F600 tool");
        EXPECT_EQ(v.String("FileVersion"), "1.0.0.1");
        EXPECT_EQ(v.String("OriginalFilename"), "app.exe");
        EXPECT_EQ(v.String("ProductVersion"), "1.0");
        // String gives "" for an empty value and for a name that is missing alike. Only the count
        // of 7 below shows that the empty LegalCopyright was kept and that nothing was added for
        // Comments.
        EXPECT_EQ(v.String("LegalCopyright"), "");
        EXPECT_EQ(v.String("Comments"), "");
        EXPECT_EQ(v.strings.size(), 7u);
    }
}

TEST(ExecutableVersionPe, TableNamesAreComparedWithoutCase) {
    WideVersion lower;
    lower.table = u"040904b0";
    EXPECT_EQ(
        ParseExecutableVersion(HandmadePe(false, WideVersionResource(lower))).String("ProductName"),
        "Sample");
}

TEST(ExecutableVersionPe, StringsNeedTheTableOfTheTranslation) {
    WideVersion german;
    german.language = 0x0407;  // the file only has a table for 0409
    ExecutableVersion v = ParseExecutableVersion(HandmadePe(false, WideVersionResource(german)));
    EXPECT_EQ(v.type, ExecutableType::Pe);
    // The translation is reported even though no table matches it, and the reader does not fall
    // back to the table for 0409.
    EXPECT_EQ(v.translation, 0x04B00407u);
    EXPECT_TRUE(v.strings.empty());

    WideVersion none;
    none.withTranslation = false;
    v = ParseExecutableVersion(HandmadePe(false, WideVersionResource(none)));
    EXPECT_EQ(v.type, ExecutableType::Pe);
    EXPECT_FALSE(v.translation.has_value());
    EXPECT_TRUE(v.strings.empty());
}

TEST(ExecutableVersionNe, ReadsWindows1252Strings) {
    ExecutableVersion v = ParseExecutableVersion(HandmadeNe());
    EXPECT_EQ(v.type, ExecutableType::Ne);
    EXPECT_EQ(v.translation, 0x04E40409u);
    // The byte 0x80 is the telling one: Windows-1252 makes it the euro sign, whereas Latin-1 would
    // make it a control character.
    EXPECT_EQ(v.String("CompanyName"), "Old \u00a9 Works \u20ac");
    EXPECT_EQ(v.String("FileVersion"), "3.10");
    EXPECT_EQ(v.String("PRODUCTNAME"), "Legacy");
    EXPECT_EQ(v.String("FileDescription"), "");
}

TEST(ExecutableVersion, TellsTheFileTypeFromTheHeaders) {
    // The filler is 'x' and not zero, so that a short signature is followed by bytes that can't
    // pass for its zero bytes: "PE" alone reads as "PExx". The file is 0x60 bytes long, so the
    // offset 0x5F leaves one byte where a signature needs two.
    auto withHeader = [](std::string_view signature, uint32_t offset = 0x40) {
        std::string file(0x60, 'x');
        file[0] = 'M', file[1] = 'Z';
        PutU32(file, 60, offset);
        file.replace(0x40, signature.size(), signature);
        return file;
    };
    // The literal is split because the hexadecimal escape would otherwise take the E as a further
    // digit. The 60 bytes behind it bring the file to 64, long enough for a DOS header, so the
    // answer is Other and not Unreadable.
    std::string elf =
        "\x7f"
        "ELF" +
        std::string(60, '\x01');
    struct Case {
        const char* name;
        std::string bytes;
        ExecutableType type;
    } cases[] = {
        {"empty", "", ExecutableType::Unreadable},
        {"shorter than the DOS header", std::string(63, 'M'), ExecutableType::Unreadable},
        {"text", std::string(200, 'a'), ExecutableType::Other},
        {"ELF", elf, ExecutableType::Other},
        {"header beyond the end", withHeader("PE", 0x7FFFFFF0), ExecutableType::Unreadable},
        {"header offset at the last byte", withHeader("", 0x5F), ExecutableType::Unreadable},
        {"DOS program", withHeader("LE"), ExecutableType::Other},
        {"PE without its zero bytes", withHeader("PEx"), ExecutableType::Other},
        {"bare PE signature", withHeader(std::string("PE\0\0", 4)), ExecutableType::Pe},
        {"bare NE signature", withHeader("NE"), ExecutableType::Ne},
        {"NE text without MZ", "xx" + withHeader("NE").substr(2), ExecutableType::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecutableVersion v = ParseExecutableVersion(c.bytes);
        EXPECT_EQ(v.type, c.type);
        EXPECT_TRUE(v.strings.empty());
    }
}

class TemporaryFolder {
  public:
    TemporaryFolder() {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/gv-version-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

TEST(ExecutableVersion, ReadsFilesAndRefusesWhatIsNoFile) {
    TemporaryFolder folder;
    const std::string pe = folder.Path() + "/app.exe";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(pe, std::ios::binary) << HandmadePe(true, WideVersionResource({}));
    ExecutableVersion v = platform::ReadExecutableVersion(pe);
    EXPECT_EQ(v.type, ExecutableType::Pe);
    EXPECT_EQ(v.String("FileVersion"), "1.0.0.1");

    EXPECT_EQ(platform::ReadExecutableVersion(folder.Path() + "/missing.exe").type,
              ExecutableType::CannotOpen);
    EXPECT_EQ(platform::ReadExecutableVersion(folder.Path()).type, ExecutableType::CannotOpen);
    EXPECT_EQ(platform::ReadExecutableVersion("").type, ExecutableType::CannotOpen);
    // A FIFO with no writer would block a reader: it must be turned away, not read.
    const std::string fifo = folder.Path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(platform::ReadExecutableVersion(fifo).type, ExecutableType::Unreadable);
    EXPECT_EQ(platform::ReadExecutableVersion("/dev/null").type, ExecutableType::Unreadable);
}

// ---- Damaged files ---------------------------------------------------------------------

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 matches no pattern and gives 0, which must be rejected
        // here, since the loop would otherwise never advance.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// Parses a copy of bytes in a heap block of exactly their size, so that the sanitizer
// build reports any read past the end (a std::string would hide a read of one byte past
// it behind its terminating zero).
ExecutableVersion ParseExact(std::string_view bytes) {
    std::unique_ptr<char[]> copy(new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    // The copy is freed on return, so the result must own its strings and not point into the
    // bytes.
    return ParseExecutableVersion(std::string_view(copy.get(), bytes.size()));
}

// Whatever the bytes, the reader gives a type and well-formed text, and only what the
// resource holds: no string is longer than the file's bytes can encode.
void ExpectSane(std::string_view bytes, const ExecutableVersion& v) {
    // CannotOpen is left out because parsing bytes opens no file.
    EXPECT_TRUE(v.type == ExecutableType::Pe || v.type == ExecutableType::Ne ||
                v.type == ExecutableType::Other || v.type == ExecutableType::Unreadable);
    for (const auto& [name, value] : v.strings) {
        EXPECT_TRUE(ValidUtf8(name));
        EXPECT_TRUE(ValidUtf8(value));
        // Three is the largest growth into UTF-8: the Windows-1252 byte 0x80 becomes E2 82 AC, and
        // a two-byte UTF-16 unit also needs at most three bytes.
        EXPECT_LE(value.size(), bytes.size() * 3);
    }
}

std::vector<std::pair<std::string, std::string>> Seeds() {
    std::vector<std::pair<std::string, std::string>> seeds = {
        {"handmade PE32", HandmadePe(false, WideVersionResource({}))},
        {"handmade PE32+", HandmadePe(true, WideVersionResource({}))},
        {"handmade NE", HandmadeNe()},
    };
    // Files built by a real resource compiler and linker, when the test driver made them.
    if (const char* folder = std::getenv("GROVANE_VERINFO_SAMPLES")) {
        if (DIR* dir = opendir(folder)) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                // The size test comes first because size() - 4 would wrap around for a shorter
                // name such as "." or "..".
                if (name.size() < 4 || name.substr(name.size() - 4) != ".exe") continue;
                std::ifstream in(std::string(folder) + "/" + name, std::ios::binary);
                seeds.emplace_back(name, std::string((std::istreambuf_iterator<char>(in)),
                                                     std::istreambuf_iterator<char>()));
            }
            closedir(dir);
        }
    }
    return seeds;
}

TEST(ExecutableVersionFuzz, SeedsHoldVersionStrings) {
    const auto seeds = Seeds();
    if (std::getenv("GROVANE_VERINFO_SAMPLES") != nullptr) {
        // Three seeds are always there. More than that proves that the folder named by the
        // variable really supplied samples, so a wrong or empty folder fails instead of passing
        // unnoticed.
        EXPECT_GT(seeds.size(), 3u);
    }
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        // The damage tests below would show little on a seed whose strings were never found to
        // begin with.
        EXPECT_FALSE(ParseExecutableVersion(bytes).String("FileVersion").empty());
    }
}

TEST(ExecutableVersionFuzz, TruncatedFiles) {
    for (const auto& [name, bytes] : Seeds()) {
        SCOPED_TRACE(name);
        const ExecutableVersion whole = ParseExecutableVersion(bytes);
        // One more than the full length stands for "not found yet".
        size_t firstComplete = bytes.size() + 1;
        for (size_t length = 0; length <= bytes.size(); ++length) {
            std::string_view part(bytes.data(), length);
            ExecutableVersion v = ParseExact(part);
            ExpectSane(part, v);
            // The offset of the second header is the four bytes at 60, so a file needs 64 bytes
            // before its type can be told.
            if (length < 64) {
                EXPECT_EQ(v.type, ExecutableType::Unreadable);
            }
            if (v.strings == whole.strings && firstComplete > bytes.size()) firstComplete = length;
            // Once the whole resource is there, the rest of the file changes nothing.
            if (length >= firstComplete) {
                EXPECT_EQ(v.strings, whole.strings) << "at length " << length;
            }
        }
    }
}

TEST(ExecutableVersionFuzz, CorruptedBytes) {
    // Must not be zero: shifts and exclusive-ors would keep it zero for good, and each change
    // would then be the same.
    uint64_t state = 0x9E3779B97F4A7C15ull;  // a fixed seed: every run tries the same files
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (const auto& [name, bytes] : Seeds()) {
        SCOPED_TRACE(name);
        // Every byte set to each value that matters for lengths, offsets and flags.
        for (size_t at = 0; at < bytes.size(); ++at) {
            // Differs from the original in one bit, 0x41 becoming 0x51, so every byte is changed
            // to at least one near neighbour.
            const unsigned flipped = static_cast<unsigned char>(bytes[at]) ^ 0x10u;
            for (unsigned value : {0x00u, 0x01u, 0x7Fu, 0x80u, 0xFFu, flipped}) {
                std::string damaged = bytes;
                damaged[at] = char(value);
                ExpectSane(damaged, ParseExact(damaged));
            }
        }
        // Then many bytes at once, at random places.
        for (int round = 0; round < 3000; ++round) {
            std::string damaged = bytes;
            const int changes = 1 + int(next() % 16);
            for (int k = 0; k < changes; ++k)
                damaged[next() % damaged.size()] = char(next());
            // One round in four also shortens the file. The remainder is below the old size, so at
            // least one byte goes and the result may be empty.
            if (next() % 4 == 0) damaged.resize(next() % damaged.size());
            ExpectSane(damaged, ParseExact(damaged));
        }
    }
}

}  // namespace
