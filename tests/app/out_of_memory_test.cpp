// A command that runs out of memory ends with a message the user can read, and the program
// goes on.

#include "box_answers.h"

#include "core/cp1251.h"
#include "forms/application.h"
#include "forms/button.h"
#include "forms/form.h"

#include <gtest/gtest.h>

#include <QTest>

#include <new>

namespace {

TEST(OutOfMemory, commandEndsWithTheMessageAndTheWindowStays) {
    TForm form;
    form.SetClientSize(200, 100);
    form.Show();
    auto* button = new TButton(&form);
    int runs = 0;
    button->OnClick = [&runs](TObject*) {
        ++runs;
        throw std::bad_alloc();
    };
    {
        BoxAnswers boxes({"OK"});
        QTest::mouseClick(button->Widget(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Недостаточно памяти"});
    }
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(form.Visible());
}

} // namespace
