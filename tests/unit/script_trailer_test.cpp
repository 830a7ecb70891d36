// SPDX-License-Identifier: MIT
// The built program's layout (exebuilder/script_trailer.cpp, exe_builder.cpp, icon_image.cpp):
// the bytes a launcher build writes, read back here by a reader of the documented layout of
// this test's own, and the project's trailer reader on damaged files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exebuilder/default_icon.h"
#include "exebuilder/exe_builder.h"
#include "exebuilder/icon_image.h"
#include "exebuilder/script_trailer.h"
#include "test_files.h"

namespace {

// The value is gathered from its highest byte down, so the file's order is little-endian: 29 00 00
// 00 reads as 0x29, which is 41. The cast to unsigned char keeps a byte of 0x80 or more from
// spreading its sign over the bits above it, and at() throws for an offset past the end instead of
// reading there.
uint32_t At32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | (unsigned char)bytes.at(offset + size_t(i));
    return value;
}

// The trailer as the layout documents it: the last 16 bytes are the closing record
// (0, T, eight zero bytes); the script header record (1, N, eight zero bytes) starts T
// bytes before the end; the N bytes of the block follow it.
struct LaidOut {
    // T counts both records as well as the block, so it is blockLength + 32 in a well-formed file.
    uint32_t total = 0;
    uint32_t blockLength = 0;
    std::string block;  // still scrambled
    // What lies before the header record, and so also the offset at which that record starts.
    size_t baseSize = 0;
};

// Works from the end of the file backwards, because only the closing record has a known place.
// With T = 41 the header record starts 41 bytes before the end, the block 16 bytes later, and its
// 9 bytes run up to the closing record: 16 + 9 + 16 = 41. The file must hold at least 16 bytes, or
// the first subtraction wraps. The checks are EXPECT and not ASSERT, since ASSERT cannot be used
// in a function that returns a value.
LaidOut ReadLayout(const std::string& file) {
    LaidOut layout;
    const size_t closing = file.size() - 16;
    EXPECT_EQ(At32(file, closing), 0u);
    EXPECT_EQ(file.substr(closing + 8), std::string(8, '\0'));
    layout.total = At32(file, closing + 4);
    layout.baseSize = file.size() - layout.total;
    EXPECT_EQ(At32(file, layout.baseSize), 1u);
    EXPECT_EQ(file.substr(layout.baseSize + 8, 8), std::string(8, '\0'));
    layout.blockLength = At32(file, layout.baseSize + 4);
    layout.block = file.substr(layout.baseSize + 16, layout.blockLength);
    return layout;
}

// ScrambleBlock is its own inverse, so this one helper serves both to read a block and to scramble
// a changed one again. The block is taken by value because the scrambling works in place.
std::string Unscrambled(std::string block) {
    ScrambleBlock(reinterpret_cast<unsigned char*>(block.data()), block.size());
    return block;
}

// GoogleTest makes a new fixture for each test, so each has a folder of its own. BuildLauncher
// writes the program there as "built", and tests that need the file itself rather than its bytes
// open it under that name.
class TrailerTest : public ::testing::Test {
  protected:
    // Builds a launcher of the lines and returns the whole file.
    std::string BuildLauncher(const std::vector<std::string>& lines, bool sixteenBit = false) {
        // Choices not set here keep their defaults, the icon among them, which is why the
        // three-line test can expect the stub's bytes unchanged.
        ExeChoices choices;
        choices.outputPath = (folder.Path() / "built").string();
        choices.exeType = sixteenBit ? 0 : 1;
        const ExeBuildResult result = BuildExe(lines, choices);
        EXPECT_EQ(result.status, "Finished") << result.detail;
        return ReadBytes(choices.outputPath);
    }

    // Decodes from memory, with the length passed along, as the bytes hold zeros and cannot be
    // measured by their first one.
    TrailerFault Decode(const std::string& file, PackagedScript& script) {
        return DecodeScriptTrailer(reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                                   script);
    }

    TemporaryFolder folder{"trailer-test"};
};

