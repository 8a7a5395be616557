#pragma once

// The book's save has no switch for its syncs, and a save timed without them must still run
// every other step it takes. The benchmark program therefore carries its own fsync(2), which
// every fsync in the program (the save's included) calls in place of the C library's: it
// flushes as the library's does, unless syncs are skipped, when it returns at once.

// While an object of this class lives, every fsync in the program returns 0 at once.
class SkippedSyncs {
public:
    SkippedSyncs();
    ~SkippedSyncs();
    SkippedSyncs(const SkippedSyncs&) = delete;
    SkippedSyncs& operator=(const SkippedSyncs&) = delete;
};

// How many fsync calls were skipped since the program started: a save timed without its
// syncs that skipped none did not run the steps it was meant to.
long SkippedSyncCount();
