#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A hash of a stream of bytes, fed in pieces of any size: the same bytes give the same value
// however they were cut. The book tells one content from another by it, as the hash of what
// a save writes, so that it keeps no second copy of itself. Eight lanes, each a bijection of
// its state for every word, so that hashing keeps up with reading and a stream that differs in
// one word always gives another value.
class ContentHash {
public:
    void Add(std::string_view bytes);

    struct Value {
        std::uint64_t size = 0;
        std::array<std::uint64_t, 8> lanes{};
        bool operator==(const Value&) const = default;
    };
    // The value of the bytes added so far; more may be added after.
    Value Result() const;

private:
    static constexpr std::size_t kBlock = 64;
    void AddBlock(const char* block);

    Value value_;
    std::array<char, kBlock> pending_{}; // the bytes after the last whole block
    std::size_t pendingSize_ = 0;
};