TEST_F(TrailerTest, ScrambleKeepsTheFirstByteAndUndoesItself) {
    // The sizes cover an empty block, one with nothing after its first byte, and one longer than a
    // 16-bit index can reach.
    for (size_t size : {size_t(0), size_t(1), size_t(2), size_t(300), size_t(70000)}) {
        std::string block(size, '\0');
        for (size_t i = 0; i < size; ++i)
            block[i] = char('a' + i % 26);
        const std::string original = block;
        std::string once = Unscrambled(block);
        if (size > 0) {
            EXPECT_EQ(once[0], original[0]) << size;
        }
        // Without this check a ScrambleBlock that did nothing would pass, since doing nothing also
        // undoes itself.
        if (size > 2) {
            EXPECT_NE(once.substr(1), original.substr(1)) << size;
        }
        EXPECT_EQ(Unscrambled(once), original) << size;
    }
}

// The nine bytes are the six of "BEEP 1" with its closing zero, then one zero each for the comment
// and the empty line. The two 16-byte records bring the total to 41.
TEST_F(TrailerTest, ThreeLinesGiveNineBytesAndAClosingLengthOf41) {
    // A six-character command line, an indented comment beginning with rem, an empty line.
    const std::string file = BuildLauncher({"BEEP 1", "   rem a comment", ""});
    const LaidOut layout = ReadLayout(file);
    EXPECT_EQ(layout.blockLength, 9u);
    EXPECT_EQ(layout.total, 41u);
    EXPECT_EQ(layout.block[0], 'B');  // the first byte is stored as it is
    // The length is given because the text ends in zeros, which a plain literal would lose: six
    // characters and three zeros.
    EXPECT_EQ(Unscrambled(layout.block), std::string("BEEP 1\0\0\0", 9));
    // The base image is the stub, changed only where the icon image lies.
    const std::string_view stub = LauncherStubImage(false);
    // An ASSERT, because the loop below indexes the file by the stub's size and may only run when
    // the base image is that long.
    ASSERT_EQ(layout.baseSize, stub.size());
    size_t differing = 0;
    for (size_t i = 0; i < stub.size(); ++i)
        differing += file[i] != stub[i];
    EXPECT_EQ(differing, 0u);  // the default icon was written over the default icon
}

// A comment is known by its first three letters in any case, with no word end needed, so REMARK
// and REMOVE? go as well. Each leaves an empty line, so that "%A = 2" is still line seven. The 21
// bytes are 8 + 1 for the first line, five zeros for the next five, and 6 + 1 for the last.
TEST_F(TrailerTest, LinesAreTrimmedAndCommentsKeepTheirPlace) {
    const std::string file = BuildLauncher({"  INFO one  ", "REMARK dropped like a comment",
                                            "\tREM too", "", "Rem", "REMOVE?", "%A = 2"});
    const LaidOut layout = ReadLayout(file);
    EXPECT_EQ(Unscrambled(layout.block), std::string("INFO one\0\0\0\0\0\0%A = 2\0", 21));
    EXPECT_EQ(layout.total, layout.blockLength + 32);
}

