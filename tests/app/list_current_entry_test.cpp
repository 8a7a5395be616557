// The entry the list's panes and its note command stand on while several entries can be
// selected: the current one while it is selected, else the first selected.

#include "main_window_fixture.h"

#include <QTest>

namespace {

TEST_F(MainWindowTest, ctrlClickTakingOutTheCurrentEntryMovesThePanesAndTheNoteToASelectedOne) {
    {
        SampleBook sample;
        for (const char* text : {"Первая", "Вторая", "Третья"}) {
            sample.Entry(text);
        }
        sample.Save();
    }
    Start();
    ClickItem(0);
    ClickItem(2, Qt::ControlModifier);
    ASSERT_EQ(Panes()[4], Cp1251("Третья"));

    ClickItem(2, Qt::ControlModifier); // out of the selection, still the list's current row
    ASSERT_EQ(form->SelectedEntries(), std::vector<GQuestRec*>{Record("Первая")});
    EXPECT_EQ(Panes()[4], Cp1251("Первая"));
    OnNextModal([](QWidget*) {
        TypeIntoDialog("", "заметка");
        QTest::mouseClick(EditForm->BitBtn1->Widget(), Qt::LeftButton);
    });
    Press(Qt::Key_F2);
    EXPECT_EQ(Record("Первая")->Note, Cp1251("заметка"));
    EXPECT_EQ(Record("Третья")->Note, "");
    EXPECT_EQ(Panes()[5], Cp1251("заметка"));

    ClickItem(0, Qt::ControlModifier); // nothing selected: nothing to stand on
    EXPECT_TRUE(form->SelectedEntries().empty());
    EXPECT_EQ(Panes()[4], "");
    EXPECT_FALSE(form->Button30->Enabled());
}

} // namespace
