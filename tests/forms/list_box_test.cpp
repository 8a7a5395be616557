#include "forms/form.h"
#include "forms/list_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <memory>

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

    QListWidget* Widget() const { return static_cast<QListWidget*>(list->Widget()); }
    QPoint Row(int i) const { return Widget()->visualItemRect(Widget()->item(i)).center(); }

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

TEST_F(ListBoxTest, modelShowsItemTextsAndTakesNewOnes) {
    list->AddItem("\xCA\xE2\xE5\xF1\xF2", &records[0]);
    const QAbstractItemModel* model = Widget()->model();
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QString("item 1"));
    EXPECT_EQ(model->data(model->index(3, 0), Qt::EditRole).toString(), QString::fromUtf8("Квест"));
    EXPECT_EQ(list->Object(3), &records[0]);

    Widget()->model()->setData(model->index(2, 0), QString("renamed"));
    EXPECT_EQ(list->Item(2), "renamed");
    EXPECT_EQ(Widget()->item(2)->text(), QString("renamed"));
    EXPECT_EQ(list->Object(2), &records[2]);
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

TEST_F(ListBoxTest, indexOutOfRangeIsReportedAsError) {
    EXPECT_THROW(list->Object(3), std::exception);
    EXPECT_THROW(list->Item(-1), std::exception);
}

} // namespace
