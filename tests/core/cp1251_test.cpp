#include "core/cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, everyByteRoundTripsThroughUnicode) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(static_cast<unsigned char>(Cp1251FromUnicode(Cp1251ToUnicode(byte))), byte) << b;
    }
}

TEST(Cp1251, programTextsConvertFromUtf8) {
    EXPECT_EQ(Cp1251("Ёж №1 «да»"), "\xA8\xE6 \xB9\x31 \xAB\xE4\xE0\xBB");
    EXPECT_EQ(Cp1251ToUtf8("\xCA\xE2\xE5\xF1\xF2"), "Квест");
}

TEST(Cp1251, characterWithoutByteBecomesQuestionMark) {
    EXPECT_EQ(Cp1251("a\xE2\x82\xBD"
                     "b"),
              "a?b");               // the rouble sign
    EXPECT_EQ(Cp1251("\xFF"), "?"); // not UTF-8 at all
}

TEST(Cp1251, eachByteOfMalformedUtf8BecomesQuestionMark) {
    // An overlong '/' must not slip through as one, nor a cut sequence eat what follows it.
    EXPECT_EQ(Cp1251("\xC0\xAF"), "??");
    EXPECT_EQ(Cp1251("\xD0"
                     "a"),
              "?a");
    EXPECT_EQ(Cp1251("\xED\xA0\x80"), "???"); // a surrogate
}