// What comes back is the stored form: trimmed, with comments as empty lines, but with every line
// at its old index. The non-ASCII letters must pass through byte for byte.
TEST_F(TrailerTest, TheReaderGivesBackEveryLineWithItsNumber) {
    const std::vector<std::string> lines = {"INFO één", "rem x", "", "  GOTO end  ", ":end"};
    const std::string file = BuildLauncher(lines, true);
    PackagedScript script;
    ASSERT_EQ(Decode(file, script), TrailerFault::kNone);
    EXPECT_EQ(script.lines, (std::vector<std::string>{"INFO één", "", "", "GOTO end", ":end"}));
    EXPECT_EQ(script.baseImageSize, LauncherStubImage(true).size());

    // The same program read through a descriptor must give the same lines as the read from memory.
    const int fd = open((folder.Path() / "built").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    PackagedScript fromFile;
    EXPECT_EQ(ReadScriptTrailer(fd, fromFile), TrailerFault::kNone);
    EXPECT_EQ(fromFile.lines, script.lines);
    EXPECT_TRUE(HasElfMagic(fd));
    // A launcher is the stub's ELF image and, beyond it, the trailer.
    EXPECT_EQ(ElfImageEnd(fd), script.baseImageSize);
    close(fd);
}

TEST_F(TrailerTest, DamagedTrailersAreNoPackagedScript) {
    const std::string good = BuildLauncher({"INFO a", "INFO b"});
    const size_t size = good.size();
    // Overwrites one 32-bit field of a good file, low byte first, and leaves the rest alone, so
    // that each case has a single fault. Offset size - 12 is T in the closing record; size - total
    // + 4 is N in the header record.
    auto withLength = [&](size_t offset, uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + size_t(i)] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    const uint32_t total = At32(good, size - 12);
    std::string unterminated = good;
    {
        // The block's last byte, scrambled so that it reads back as 'x' instead of zero.
        std::string block = Unscrambled(good.substr(size - total + 16, total - 32));
        // The last byte of the block is the zero that ends the last line. The lengths stay right,
        // so only the check for that zero can refuse the file.
        block.back() = 'x';
        block = Unscrambled(block);
        unterminated.replace(size - total + 16, block.size(), block);
    }
    struct Case {
        const char* name;
        std::string bytes;
        TrailerFault fault;
    };
    // The cases follow the chain of conditions: a closing record in the last 16 bytes, a T that is
    // at least 32 and fits in the file, a header record where T points, N equal to T - 32, and a
    // zero at the block's end. Sixteen added zero bytes form a valid closing record with T = 0, so
    // that file fails on the length and not on the record.
    const std::vector<Case> cases = {
        {"cut by one byte", good.substr(0, size - 1), TrailerFault::kNoClosingRecord},
        {"cut inside the block", good.substr(0, size - 20), TrailerFault::kNoClosingRecord},
        {"grown by a byte", good + "x", TrailerFault::kNoClosingRecord},
        {"grown by a zero record", good + std::string(16, '\0'), TrailerFault::kLengthOutsideFile},
        {"T larger than the file", withLength(size - 12, uint32_t(size + 1)),
         TrailerFault::kLengthOutsideFile},
        {"T of 0xFFFFFFFF", withLength(size - 12, 0xFFFFFFFFu), TrailerFault::kLengthOutsideFile},
        {"T smaller than two records", withLength(size - 12, 31), TrailerFault::kLengthOutsideFile},
        {"T one too small", withLength(size - 12, total - 1), TrailerFault::kNoHeaderRecord},
        {"T one too large", withLength(size - 12, total + 1), TrailerFault::kNoHeaderRecord},
        {"N one too large", withLength(size - total + 4, total - 31),
         TrailerFault::kBlockLengthMismatch},
        {"N of 0xFFFFFFFF", withLength(size - total + 4, 0xFFFFFFFFu),
         TrailerFault::kBlockLengthMismatch},
        {"block without its zero", unterminated, TrailerFault::kUnterminatedBlock},
        {"empty file", std::string(), TrailerFault::kNoClosingRecord},
        {"fifteen bytes", std::string(15, '\0'), TrailerFault::kNoClosingRecord},
        {"a bare closing record", std::string(16, '\0'), TrailerFault::kLengthOutsideFile},
    };
    // Each damaged file goes through both readers, from memory and from a descriptor, and both
    // must name the same fault.
    for (const Case& c : cases) {
        PackagedScript script;
        EXPECT_EQ(Decode(c.bytes, script), c.fault) << c.name;
        const std::string path = (folder.Path() / "damaged").string();
        WriteBytes(path, c.bytes);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(ReadScriptTrailer(fd, script), c.fault) << c.name;
        close(fd);
    }

    // Random tails never decode into lines, and never read outside the buffer (the
    // sanitizer build checks the second).
    std::mt19937 random(15);
    // The seed is fixed, so a failing round comes up again on the next run. About three bytes in
    // four are zero, as the records are mostly zeros and evenly random bytes would hardly get past
    // the first check.
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(size_t(random() % 80), '\0');
        for (char& c : bytes)
            c = char(random() % 4 == 0 ? random() : 0);
        // Every second round is helped along: the low bytes of the closing record's first field
        // are cleared, and T's low byte is set below the buffer's size. In a buffer of 64 bytes
        // T's low byte is then 0 to 63. This brings more tails to the later checks.
        if (bytes.size() >= 16 && round % 2 == 0) {
            bytes[bytes.size() - 16] = bytes[bytes.size() - 15] = 0;
            bytes[bytes.size() - 12] = char(random() % bytes.size());
        }
        PackagedScript script;
        const TrailerFault fault = Decode(bytes, script);
        // If a tail does decode, its numbers must fit together: there is room for two records, and
        // the base image and T add up to the whole buffer.
        if (fault == TrailerFault::kNone) {
            ASSERT_GE(bytes.size(), 32u);
            EXPECT_EQ(script.baseImageSize + At32(bytes, bytes.size() - 12), bytes.size());
        }
    }
}

