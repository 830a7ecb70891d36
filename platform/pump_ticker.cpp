// SPDX-License-Identifier: MIT
// The pump ticker: one thread that raises a flag a period after it was taken, and sleeps until
// then.
#include "platform/pump_ticker.h"

#include <pthread.h>

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

std::once_flag atForkInstalled;
std::mutex startMutex;

}  // namespace

// The thread: waits a period, raises the flag, and waits until it is taken. A C++20
// atomic wait sleeps in the kernel, so a flag nobody takes costs no wake-ups.
void PumpTicker::Tick() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPeriodMilliseconds));
        raised_.store(true, std::memory_order_relaxed);
        raised_.wait(true, std::memory_order_relaxed);
    }
}

void PumpTicker::StartOnce() {
    std::lock_guard<std::mutex> hold(startMutex);
    if (started_) return;
    std::call_once(atForkInstalled, [] {
        // The child of a fork has no ticker thread: it starts its own when it next takes
        // the flag, which is raised so that it does.
        pthread_atfork(nullptr, nullptr, [] {
            started_ = false;
            raised_.store(true, std::memory_order_relaxed);
        });
    });
    try {
        std::thread(Tick).detach();
        started_ = true;
    } catch (const std::system_error&) {
        // No thread: the flag stays raised, so messages are served on every line.
    }
}

void PumpTicker::Take() {
    if (!started_) {
        StartOnce();
        if (!started_) return;
    }
    raised_.store(false, std::memory_order_relaxed);
    raised_.notify_one();
}

}  // namespace platform
