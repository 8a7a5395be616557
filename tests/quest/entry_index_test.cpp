#include "quest/entry_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(EntryIndex, findsEveryTextAfterGrowingAndKeepsTheFirstOfEachText) {
    std::vector<std::unique_ptr<GQuestRec>> records;
    EntryIndex index(0); // far too small: every entry beyond the first few makes it grow
    for (int i = 0; i < 2000; ++i) {
        records.push_back(
            std::make_unique<GQuestRec>("", "text " + std::to_string(i % 1500), qkFreeEntry));
        // A repeated text stays with the first entry that had it, and Add names that one.
        EXPECT_EQ(index.Add(records.back().get()),
                  records[static_cast<std::size_t>(i % 1500)].get());
    }
    for (int i = 0; i < 1500; ++i) {
        EXPECT_EQ(index.Find("text " + std::to_string(i)),
                  records[static_cast<std::size_t>(i)].get());
    }
    EXPECT_EQ(index.Find("text 1500"), nullptr);
    EXPECT_EQ(index.Find(""), nullptr);
}

} // namespace
