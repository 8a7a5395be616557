#include "sync_switch.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool skipping = false;
long skipped = 0;

} // namespace

SkippedSyncs::SkippedSyncs() {
    skipping = true;
}

SkippedSyncs::~SkippedSyncs() {
    skipping = false;
}

long SkippedSyncCount() {
    return skipped;
}

// Defined in the program, this fsync takes the place of the C library's for every caller in
// it; the flush itself is the system call the library's fsync makes.
extern "C" int fsync(int fd) {
    if (skipping) {
        ++skipped;
        return 0;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
