// SPDX-License-Identifier: MIT
// Cheap monotonic clocks for the run loop's message-pump throttle and for waits.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of a coarse monotonic clock. Reading it costs a few nanoseconds; its
// resolution is the kernel tick (1 to 4 ms), which is all the pump throttle needs.
int64_t CoarseMilliseconds();

// Milliseconds of the precise monotonic clock.
int64_t MonotonicMilliseconds();
// Nanoseconds of the precise monotonic clock, for waits that must last at least N ms.
int64_t MonotonicNanoseconds();

// Sleeps the calling thread for ms milliseconds (nothing for ms <= 0).
void SleepMilliseconds(int ms);

}  // namespace platform
