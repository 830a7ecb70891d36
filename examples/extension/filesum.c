// SPDX-License-Identifier: MIT
/* filesum: an example extension library for Visual Grovane.
 *
 *   EXTERNAL extension/filesum.so
 *   INFO @FILESUM(report.txt)          the file's CRC-32, eight hex digits
 *   INFO @FILESUM(report.txt,W)        its words (L lines, B bytes, C the CRC-32)
 *   FILESUM report.txt,1C291CA3        @OK() says whether the file has that CRC-32
 *
 * A file that cannot be read gives the empty text and a false @OK() from the function,
 * and error 20 ("File does not exist") from the command. Build it with
 *   cc -shared -fPIC -I/usr/include -o filesum.so filesum.c
 * (the folder holding grovane_extension.h). */
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "grovane_extension.h"

enum { kArguments = 2, kBlockSize = 8192 };

struct Figures {
    uint32_t crc;
    unsigned long long bytes, words, lines;
};

static char result[64];
static int32_t last_status;

/* CRC-32 as zip and PNG use it (reflected polynomial 0xEDB88320). */
static uint32_t crc_update(uint32_t crc, const unsigned char *data, size_t n) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/* Reads the whole file; 0 when it cannot be read. Script paths may use "\". */
static int measure(const char *name, struct Figures *f) {
    char path[kBlockSize];
    snprintf(path, sizeof path, "%s", name);
    for (char *p = path; *p; ++p)
        if (*p == '\\') *p = '/';
    FILE *file = fopen(path, "rb");
    if (file == NULL) return 0;
    memset(f, 0, sizeof *f);
    unsigned char buffer[65536];
    unsigned char last = '\n';
    int in_word = 0;
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) {
        f->crc = crc_update(f->crc, buffer, n);
        f->bytes += n;
        for (size_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') ++f->lines;
            if (isspace(buffer[i])) {
                in_word = 0;
            } else if (!in_word) {
                in_word = 1;
                ++f->words;
            }
        }
        last = buffer[n - 1];
    }
    int ok = !ferror(file);
    fclose(file);
    /* A last line without its line break counts too. */
    if (last != '\n') ++f->lines;
    return ok;
}

/* The second parameter of a block: behind the first one's zero byte. */
static const char *second(const char *block) { return block + strlen(block) + 1; }

const char *Init(unsigned long window, GrovaneEventCallback callback, const char *init,
                 int32_t *argumentLimit, int32_t *bufferSize) {
    (void)window;
    (void)callback;
    (void)init;
    *argumentLimit = kArguments;
    *bufferSize = kBlockSize;
    return "FILESUM";
}

/* FILESUM file,crc: 0 when the CRC-32 matches (either case), -1 when it does not. */
int32_t CommandProc(char *block) {
    const char *expected = second(block);
    if (block[0] == 0 || expected[0] == 0) return 2;
    struct Figures f;
    if (!measure(block, &f)) return 20;
    char crc[16];
    snprintf(crc, sizeof crc, "%08X", (unsigned)f.crc);
    for (int i = 0; i < 8; ++i)
        if (toupper((unsigned char)expected[i]) != crc[i]) return -1;
    return expected[8] == 0 ? 0 : -1;
}

const char *FuncProc(char *block) {
    struct Figures f;
    result[0] = 0;
    last_status = -1;
    if (block[0] == 0) {
        last_status = 11; /* "Missing argument(s) to @ function" */
        return result;
    }
    if (!measure(block, &f)) return result;
    switch (toupper((unsigned char)second(block)[0])) {
        case 0:
        case 'C': snprintf(result, sizeof result, "%08X", (unsigned)f.crc); break;
        case 'B': snprintf(result, sizeof result, "%llu", f.bytes); break;
        case 'W': snprintf(result, sizeof result, "%llu", f.words); break;
        case 'L': snprintf(result, sizeof result, "%llu", f.lines); break;
        default: last_status = 13; return result; /* "Invalid argument to @function" */
    }
    last_status = 0;
    return result;
}

int32_t StatProc(void) { return last_status; }
