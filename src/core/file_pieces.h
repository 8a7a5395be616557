#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The bytes of a regular file open for reading, from its start to the size it had when
// opened, handed out in pieces for a reader that takes records apart: each piece starts at
// the first byte the reader has not taken, so that a record a piece ended inside comes whole
// in the next one. No piece is the size of a large file.
//
// Where it is safe, a piece is the file's own pages mapped into memory, which spares the
// copy a read() makes, the larger part of a load's time. Safe means the pages can neither
// vanish nor fail while they are read: the file is held under a read lease, so that nobody
// can open it for writing or truncate it until this is done, and each piece's pages are
// locked into memory first, so that a failing disk reports its error there instead of
// killing the program with SIGBUS when a page is touched. Where either cannot be had (the
// file is open for writing elsewhere, is another user's, lies on a file system without
// leases, or the lock limit is reached), the pieces are read into one buffer instead, and
// the bytes are the same. While a test has its own read function set, every byte goes
// through it.
class FilePieces {
public:
    // fd is open for reading only, at the file's start; size is the file's size when opened.
    FilePieces(int fd, std::size_t size);
    ~FilePieces();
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

    // Whether the last piece was mapped rather than read.
    bool Mapped() const { return mapped_; }

private:
    bool NextMapped(std::string_view& piece);
    bool NextRead(std::string_view& piece, int& error);
    void Unmap();
    void StopMapping();

    int fd_;
    std::size_t size_;
    std::size_t start_ = 0; // the file offset of the first byte not taken
    std::size_t toCome_;
    std::size_t taken_ = 0;
    std::size_t lastLength_ = 0; // of the last piece
    bool mapped_ = false;        // pieces are mapped, under a lease

    // Mapped: the window of the file now mapped.
    void* mapping_ = nullptr;
    std::size_t mappedLength_ = 0;
    std::size_t window_;

    // Read: the buffer holds the bytes not taken of the last piece, then what is read next.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t held_ = 0;
};
