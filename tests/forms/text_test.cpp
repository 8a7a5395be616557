/*
 * Checks that text held as code page 1251 bytes passes through the controls and back unchanged
 * while Qt shows it as Unicode. The parameterised tests run the same steps on an edit and a memo
 * through Field, a set of callbacks that hides which control is behind it. SetUp creates the form,
 * lets the case build its field on it and then shows it. The remaining tests cover memo line
 * breaks, change events and wrapping, then captions and the font.
 */
#include "core/cp1251.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/form.h"
#include "forms/group_box.h"
#include "forms/label.h"
#include "support/gui_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <functional>
#include <memory>

namespace {

// Every byte but NUL; CR and LF are line breaks in a memo and come back as CR LF.
std::string AllBytes() {
    std::string bytes;
    // An int counter is needed, since one of a byte's size would wrap from 255 to 0 and the loop
    // would never end.
    for (int b = 1; b <= 255; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

// Works on its own copy and leaves 253 of the 255 bytes of AllBytes.
std::string WithoutLineBreaks(std::string bytes) {
    std::erase(bytes, '\r');
    std::erase(bytes, '\n');
    return bytes;
}

// One text field, TEdit or TMemo, behind the same small interface.
struct Field {
    std::function<void(const std::string&)> set;
    std::function<std::string()> get;
    std::function<void(bool)> setReadOnly;
    QWidget* widget;
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct FieldCase {
    const char* name;
    std::function<Field(TForm&)> make;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FieldCase.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFieldTest : public ::testing::TestWithParam<FieldCase> {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>();
        form->SetClientSize(300, 200);
        field = GetParam().make(*form);
        form->Show();
    }
    std::unique_ptr<TForm> form;
    Field field;
};

TEST_P(TextFieldTest, everyByteRoundTrips) {
    const std::string bytes = WithoutLineBreaks(AllBytes());
    field.set(bytes);
    EXPECT_EQ(field.get(), bytes);
}

TEST_P(TextFieldTest, cyrillicShowsAndTypedCharacterOutsideCodePageBecomesQuestionMark) {
    field.set(Cp1251("Квест"));
    // A property the widget lacks reads as an empty string, so only one side can match: plainText
    // for the memo, text for the edit.
    EXPECT_TRUE(field.widget->property("plainText").toString() == QString::fromUtf8("Квест") ||
                field.widget->property("text").toString() == QString::fromUtf8("Квест"));
    field.set("");
    field.widget->setFocus();
    // The first two characters exist in the code page and the last two do not. The emoji takes two
    // UTF-16 units but must give one question mark, so four bytes come back.
    TypeText(field.widget, QString::fromUtf8("Ж€✓😀"));
    EXPECT_EQ(field.get(), Cp1251("Ж€") + "??");
}

// Read-only blocks typing and both delete keys. The text is set from code before the field is
// locked.
TEST_P(TextFieldTest, readOnlyCannotBeChangedByUser) {
    field.set("kept");
    field.setReadOnly(true);
    field.widget->setFocus();
    TypeText(field.widget, "typed");
    QTest::keyClick(field.widget, Qt::Key_Backspace);
    QTest::keyClick(field.widget, Qt::Key_Delete);
    EXPECT_EQ(field.get(), "kept");
}

const FieldCase kFields[] = {
    {"edit",
     [](TForm& form) {
         auto* edit = new TEdit(&form);
         edit->SetBounds(0, 0, 300, 21);
         // The callbacks copy the pointer, as the local variable ends with this lambda.
         return Field{[edit](const std::string& s) { edit->SetText(s); },
                      [edit] { return edit->Text(); }, [edit](bool on) { edit->SetReadOnly(on); },
                      edit->Widget()};
     }},
    {"memo",
     [](TForm& form) {
         auto* memo = new TMemo(&form);
         memo->SetBounds(0, 0, 300, 100);
         return Field{[memo](const std::string& s) { memo->SetText(s); },
                      [memo] { return memo->Text(); }, [memo](bool on) { memo->SetReadOnly(on); },
                      memo->Widget()};
     }},
};

std::string FieldName(const ::testing::TestParamInfo<FieldCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Fields, TextFieldTest, ::testing::ValuesIn(kFields), FieldName);

TEST(MemoTest, lineBreaksReadBackAsCrLf) {
    TForm form;
    auto* memo = new TMemo(&form);
    // CR LF, a lone CR and a lone LF each count as one break. The final "\n\r\n" is therefore two
    // breaks, LF and then CR LF, and an empty line is kept.
    memo->SetText("a\r\nb\rc\nd\n\r\n");
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc\r\nd\r\n\r\n");
    memo->SetText(AllBytes());
    std::string expected = AllBytes();
    // Each search includes the following byte. The CR inserted here is followed by LF, so the next
    // search still finds the original CR before 0x0E. The expected text grows from 255 to 257
    // bytes.
    expected.replace(expected.find("\n\v"), 1, "\r\n"); // LF (0x0A) then 0x0B
    expected.replace(expected.find("\r\x0E"), 1, "\r\n");
    EXPECT_EQ(memo->Text(), expected);
}

// One change for the whole SetText and one for each typed character: 1 + 2 = 3.
TEST(MemoTest, onChangeFollowsEveryChangeTypedOrSet) {
    TForm form;
    auto* memo = new TMemo(&form);
    int changes = 0;
    memo->OnChange = [&changes](TObject*) { changes++; };
    memo->SetText("one");
    EXPECT_EQ(changes, 1);
    memo->Widget()->setFocus();
    TypeText(memo->Widget(), "ab");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(memo->Text(), "abone"); // the caret starts at the beginning
}

TEST(MemoTest, wrapsLongLinesWithoutChangingText) {
    TForm form;
    form.SetClientSize(200, 200);
    auto* memo = new TMemo(&form);
    memo->SetBounds(0, 0, 120, 150);
    const std::string words = "many words that cannot possibly stand on one narrow line";
    memo->SetText(words);
    form.Show();
    auto* editor = static_cast<QPlainTextEdit*>(memo->Widget());
    // The text has no line break, so it is a single block; more than one layout line in it can
    // only come from wrapping.
    EXPECT_GT(editor->document()->firstBlock().layout()->lineCount(), 1);
    EXPECT_EQ(memo->Text(), words);
}

// The captions are read back as bytes, and the window and label also as Qt's Unicode text. The
// leading space of the form's caption must survive.
TEST(CaptionTest, captionsRoundTripCyrillic) {
    TForm form;
    form.SetCaption(Cp1251(" Редактирование квеста"));
    auto* label = new TLabel(&form);
    label->SetCaption(Cp1251("Наименование"));
    auto* button = new TBitBtn(&form);
    button->SetCaption(Cp1251("Сохранить"));
    EXPECT_EQ(form.Caption(), Cp1251(" Редактирование квеста"));
    EXPECT_EQ(form.Widget()->windowTitle(), QString::fromUtf8(" Редактирование квеста"));
    EXPECT_EQ(static_cast<QLabel*>(label->Widget())->text(), QString::fromUtf8("Наименование"));
    EXPECT_EQ(button->Caption(), Cp1251("Сохранить"));
}

TEST(FontTest, everyControlUsesCondensedElevenPixelFont) {
    TForm form;
    auto* box = new TGroupBox(&form);
    auto* label = new TLabel(box);
    // QFontInfo describes the font actually found, which may differ from the one requested. The
    // label sits inside a box, so the font must also reach nested controls.
    const QFontInfo info(label->Widget()->font());
    EXPECT_EQ(info.pixelSize(), 11);
    // Accepts either the condensed family itself or the regular family narrowed to a stretch of
    // 87.
    EXPECT_TRUE(info.family() == "DejaVu Sans Condensed" ||
                (info.family() == "DejaVu Sans" && label->Widget()->font().stretch() == 87))
        << info.family().toStdString();
}

} // namespace
