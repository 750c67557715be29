// The signals are blocked in every thread (they inherit the mask from the
// entry point) and taken by one thread that waits for them, so that the
// clean-up runs as ordinary code, with locks, rather than in a handler.
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "halvane/IFile.h"
#include "tool/Interrupts.h"

namespace halvane {

namespace {

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

[[noreturn]] void waitForEnd(sigset_t set) {
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {}
    QuorAbandonReplacements();
    // Ends the process as the signal would have, exit status included.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    for (;;) pause();
}

}  // namespace

void keepOutputsOnInterrupt() {
    sigset_t set = endingSignals();
    // A signal ignored when the process started (nohup, a shell's background
    // job) stays ignored.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) sigdelset(&set, signal);
    }
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    std::thread(waitForEnd, set).detach();
}

}  // namespace halvane
