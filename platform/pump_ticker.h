// SPDX-License-Identifier: MIT
// A flag raised every couple of milliseconds while someone takes it: when to serve window messages.
#pragma once

#include <atomic>

namespace platform {

// Tells a loop that runs line after line when it is time to serve window messages again,
// at the cost of reading one flag per line instead of the clock.
//
// A thread of its own raises the flag kPeriodMilliseconds after it was last taken, and
// then sleeps until it is taken again: while nobody takes it (the script waits for an
// event, a message box is open, nothing runs) the thread does not wake at all. The
// thread starts with the first Due() and again in a child process after fork(). The flag
// is raised at the start, so the first Due() is true.
class PumpTicker {
  public:
    static constexpr int kPeriodMilliseconds = 2;

    // True when the period has passed since the flag was last taken; the flag is then
    // taken (lowered) and the next period begins.
    static bool Due() {
        if (!raised_.load(std::memory_order_relaxed)) return false;
        Take();
        return true;
    }

  private:
    static void Take();
    static void Tick();
    static void StartOnce();

    static inline std::atomic<bool> raised_{true};
    static inline std::atomic<bool> started_{false};
};

}  // namespace platform
