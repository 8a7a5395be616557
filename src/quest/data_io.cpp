#include "quest/data_io.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// Where the first 0 byte of bytes is; bytes.size() when none is. Most blocks are short (a
// date, an empty note): those are looked through here, a word at a time, which costs less
// than memchr's call.
std::size_t FirstZero(std::string_view bytes) {
    static_assert(std::endian::native == std::endian::little, "byte k of a word is bits 8k on");
    const std::size_t size = bytes.size();
    if (size > 64) {
        const void* zero = std::memchr(bytes.data(), 0, size);
        return zero == nullptr
                   ? size
                   : static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data());
    }
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        // The high bit of the first 0 byte is the lowest bit set; bits above it may be wrong.
        const std::uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
        if (zeros != 0) {
            return at + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
        }
    }
    while (at < size && bytes[at] != '\0') {
        ++at;
    }
    return at;
}

} // namespace

std::uint32_t DataReader::FailShortValue() {
    ranOut_ = ranOut_ || (!failed_ && bytesToCome_ >= 4 - (bytes_.size() - pos_));
    failed_ = true;
    return 0;
}

std::string_view DataReader::ReadTextBlock() {
    const std::uint32_t length = ReadUInt32();
    if (failed_ || length == 0 || bytes_.size() - pos_ < length) {
        ranOut_ =
            ranOut_ || (!failed_ && length != 0 && bytesToCome_ >= length - (bytes_.size() - pos_));
        failed_ = true;
        return {};
    }
    const std::string_view block = bytes_.substr(pos_, length);
    const std::size_t nul = FirstZero(block);
    if (nul == block.size()) {
        failed_ = true;
        return {};
    }
    pos_ += length;
    if (nul != length - 1) {
        ++inexactFields_;
    }
    return block.substr(0, nul);
}

DataWriter::DataWriter(Output output)
    : output_(std::move(output)), buffer_(std::make_unique_for_overwrite<char[]>(kChunkSize)) {}

bool DataWriter::Finish() {
    if (used_ > 0) {
        HandOver();
    }
    return !failed_;
}

void DataWriter::AppendAcrossChunks(const char* data, std::size_t size) {
    // A field that does not fit is split: every chunk but the last is full.
    while (size > 0) {
        const std::size_t part = std::min(size, kChunkSize - used_);
        std::memcpy(buffer_.get() + used_, data, part);
        used_ += part;
        data += part;
        size -= part;
        if (used_ == kChunkSize) {
            HandOver();
        }
    }
}

void DataWriter::HandOver() {
    if (!failed_) {
        failed_ = !output_(std::string_view(buffer_.get(), used_));
    }
    handed_ += used_;
    used_ = 0;
}
