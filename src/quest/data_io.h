#pragma once

#include "quest/record_kind.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Reads the data file's fields from the file's bytes in memory. Every read is checked
// against the end of the bytes: a read that would pass it reads nothing and marks the
// reader failed, and every later read fails too. The bytes may be a part of the file, with
// more of it to come after them: a read that fails only for want of those is told apart.
class DataReader {
public:
    explicit DataReader(std::string_view bytes, std::size_t bytesToCome = 0)
        : bytes_(bytes), bytesToCome_(bytesToCome) {}

    // Inline, as the values are most of a record's fields.
    std::uint32_t ReadUInt32() {
        if (failed_ || bytes_.size() - pos_ < 4) {
            return FailShortValue();
        }
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
        pos_ += 4;
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    // A 32-bit value of which only the low byte counts, as a signed kind.
    RecordKind ReadKind() {
        return static_cast<RecordKind>(static_cast<std::int8_t>(ReadUInt32() & 0xFF));
    }
    // A 32-bit value, true when not 0.
    bool ReadFlag() { return ReadUInt32() != 0; }
    // A text block: a 32-bit length L counting a terminating 0 byte, then L bytes. The text
    // is the bytes before the first 0. A length of 0, a block past the end, or a block
    // without a 0 byte fails.
    // The text stays valid as long as the bytes given to the reader.
    std::string_view ReadTextBlock();

    bool Failed() const { return failed_; }
    // Whether the failed read would have fitted in the bytes that are to come.
    bool RanOut() const { return ranOut_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // Where the next read starts.
    std::size_t Position() const { return pos_; }

private:
    std::uint32_t FailShortValue();

    std::string_view bytes_;
    std::size_t bytesToCome_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    bool ranOut_ = false;
};

// Serialises the data file's fields into a buffer of kChunkSize bytes, reused, and hands
// each full buffer to its output as it fills, so that a book of any size is written in
// chunks of one size and never held whole in memory. Once the output has failed it is not
// called again, and nothing more is kept.
class DataWriter {
public:
    static constexpr std::size_t kChunkSize = std::size_t{1} << 20;
    // Writes bytes after those it was given before; false when that failed.
    using Output = std::function<bool(std::string_view bytes)>;

    explicit DataWriter(Output output);

    void WriteUInt32(std::uint32_t value) {
        const char le[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                            static_cast<char>((value >> 16) & 0xFF),
                            static_cast<char>((value >> 24) & 0xFF)};
        Append(le, 4);
    }
    void WriteTextBlock(std::string_view text) {
        WriteUInt32(static_cast<std::uint32_t>(text.size() + 1));
        Append(text.data(), text.size());
        Append("", 1);
    }
    // Hands the bytes still in the buffer to the output; false when any output failed.
    bool Finish();

    bool Failed() const { return failed_; }
    // The bytes written so far, handed over or not.
    std::uint64_t Size() const { return handed_ + used_; }

private:
    // Inline, for a book's millions of small fields; the buffer is never left full.
    void Append(const char* data, std::size_t size) {
        if (size < kChunkSize - used_) {
            std::memcpy(buffer_.get() + used_, data, size);
            used_ += size;
        } else {
            AppendAcrossChunks(data, size);
        }
    }
    void AppendAcrossChunks(const char* data, std::size_t size);
    void HandOver();

    Output output_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t handed_ = 0;
    bool failed_ = false;
};
