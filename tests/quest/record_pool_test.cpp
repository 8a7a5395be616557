#include "core/pool_blocks.h"
#include "core/pooling.h"
#include "quest/quest_rec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The records of a book as the pool hands them out, each made to say which it is, so that a
// slot handed out twice, or a block given back while a record still lives in it, shows.
class RecordsOfABook {
public:
    ~RecordsOfABook() {
        if (!broken_) {
            FreeAtRandom(live_.size());
        }
    }

    void Make(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            auto* record = new GQuestRec("", "record " + std::to_string(nextId_), qkFreeEntry);
            record->Id = nextId_;
            record->OwnerId = ~nextId_;
            ++nextId_;
            live_.push_back(record);
        }
    }

    void FreeAtRandom(std::size_t count) {
        std::shuffle(live_.begin(), live_.end(), random_);
        for (std::size_t i = 0; i < count; ++i) {
            delete live_.back();
            live_.pop_back();
        }
    }

    // Frees every record but one in each block, in an order of chance.
    void KeepOneInEachBlock() {
        std::map<void*, std::vector<GQuestRec*>> byBlock;
        for (GQuestRec* record : live_) {
            byBlock[pool_blocks::BlockOf(record)].push_back(record);
        }
        live_.clear();
        for (auto& [block, records] : byBlock) {
            std::shuffle(records.begin(), records.end(), random_);
            live_.push_back(records.back());
            records.pop_back();
            for (GQuestRec* record : records) {
                delete record;
            }
        }
    }

    // Makes or frees one record at a time, by chance, never above count: blocks are given
    // single records back and filled again as they stand full, nearly full or just opened.
    bool WalkBelow(std::size_t count, std::size_t steps) {
        for (std::size_t step = 1; step <= steps; ++step) {
            if (live_.size() < count && random_() % 2 == 0) {
                Make(1);
            } else {
                std::swap(live_[random_() % live_.size()], live_.back());
                delete live_.back();
                live_.pop_back();
            }
            if (step % 2500 == 0 && !Consistent()) {
                return false;
            }
        }
        return true;
    }

    std::size_t Count() const { return live_.size(); }

    // Every record keeps its own bytes and slot, and the pool holds just the blocks the
    // records lie in. Once this fails the records are left alone: freeing them could crash.
    bool Consistent() {
        std::vector<GQuestRec*> slots = live_;
        std::sort(slots.begin(), slots.end());
        const bool distinct = std::adjacent_find(slots.begin(), slots.end()) == slots.end();
        std::size_t damaged = 0;
        std::size_t blocks = 0;
        void* lastBlock = nullptr;
        for (GQuestRec* record : slots) {
            if (record->Kind != qkFreeEntry || record->OwnerId != ~record->Id ||
                record->Text != "record " + std::to_string(record->Id)) {
                ++damaged;
            }
            void* block = pool_blocks::BlockOf(record);
            blocks += block != lastBlock ? 1 : 0;
            lastBlock = block;
        }
        const bool blocksAgree = !kPooled || pool_blocks::Taken() == blocks;
        EXPECT_TRUE(distinct) << "a slot handed out twice";
        EXPECT_EQ(damaged, 0u) << "records overwritten";
        EXPECT_TRUE(blocksAgree) << pool_blocks::Taken() << " blocks taken for records in "
                                 << blocks;
        broken_ = !distinct || damaged > 0 || !blocksAgree;
        return !broken_;
    }

private:
    std::vector<GQuestRec*> live_;
    std::uint32_t nextId_ = 1;
    std::mt19937 random_{1251};
    bool broken_ = false;
};

// A book large enough to fill whole blocks of records, whose records are then freed and
// made again at random: every block that was full takes records back and is filled again.
TEST(RecordPool, aBookFillingWholeBlocksKeepsEveryRecordThroughFreesAtRandom) {
    // A thread of its own starts with no block of records, nor any block kept for reuse.
    std::thread([] {
        RecordsOfABook book;
        // The records a block holds: those made before a second block is taken.
        std::size_t perBlock = pool_blocks::kBytes / sizeof(GQuestRec);
        if (kPooled) {
            while (pool_blocks::Taken() < 2) {
                book.Make(1);
            }
            perBlock = book.Count() - 1;
            ASSERT_GT(perBlock, 10000u);
        }
        constexpr std::size_t kBlocks = 4;
        book.Make(kBlocks * perBlock - book.Count());
        if (!book.Consistent()) {
            return;
        }

        // Every block full; given records back, each is open again with as many free slots
        // as it was given, and is given back with its last record, not before.
        book.FreeAtRandom(book.Count() / 2);
        if (!book.Consistent()) {
            return;
        }
        book.KeepOneInEachBlock();
        if (!book.Consistent()) {
            return;
        }

        // Filled again, then freed and filled at random: every free slot is taken before a
        // block beyond the full ones.
        const auto fillsItsBlocks = [&book] {
            return book.Consistent() && (!kPooled || pool_blocks::Taken() == kBlocks);
        };
        book.Make(kBlocks * perBlock - book.Count());
        EXPECT_TRUE(fillsItsBlocks());
        for (std::size_t round = 0; round < 3; ++round) {
            const std::size_t freed = book.Count() / (2 + round);
            book.FreeAtRandom(freed);
            if (!book.Consistent()) {
                return;
            }
            book.Make(freed);
            EXPECT_TRUE(fillsItsBlocks()) << "round " << round;
        }
        if (!book.WalkBelow(kBlocks * perBlock, 20000)) {
            return;
        }
        EXPECT_TRUE(fillsItsBlocks());
        book.FreeAtRandom(book.Count());
        EXPECT_EQ(pool_blocks::Taken(), 0u);
    }).join();
}

} // namespace
