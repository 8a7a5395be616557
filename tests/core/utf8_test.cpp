#include "core/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

TEST(Utf8, everyLengthRoundTrips) {
    for (const char32_t c : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\uD7FF', U'\uE000',
                             U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
        std::string bytes;
        AppendUtf8(bytes, c);
        std::size_t i = 0;
        EXPECT_EQ(NextUtf8(bytes, i), std::optional<char32_t>(c)) << static_cast<unsigned>(c);
        EXPECT_EQ(i, bytes.size());
    }
}

TEST(Utf8, malformedSequencesAreRefusedWhereTheyStart) {
    const char* const malformed[] = {
        "\x80",             // a stray continuation byte
        "\xC2",             // cut
        "\xE2\x82",         // cut
        "\xC2\x41",         // a missing continuation byte
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong '/'
        "\xF0\x82\x82\xAC", // overlong U+20AC
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xF8\x88\x80\x80", // no such lead byte
    };
    for (const char* bytes : malformed) {
        std::size_t i = 0;
        EXPECT_EQ(NextUtf8(bytes, i), std::nullopt) << bytes;
        EXPECT_EQ(i, 0u);
        EXPECT_FALSE(IsUtf8(std::string("ok") + bytes));
    }
    // Cut by the end of the text, however the bytes after it would go on.
    const std::string_view cut("\xE2\x82\xAC", 2);
    std::size_t at = 0;
    EXPECT_EQ(NextUtf8(cut, at), std::nullopt);
    EXPECT_TRUE(IsUtf8("Квест \xE2\x82\xBD \xF0\x9F\x93\x9C"));
}
