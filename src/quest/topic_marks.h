#pragma once

#include <cstddef>
#include <string_view>

// The game marks a journal text's topics with '@' before and '#' after, and some texts hold a
// DEL; none of the three belongs to the text the player reads.

// Copies text into out without any '@', '#' or DEL; out must have room for text.size() + 16
// bytes, as up to sixteen past the kept ones may be stored. The bytes kept.
std::size_t DropTopicMarks(std::string_view text, char* out);

// The two ways DropTopicMarks works, exposed so that the tests hold each to the other: with
// SSSE3's byte shuffle, where the processor has it, and with SSE2 or plain words.
namespace topic_marks {
bool CanShuffle();
std::size_t DropByShuffle(std::string_view text, char* out); // only where CanShuffle()
std::size_t DropByRuns(std::string_view text, char* out);
} // namespace topic_marks
