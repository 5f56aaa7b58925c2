#include "game/stopSignals.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// The signal may land on any thread (the GL driver runs its own), so a
// lock-free atomic, which a handler may use, rather than a plain flag.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onStopSignal(int signal) {
    int none = 0;
    caught.compare_exchange_strong(none, signal);
}

void setAction(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void catchStopSignals() {
    // Reset on entry: the same signal again ends the process at once. Restarted
    // calls spare the libraries an EINTR they may not expect.
    for (int signal : kStopSignals) setAction(signal, onStopSignal, SA_RESETHAND | SA_RESTART);
}

int stopSignal() { return caught.load(); }

void endAsStopped() {
    const int signal = caught.load();
    if (signal == 0) return;
    std::cout.flush();
    std::fflush(nullptr);
    setAction(signal, SIG_DFL, 0);
    std::raise(signal);
    std::_Exit(128 + signal);  // the shell's status for it, should the signal be held off
}
