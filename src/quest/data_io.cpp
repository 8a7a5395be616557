#include "quest/data_io.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Where the first 0 byte of the length bytes at block is; length when none is. The bytes from
// block to end may all be read. They go sixteen at a time where the processor compares that
// many at once, which costs less than memchr's call for a record's short blocks, then a word
// at a time.
std::size_t FirstZero(const char* block, std::size_t length, const char* end) {
    static_assert(std::endian::native == std::endian::little, "byte k of a word is bits 8k on");
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Sixteen bytes are read from at while at is below both the length and the last place
    // that leaves sixteen before end.
    const auto readable = static_cast<std::size_t>(end - block);
    const std::size_t stop = std::min(length, readable >= 16 ? readable - 15 : 0);
    for (; at + 48 < stop; at += 64) {
        __m128i a, b, c, d;
        std::memcpy(&a, block + at, 16);
        std::memcpy(&b, block + at + 16, 16);
        std::memcpy(&c, block + at + 32, 16);
        std::memcpy(&d, block + at + 48, 16);
        const __m128i any = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0) {
            break;
        }
    }
    for (; at < stop; at += 16) {
        __m128i piece;
        std::memcpy(&piece, block + at, 16);
        const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(piece, zero)));
        if (zeros != 0) {
            return std::min(length, at + static_cast<std::size_t>(std::countr_zero(zeros)));
        }
    }
#else
    (void)end;
#endif
    for (; at + 8 <= length; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, block + at, 8);
        // The high bit of the first 0 byte is the lowest bit set; bits above it may be wrong.
        const std::uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
        if (zeros != 0) {
            return at + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
        }
    }
    while (at < length && block[at] != '\0') {
        ++at;
    }
    return std::min(at, length);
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
    const std::size_t nul = FirstZero(block.data(), length, bytes_.data() + bytes_.size());
    if (nul == block.size()) {
        failed_ = true;
        return {};
    }
    pos_ += length;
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
