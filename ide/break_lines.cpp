// SPDX-License-Identifier: MIT
// BREAK lines: the QString rule and the byte scan of loaded text that agrees with it.
#include "ide/break_lines.h"

#include <cstdint>
#include <cstring>

namespace {

// Whether one of the eight bytes at bytes is below 0x0E, as CR and LF are (a byte of
// 0x80 or above never counts).
bool AnyBelow0E(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return ((word - 0x0E0E0E0E0E0E0E0EULL) & ~word & 0x8080808080808080ULL) != 0;
}

// The index of the first CR or LF at or after i, or size.
size_t LineEnd(const char* text, size_t i, size_t size) {
    for (;;) {
        while (i + 8 <= size && !AnyBelow0E(text + i))
            i += 8;
        while (i < size && static_cast<unsigned char>(text[i]) >= 0x0E)
            ++i;
        if (i >= size || text[i] == '\n' || text[i] == '\r') return i;
        ++i;  // a tab or another control character
    }
}

bool IsAsciiSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the line starting at utf8[from] and ending before utf8[to] is a BREAK line. The
// usual line (ASCII up to its first five characters after the blanks) is decided from its
// bytes; a line with any other character there is decoded and given to IsBreakLine, so
// that Unicode spaces and case folding count exactly as they do in the editor.
bool LineIsBreak(std::string_view utf8, size_t from, size_t to) {
    size_t i = from;
    while (i < to && IsAsciiSpace(static_cast<unsigned char>(utf8[i])))
        ++i;
    static constexpr char kWord[] = "BREAK";
    for (int k = 0; k < 5; ++k, ++i) {
        if (i >= to) return false;
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80)
            return IsBreakLine(QString::fromUtf8(utf8.data() + from, qsizetype(to - from)));
        if ((c & ~0x20u) != static_cast<unsigned char>(kWord[k])) return false;
    }
    return true;
}

}  // namespace

bool IsBreakLine(const QString& line) {
    return line.trimmed().left(5).compare(QStringLiteral("BREAK"), Qt::CaseInsensitive) == 0;
}

ScriptTextScan ScanScriptText(std::string_view utf8) {
    ScriptTextScan scan;
    enum class End { None, Lf, CrLf, Cr };
    End first = End::None;
    int line = 0;
    size_t start = 0;
    const size_t size = utf8.size();
    for (size_t i = 0;; ++i) {
        i = LineEnd(utf8.data(), i, size);
        if (LineIsBreak(utf8, start, i)) scan.breakLines.push_back(line);
        if (i >= size) break;
        End end = End::Lf;
        if (utf8[i] == '\r') {
            end = End::Cr;
            if (i + 1 < size && utf8[i + 1] == '\n') {
                end = End::CrLf;
                ++i;
            }
        }
        if (first == End::None)
            first = end;
        else if (end != first)
            scan.mixedLineEnds = true;
        start = i + 1;
        ++line;
    }
    scan.eol = first == End::CrLf ? "\r\n" : first == End::Cr ? "\r" : "\n";
    return scan;
}
