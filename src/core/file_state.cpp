#include "core/file_state.h"

#include <cerrno>

FileState StateOf(const struct stat& st) {
    FileState state;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.modifiedSec = st.st_mtim.tv_sec;
    state.modifiedNsec = st.st_mtim.tv_nsec;
    state.changedSec = st.st_ctim.tv_sec;
    state.changedNsec = st.st_ctim.tv_nsec;
    return state;
}

FileState StateOfPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        FileState missing;
        missing.missingReason = errno;
        return missing;
    }
    return StateOf(st);
}
