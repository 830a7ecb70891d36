// SPDX-License-Identifier: MIT
// Guards the life cycle of dialogs/dialog_runtime.cpp against leaks: a dialog of 200
// elements of every kind is created and closed 1,000 times in one run, and the live heap
// must not grow once the first rounds have warmed Qt's caches. Under AddressSanitizer the
// leak checker also sees everything that was not freed at exit.
#include <gtest/gtest.h>

#include <malloc.h>

#include <string>

#include "dialog_fixture.h"
#include "tests/gui/two_hundred_elements.h"

#if defined(__SANITIZE_ADDRESS__)
#define GROVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GROVANE_ASAN 1
#endif
#endif

#ifdef GROVANE_ASAN
// From the sanitizer runtime's allocator interface (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

size_t LiveHeapBytes() {
#ifdef GROVANE_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

TEST_F(DialogTest, CreatingAndClosingAThousandDialogsLeavesNothingBehind) {
    const std::vector<Text> lines =
        ScriptLines({TwoHundredElements("Memory", "Open|Save|Quit", 11), "BREAK", "REM"});
    size_t baseline = 0;
    for (int round = 0; round < 1000; ++round) {
        engine.PrepareRun(U"");
        engine.RunScript(lines);
        ASSERT_TRUE(Runtime().Showing())
            << "round " << round << ": error " << engine.LastError().code;
        ASSERT_EQ(Form()->Components().size(), 2u + 1u + 200u);
        // Some rows of lists carry items as a script's dialog would.
        auto files = Runtime().FindList(U"L5");
        ASSERT_NE(files, nullptr);
        for (const char32_t* item : {U"one", U"two", U"three"})
            files->Add(item);
        Runtime().Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (round == 99) baseline = LiveHeapBytes();
    }
    const long long growth =
        static_cast<long long>(LiveHeapBytes()) - static_cast<long long>(baseline);
    // A leak of one small block per control would be 200 x 900 x (16 bytes or more).
    EXPECT_LT(growth, 256 * 1024) << "the live heap grew by " << growth << " bytes over 900 rounds";
    RecordProperty("heap_growth_bytes", std::to_string(growth));
    std::printf("live heap growth over 900 rounds: %lld bytes\n", growth);
}

}  // namespace