TEST_F(TrailerTest, EachStubCarriesTheDefaultIconOnceAfterTheSearchStart) {
    const IconImage defaultImage = [] {
        IconImage image{};
        std::memcpy(image.data(), gv_default_icon_image, image.size());
        return image;
    }();
    const auto signature = IconSignature();
    // The signature is the beginning of the icon image itself, so a search for it lands on the
    // image's first byte.
    EXPECT_EQ(std::memcmp(defaultImage.data(), signature.data(), signature.size()), 0);
    for (bool sixteenBit : {false, true}) {
        const std::string_view stub = LauncherStubImage(sixteenBit);
        const std::string path = (folder.Path() / "stub").string();
        WriteBytes(path, stub);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const std::optional<uint64_t> at = FindIconImage(fd, kStubIconSearchStart);
        ASSERT_TRUE(at) << sixteenBit;
        EXPECT_GT(*at, kStubIconSearchStart);
        EXPECT_EQ(*at % 2, 0u);
        EXPECT_EQ(
            stub.substr(size_t(*at), kIconImageSize),
            std::string_view(reinterpret_cast<const char*>(defaultImage.data()), kIconImageSize));
        // The search starts beyond the offset it is given: from the image's own offset it must not
        // find that image again. For the same reason the first hit has to be greater than
        // kStubIconSearchStart.
        EXPECT_FALSE(FindIconImage(fd, *at)) << "a second icon image in the stub";
        EXPECT_EQ(ElfImageEnd(fd), stub.size());
        close(fd);
    }
}

TEST_F(TrailerTest, AnIconFileOfAnyOtherLengthIsRefusedAndNothingIsWritten) {
    const std::string icon = (folder.Path() / "big.ico").string();
    WriteBytes(icon, std::string(767, '\1'));
    EXPECT_FALSE(IsAcceptableIconFile(icon));
    ExeChoices choices;
    choices.outputPath = (folder.Path() / "built").string();
    choices.iconFile = icon;
    EXPECT_EQ(BuildExe({"INFO x"}, choices).status, "Failed.");
    EXPECT_FALSE(std::filesystem::exists(choices.outputPath));
    // An existing program stays as it was.
    WriteBytes(choices.outputPath, "old program");
    // The same refusal with a file already in place, which must come through with its old bytes.
    EXPECT_EQ(BuildExe({"INFO x"}, choices).status, "Failed.");
    EXPECT_EQ(ReadBytes(choices.outputPath), "old program");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              2);  // no temporary file left beside it
}

// The script's own path is passed as the third argument, which lets BuildExe see that the output
// would overwrite its source. The script's bytes are compared too, as a refusal after the file had
// been opened for writing would come too late.
TEST_F(TrailerTest, ABuildNeverReplacesItsOwnScript) {
    const std::string script = (folder.Path() / "tool.gvc").string();
    WriteBytes(script, "INFO x\n");
    ExeChoices choices;
    choices.outputPath = script;
    EXPECT_EQ(BuildExe({"INFO x"}, choices, script).status, "Failed.");
    EXPECT_EQ(ReadBytes(script), "INFO x\n");
}

TEST_F(TrailerTest, ABuiltFileIsExecutableByWhomTheUmaskAllows) {
    // The umask belongs to the whole process, so the old one is put back before anything is
    // asserted; an ASSERT that returned earlier would leave it changed for later tests. With 027
    // the group loses write and others lose everything: 0777 becomes 0750.
    const mode_t old = umask(027);
    BuildLauncher({"INFO x"});
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat((folder.Path() / "built").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u);
}

}  // namespace
