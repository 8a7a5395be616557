#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads the data file's fields from the file's bytes in memory. Every read is checked
// against the end of the bytes: a read that would pass it reads nothing and marks the
// reader failed, and every later read fails too.
class DataReader {
public:
    explicit DataReader(std::string_view bytes) : bytes_(bytes) {}

    std::uint32_t ReadUInt32();
    // A text block: a 32-bit length L counting a terminating 0 byte, then L bytes. The text
    // is the bytes before the first 0. A length of 0, a block past the end, or a block
    // without a 0 byte fails.
    std::string ReadTextBlock();

    bool Failed() const { return failed_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Collects the data file's bytes in memory, to be written in one go.
class DataWriter {
public:
    void WriteUInt32(std::uint32_t value);
    void WriteTextBlock(std::string_view text);

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};
