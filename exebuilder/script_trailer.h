// SPDX-License-Identifier: MIT
// The script trailer of a built program: the script block, ScrambleBlock, and the reader
// that finds a packaged script from the end of a file. No Qt: the builder and gvrun share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A built program is its base image (a launcher stub or a copy of the runtime) followed by
//
//   script header record  16 bytes: 1, N (32-bit little-endian), 8 zero bytes
//   script block           N bytes, scrambled
//   closing record        16 bytes: 0, T (32-bit little-endian), 8 zero bytes
//
// where T = N + 32 is the number of bytes appended after the base image. The block holds
// one zero-terminated entry per script line, so line numbers survive packaging.
inline constexpr size_t kTrailerRecordSize = 16;
inline constexpr uint32_t kScriptHeaderTag = 1;
inline constexpr uint32_t kClosingRecordTag = 0;

// Scrambles a block in place; applying it twice gives back the block it started from. The
// first byte is left as it is; every later byte is combined with a one-byte key by
// exclusive or, and the key then moves on by one of two steps. The key's start, threshold
// and steps are defined once, in script_trailer.cpp.
void ScrambleBlock(unsigned char* data, size_t n);

// The unscrambled script block of the lines (UTF-8): each line without the blanks and
// control characters around it, then a zero byte. A line that is empty after trimming,
// or whose first three characters are "REM" in any case, gives only its zero byte. A zero
// byte inside a line is dropped, as it would split the entry and move every later line.
std::string BuildScriptBlock(const std::vector<std::string>& lines);

// Everything a builder appends to a base image: the header record, the scrambled block and
// the closing record. block is the unscrambled block of BuildScriptBlock.
std::string ScriptTrailer(std::string block);

// Why a file is not a packaged script, or kNone when it is one.
enum class TrailerFault {
    kNone,
    kUnreadable,           // the file cannot be opened or read
    kNoClosingRecord,      // the last 16 bytes are not a closing record
    kLengthOutsideFile,    // T is smaller than two records or larger than the file
    kNoHeaderRecord,       // no script header record T bytes before the end
    kBlockLengthMismatch,  // the header's N is not T - 32
    kUnterminatedBlock,    // the block does not end with a zero byte
};

// A sentence for the user that names the fault ("the last 16 bytes are not a closing
// record", ...).
std::string TrailerFaultText(TrailerFault fault);

// A packaged script as found in a file: its lines (UTF-8, one per block entry, the removed
// comment lines as empty entries) and where the base image ends.
struct PackagedScript {
    std::vector<std::string> lines;
    uint64_t baseImageSize = 0;
};

// Reads the trailer of the whole file held in memory. Trusts nothing: every length is
// checked against size before it is used, so no byte outside [file, file + size) is read.
TrailerFault DecodeScriptTrailer(const unsigned char* file, size_t size, PackagedScript& script);

// The same for an open file, reading only its last T bytes.
TrailerFault ReadScriptTrailer(int fd, PackagedScript& script);

// True when the file's last 16 bytes form a closing record whose T fits the file: the
// file claims to carry a trailer (which ReadScriptTrailer may still find damaged).
bool HasClosingRecord(int fd);

// True when the file begins with the ELF magic (0x7F "ELF"): a program, not a script.
bool HasElfMagic(int fd);

// Where the ELF image of a program file ends: the furthest byte that its program headers,
// section headers and header tables cover. Bytes beyond it were appended to the program
// (a built program's trailer). 0 when the file is no readable 64-bit or 32-bit ELF file.
uint64_t ElfImageEnd(int fd);

// The size of an open file, or -1.
int64_t FileSizeOf(int fd);

// Reads exactly n bytes at offset; false when the file is shorter or refuses.
bool ReadExactlyAt(int fd, uint64_t offset, void* buffer, size_t n);
