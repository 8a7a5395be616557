/*
 * Takes a comparable state from a file's status, and turns it into a line of eight numbers and
 * back. Writer and reader rely on the same field order, so a change to one needs the same change
 * in the other.
 */
#include "core/file_state.h"

#include <cerrno>
#include <sstream>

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
        // The other fields stay 0, so two failures for the same reason compare equal.
        FileState missing;
        missing.missingReason = errno;
        return missing;
    }
    return StateOf(st);
}

std::string FileStateText(const FileState& state) {
    std::ostringstream out;
    out << state.missingReason << ' ' << state.device << ' ' << state.inode << ' ' << state.size
        << ' ' << state.modifiedSec << ' ' << state.modifiedNsec << ' ' << state.changedSec << ' '
        << state.changedNsec << '\n';
    return out.str();
}

std::optional<FileState> FileStateFromText(std::string_view text) {
    std::istringstream in{std::string(text)};
    FileState state;
    if (!(in >> state.missingReason >> state.device >> state.inode >> state.size >>
          state.modifiedSec >> state.modifiedNsec >> state.changedSec >> state.changedNsec)) {
        return std::nullopt;
    }
    // The newline that ends the line is skipped as whitespace; a ninth word after the numbers
    // refuses the text.
    std::string rest;
    if (in >> rest) {
        return std::nullopt;
    }
    return state;
}
