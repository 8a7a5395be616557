#include "core/book_text.h"
#include "core/pool_blocks.h"
#include "core/pooling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Pattern(std::size_t index, std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('A' + (index * 7 + i) % 26);
    }
    return text;
}

// The heap in use, and the pools' blocks in use, which are mapped apart from it.
std::size_t MemoryInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd + pool_blocks::Taken() * pool_blocks::kBytes;
}

} // namespace

// Texts share blocks: made, grown and freed in any order, short and long (past what a block
// takes), each keeps its own bytes.
TEST(BookText, textsMadeGrownAndFreedInAnyOrderKeepTheirBytes) {
    std::mt19937 random(1251);
    std::vector<std::pair<std::size_t, BookText>> live;
    std::size_t made = 0;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 4000; ++i, ++made) {
            const std::size_t size = 16 + random() % (i % 50 == 0 ? 5000 : 300);
            live.emplace_back(made, BookText(Pattern(made, size)));
        }
        std::shuffle(live.begin(), live.end(), random);
        live.resize(live.size() / 2);
        for (std::size_t i = 0; i < live.size(); i += 3) {
            auto& [index, text] = live[i];
            text.append(Pattern(index, text.size() + 40).substr(text.size()));
        }
        for (const auto& [index, text] : live) {
            ASSERT_EQ(text, Pattern(index, text.size()));
        }
    }
}

// A block is given back with its last text: a book's worth of texts, once gone, leaves at
// most the block still being filled.
TEST(BookText, freedTextsGiveTheirMemoryBack) {
    if (!kPooled) {
        // AddressSanitizer's own heap serves the texts, and the C library's counts stay 0.
        GTEST_SKIP() << "texts come from the heap under AddressSanitizer";
    }
    const std::size_t before = MemoryInUse();
    {
        std::vector<BookText> texts;
        texts.reserve(400000);
        for (std::size_t i = 0; i < 400000; ++i) {
            texts.emplace_back(Pattern(i, 100));
        }
        EXPECT_GT(MemoryInUse(), before + 40'000'000);
        std::shuffle(texts.begin(), texts.end(), std::mt19937(1251));
    }
    // The block being filled, at most, is left.
    EXPECT_LE(MemoryInUse(), before + pool_blocks::kBytes);
}

// The block being filled stays the pool's when its last text goes, and is filled anew: it is
// not handed to another taker of blocks, such as the record pool, while texts still land in it.
TEST(BookText, theBlockBeingFilledStaysThePoolsWhenItsTextsGo) {
    if (!kPooled) {
        GTEST_SKIP() << "texts come from the heap under AddressSanitizer";
    }
    // A thread of its own starts with no block being filled and none kept for reuse.
    std::thread([] {
        { const BookText first(Pattern(0, 100)); }
        void* other = pool_blocks::Take();
        std::vector<BookText> texts;
        for (std::size_t i = 0; i < 100; ++i) {
            texts.emplace_back(Pattern(i, 100));
        }
        std::memset(other, 0x5a, pool_blocks::kBytes);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_NE(pool_blocks::BlockOf(texts[i].data()), other) << "text " << i;
            EXPECT_EQ(texts[i], Pattern(i, 100)) << "text " << i;
        }
        pool_blocks::Give(other);
    }).join();
}
