// SIGPIPE ignored while an object lives, the action it had put back after:
// a print destination that goes away mid-job (a spooler, a pipe's reader)
// must fail the job, not end the program.
#pragma once

#include <csignal>

class ScopedSigpipeIgnore {
public:
    ScopedSigpipeIgnore()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &saved);
    }
    ~ScopedSigpipeIgnore() { sigaction(SIGPIPE, &saved, nullptr); }
    ScopedSigpipeIgnore(const ScopedSigpipeIgnore&) = delete;
    ScopedSigpipeIgnore& operator=(const ScopedSigpipeIgnore&) = delete;

private:
    struct sigaction saved {};
};
