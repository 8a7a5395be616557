#include "quest/topic_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string WithoutMarks(const std::string& text) {
    std::string kept;
    for (const char c : text) {
        if (c != '@' && c != '#' && c != '\x7F') {
            kept += c;
        }
    }
    return kept;
}

// Texts of every length around the pieces of sixteen and eight, sparse and dense in marks,
// each in a block of exactly its size and written to one of exactly the room it is promised,
// so that AddressSanitizer sees any byte read or stored outside them.
TEST(TopicMarks, eachWayKeepsExactlyTheBytesThatAreNoMarks) {
    std::mt19937 random(1251);
    const std::string alphabet = std::string("@#\x7F") + "ab\xC0\xFF\x80 ";
    for (const unsigned marksInTen : {0u, 1u, 5u, 10u}) {
        for (std::size_t size = 0; size <= 80; ++size) {
            for (int sample = 0; sample < 20; ++sample) {
                std::vector<char> text(size);
                for (char& c : text) {
                    const bool mark = random() % 10 < marksInTen;
                    c = mark ? alphabet[random() % 3] : alphabet[3 + random() % 5];
                }
                const std::string expected = WithoutMarks(std::string(text.begin(), text.end()));
                const std::string_view view(text.data(), size);
                std::vector<char> out(size + 16);
                const std::size_t byRuns = topic_marks::DropByRuns(view, out.data());
                ASSERT_EQ(std::string(out.data(), byRuns), expected) << size;
                if (topic_marks::CanShuffle()) {
                    const std::size_t byShuffle = topic_marks::DropByShuffle(view, out.data());
                    ASSERT_EQ(std::string(out.data(), byShuffle), expected) << size;
                }
                ASSERT_EQ(std::string(out.data(), DropTopicMarks(view, out.data())), expected);
            }
        }
    }
}

} // namespace
