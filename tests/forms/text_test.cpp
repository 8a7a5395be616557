#include "core/cp1251.h"
#include "forms/edits.h"
#include "forms/form.h"
#include "support/gui_helpers.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

namespace {

std::string AllBytes() {
    std::string bytes;
    for (int b = 1; b <= 255; ++b) {
        if (b != '\r' && b != '\n') {
            bytes.push_back(static_cast<char>(b));
        }
    }
    return bytes;
}

TEST(TextTest, edit_roundTripsEveryByte) {
    TForm form;
    auto* edit = new TEdit(&form);
    edit->SetText(AllBytes());
    EXPECT_EQ(edit->Text(), AllBytes());
}

} // namespace
