#include "quest/content_hash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

std::uint64_t Step(std::uint64_t lane, std::uint64_t word) {
    return std::rotl((lane ^ word) * 0x9E3779B97F4A7C15ULL, 31);
}

} // namespace

void ContentHash::AddBlock(const char* block) {
    for (std::size_t i = 0; i < value_.lanes.size(); ++i) {
        std::uint64_t word = 0;
        std::memcpy(&word, block + i * 8, 8);
        value_.lanes[i] = Step(value_.lanes[i], word);
    }
}

void ContentHash::Add(std::string_view bytes) {
    value_.size += bytes.size();
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    if (pendingSize_ > 0) {
        const std::size_t part = std::min(left, kBlock - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, at, part);
        pendingSize_ += part;
        at += part;
        left -= part;
        if (pendingSize_ < kBlock) {
            return;
        }
        AddBlock(pending_.data());
        pendingSize_ = 0;
    }
    // In locals: a store to a member could alias the bytes and hold every load back.
    std::array<std::uint64_t, 8> lanes = value_.lanes;
    for (; left >= kBlock; at += kBlock, left -= kBlock) {
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            std::uint64_t word = 0;
            std::memcpy(&word, at + i * 8, 8);
            lanes[i] = Step(lanes[i], word);
        }
    }
    value_.lanes = lanes;
    std::memcpy(pending_.data(), at, left);
    pendingSize_ = left;
}

ContentHash::Value ContentHash::Result() const {
    // The last bytes padded with zeros: the size tells them from a stream that holds the zeros.
    ContentHash last = *this;
    if (last.pendingSize_ > 0) {
        std::memset(last.pending_.data() + last.pendingSize_, 0, kBlock - last.pendingSize_);
        last.AddBlock(last.pending_.data());
    }
    return last.value_;
}
