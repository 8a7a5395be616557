#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// The bytes of a regular file open for reading, from its start to the size it had when
// opened, read with read() and handed out in pieces for a reader that takes records apart:
// each piece starts at the first byte the reader has not taken, so that a record a piece ended
// inside comes whole in the next one. No piece is the size of a large file.
//
// The file is only ever read, never mapped: a read error on a failing disk comes back from
// read() as an error, where a mapped page would hang the program or kill it with SIGBUS.
class FilePieces {
public:
    // fd is open for reading only, at the file's start; size is the file's size when opened.
    FilePieces(int fd, std::size_t size) : fd_(fd), toCome_(size) {}
    FilePieces(const FilePieces&) = delete;
    FilePieces& operator=(const FilePieces&) = delete;

    // The next piece: the bytes from the first one not taken on. It is longer than the piece
    // before when none of that one was taken, so that a record of any size comes whole. The
    // bytes stay valid until the next call. False on a read error, with errno's value in
    // error; the piece then holds what was read before it, and nothing is to come.
    bool Next(std::string_view& piece, int& error);
    // How many of the file's bytes come after the last piece; 0 once the file has ended,
    // whether at its size or earlier, when it shrank while read.
    std::size_t ToCome() const { return toCome_; }
    // The first count bytes of the last piece are taken: the next piece starts after them.
    void Take(std::size_t count) { taken_ = count; }

private:
    int fd_;
    std::size_t toCome_;
    std::size_t taken_ = 0;

    // The bytes not taken of the last piece, then what is read next.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t held_ = 0;
};
