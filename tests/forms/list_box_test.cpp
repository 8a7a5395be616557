#include "forms/form.h"
#include "forms/list_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>();
        form->SetClientSize(200, 200);
        list = new TListBox(form.get());
        list->SetBounds(0, 0, 200, 200);
        list->SetItemHeight(13);
        for (int i = 0; i < 3; ++i) {
            list->AddItem("item " + std::to_string(i), &records[i]);
        }
        list->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, list);
            clicks.push_back(list->ItemIndex());
        };
        form->Show();
        QCoreApplication::processEvents();
    }

    QListView* Widget() const { return static_cast<QListView*>(list->Widget()); }
    QModelIndex Index(int i) const { return Widget()->model()->index(i, 0); }
    QPoint Row(int i) const { return Widget()->visualRect(Index(i)).center(); }
    QString Shown(int i) const { return Index(i).data().toString(); }

    std::unique_ptr<TForm> form;
    TListBox* list = nullptr;
    int records[3] = {};
    std::vector<int> clicks;
};

TEST_F(ListBoxTest, userChangesSelectionByMouseAndKeyboardRaisesClick) {
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, Row(1));
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, Row(1));
    QTest::keyClick(Widget(), Qt::Key_Down);
    QTest::keyClick(Widget(), Qt::Key_Up);
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, Qt::ControlModifier, Row(1));
    QTest::mouseClick(Widget()->viewport(), Qt::RightButton, {}, Row(2));
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Object(1), &records[1]);
    EXPECT_EQ(list->Item(2), "item 2");
}

TEST_F(ListBoxTest, rowsShowTheirWindows1251TextsConverted) {
    const BookText quest = "\xCA\xE2\xE5\xF1\xF2";
    list->AddItem(&quest, &records[0]);
    list->AddItem(std::string("\xC4\xE5\xED\xFC ") + std::to_string(2), &records[1]);
    EXPECT_EQ(Shown(1), QString("item 1"));
    EXPECT_EQ(Shown(3), QString::fromUtf8("Квест"));
    EXPECT_EQ(Index(3).data(Qt::EditRole).toString(), QString::fromUtf8("Квест"));
    EXPECT_EQ(Shown(4), QString::fromUtf8("День 2")); // the list's own copy of a temporary
    EXPECT_EQ(list->Item(3), quest);
    EXPECT_EQ(list->Item(4), "\xC4\xE5\xED\xFC 2");
    EXPECT_EQ(list->Object(3), &records[0]);
    EXPECT_EQ(list->Object(4), &records[1]);
    EXPECT_FALSE(Widget()->model()->setData(Index(3), QString("renamed")));
    EXPECT_EQ(list->Item(3), quest);
    EXPECT_FALSE(Widget()->grab().isNull()); // drawing converts the texts of the shown rows
}

TEST_F(ListBoxTest, fillInOneUpdateThenSelectingByIndexShowsTheRow) {
    std::vector<BookText> texts;
    for (int i = 0; i < 20000; ++i) {
        texts.emplace_back("row " + std::to_string(i));
    }
    list->SetItemIndex(1);
    list->BeginUpdate();
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    for (BookText& text : texts) {
        list->AddItem(&text, &text);
    }
    list->EndUpdate();
    EXPECT_EQ(list->Count(), 20000);
    EXPECT_EQ(Widget()->model()->rowCount(), 20000);
    EXPECT_EQ(list->ItemIndex(), -1);

    list->SetItemIndex(15000);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->ItemIndex(), 15000);
    EXPECT_TRUE(Widget()->viewport()->rect().contains(Row(15000)));
    EXPECT_EQ(Shown(15000), QString("row 15000"));
    EXPECT_EQ(list->Object(15000), &texts[15000]);
    EXPECT_THROW(list->Item(20000), std::exception);
    EXPECT_TRUE(clicks.empty());

    // The user goes on from the row the program selected.
    QTest::keyClick(Widget(), Qt::Key_Down);
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, Row(14999));
    EXPECT_EQ(clicks, (std::vector<int>{15001, 14999}));
}

TEST_F(ListBoxTest, clickBelowItemsChangesNothing) {
    list->SetItemIndex(2);
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, QPoint(20, 180));
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, programSelectingAndClearingRaisesNothing) {
    list->SetItemIndex(1);
    EXPECT_EQ(list->ItemIndex(), 1);
    for (const int index : {-1, 3, 100}) {
        list->SetItemIndex(1);
        list->SetItemIndex(index);
        EXPECT_EQ(list->ItemIndex(), -1) << index;
    }
    list->SetItemIndex(0);
    list->Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Count(), 0);
    list->SetItemIndex(0);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, focusSelectsNothingAndDownThenSelectsFirst) {
    list->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Widget()->hasFocus());
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(clicks.empty());
    QTest::keyClick(Widget(), Qt::Key_Down);
    EXPECT_EQ(clicks, std::vector<int>{0});
}

// With several rows selectable, a change of the rows selected raises OnClick even where the
// same row stays the selected one and as many rows are selected; moving the current row alone
// raises nothing.
TEST_F(ListBoxTest, multiSelectRaisesClickForEveryChangeOfTheRows) {
    list->SetMultiSelect(true);
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, Row(2));
    QTest::keyClick(Widget(), Qt::Key_Up, Qt::ShiftModifier);
    ASSERT_EQ(list->SelectedIndexes(), (std::vector<int>{1, 2}));
    QTest::keyClick(Widget(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(clicks, (std::vector<int>{2, 1}));
    QTest::keyClick(Widget(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(list->SelectedIndexes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(clicks, (std::vector<int>{2, 1, 1}));
}

TEST_F(ListBoxTest, indexOutOfRangeIsReportedAsError) {
    EXPECT_THROW(list->Object(3), std::exception);
    EXPECT_THROW(list->Item(-1), std::exception);
}

} // namespace
