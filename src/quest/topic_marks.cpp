#include "quest/topic_marks.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define TOLVANE_BYTE_SHUFFLE 1
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

bool IsMark(char c) {
    return c == '@' || c == '#' || c == '\x7F';
}

// The last bytes, fewer than sixteen, one at a time and without a branch on each.
std::size_t DropOneByOne(const char* from, std::size_t size, char* out) {
    std::size_t kept = 0;
    for (std::size_t in = 0; in < size; ++in) {
        out[kept] = from[in];
        kept += IsMark(from[in]) ? 0u : 1u;
    }
    return kept;
}

// The places of c in word: the high bit of every byte that is c, and of no other.
[[maybe_unused]] std::uint64_t PlacesOf(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t x = word ^ (0x0101010101010101u * c);
    return ~(((x & kLows) + kLows) | x | kLows);
}

// Bit k set where byte k of the sixteen at bytes is a mark.
unsigned MarksIn16(const char* bytes) {
#if defined(__SSE2__)
    __m128i piece;
    std::memcpy(&piece, bytes, 16);
    const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(piece, _mm_set1_epi8('@')),
                                                    _mm_cmpeq_epi8(piece, _mm_set1_epi8('#'))),
                                       _mm_cmpeq_epi8(piece, _mm_set1_epi8(0x7F)));
    return static_cast<unsigned>(_mm_movemask_epi8(marks));
#else
    unsigned mask = 0;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + 8 * half, 8);
        const std::uint64_t marks =
            (PlacesOf(word, '@') | PlacesOf(word, '#') | PlacesOf(word, 0x7F)) >> 7;
        // Each byte's low bit gathered into the top byte, byte k's as bit k.
        mask |= static_cast<unsigned>((marks * 0x0102040810204080u) >> 56) << (8 * half);
    }
    return mask;
#endif
}

#if defined(TOLVANE_BYTE_SHUFFLE)
// For each set of marks among eight bytes (bit k: byte k is one), the places of the bytes
// kept, in order, then 0x80, which the shuffle turns into a zero byte; and how many are kept.
struct KeptPlaces {
    alignas(8) std::array<std::array<unsigned char, 8>, 256> places{};
    std::array<unsigned char, 256> count{};
};

constexpr KeptPlaces MakeKeptPlaces() {
    KeptPlaces kept;
    for (unsigned marks = 0; marks < 256; ++marks) {
        unsigned char n = 0;
        for (unsigned char k = 0; k < 8; ++k) {
            if ((marks >> k & 1u) == 0) {
                kept.places[marks][n++] = k;
            }
        }
        kept.count[marks] = n;
        for (unsigned k = n; k < 8; ++k) {
            kept.places[marks][k] = 0x80;
        }
    }
    return kept;
}

constexpr KeptPlaces kKeptPlaces = MakeKeptPlaces();
#endif

} // namespace

bool topic_marks::CanShuffle() {
#if defined(TOLVANE_BYTE_SHUFFLE)
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

#if defined(TOLVANE_BYTE_SHUFFLE)
// Marks come a few to a sentence, at places no branch predicts: each eight bytes are shuffled
// into their kept ones, found from a table by their marks, with no branch on a mark at all.
__attribute__((target("ssse3"))) std::size_t topic_marks::DropByShuffle(std::string_view text,
                                                                        char* out) {
    const char* from = text.data();
    const std::size_t size = text.size();
    const __m128i eight = _mm_set1_epi8(8);
    std::size_t kept = 0;
    std::size_t in = 0;
    for (; in + 16 <= size; in += 16) {
        const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + in));
        const unsigned marks = MarksIn16(from + in);
        const unsigned low = marks & 0xFFu;
        const unsigned high = marks >> 8;
        const __m128i lowPlaces =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeptPlaces.places[low].data()));
        // The high eight's places count from the piece's eighth byte; 0x80 + 8 is a zero still.
        const __m128i highPlaces = _mm_add_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeptPlaces.places[high].data())),
            eight);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept),
                         _mm_shuffle_epi8(piece, lowPlaces));
        kept += kKeptPlaces.count[low];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept),
                         _mm_shuffle_epi8(piece, highPlaces));
        kept += kKeptPlaces.count[high];
    }
    return kept + DropOneByOne(from + in, size - in, out + kept);
}
#else
std::size_t topic_marks::DropByShuffle(std::string_view text, char* out) {
    return DropByRuns(text, out);
}
#endif

// The marks are found sixteen bytes at a time, and the runs of bytes between them copied
// sixteen at a time, with no test of each byte. A run's last copy may store bytes past its
// end, which the next run overwrites.
std::size_t topic_marks::DropByRuns(std::string_view text, char* out) {
    static_assert(std::endian::native == std::endian::little, "byte k of a word is bits 8k on");
    const std::size_t size = text.size();
    const char* from = text.data();
    std::size_t kept = 0;   // the bytes placed in out
    std::size_t placed = 0; // the text's bytes before this are placed or dropped
    // Places the text's bytes from placed up to end, which is a mark.
    const auto placeUpTo = [&](std::size_t end) {
        std::size_t at = placed;
        for (; at < end && at + 16 <= size; at += 16) {
            std::memcpy(out + kept + (at - placed), from + at, 16);
        }
        for (; at < end; ++at) {
            out[kept + (at - placed)] = from[at];
        }
        kept += end - placed;
        placed = end + 1;
    };
    std::size_t in = 0;
    for (; in + 16 <= size; in += 16) {
        for (unsigned marks = MarksIn16(from + in); marks != 0; marks &= marks - 1) {
            placeUpTo(in + static_cast<std::size_t>(std::countr_zero(marks)));
        }
    }
    // Past the last mark of the whole pieces: the rest of those, then the last bytes.
    if (placed < in) {
        std::memcpy(out + kept, from + placed, in - placed);
        kept += in - placed;
    }
    return kept + DropOneByOne(from + in, size - in, out + kept);
}

std::size_t DropTopicMarks(std::string_view text, char* out) {
    static const bool shuffle = topic_marks::CanShuffle();
    return shuffle ? topic_marks::DropByShuffle(text, out) : topic_marks::DropByRuns(text, out);
}
