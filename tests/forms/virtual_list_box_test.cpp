/*
 * Checks a TVirtualListBox on a shown form, through its setters and through simulated mouse and
 * keyboard input. The fixture supplies row texts by callback and logs the ItemIndex seen in each
 * click and double-click handler. The tests then compare those logs with the rows acted on.
 */
#include "forms/form.h"
#include "forms/virtual_list_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QTest>

#include <memory>
#include <vector>

namespace {

class VirtualListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>();
        form->SetClientSize(200, 200);
        list = new TVirtualListBox(form.get());
        list->SetBounds(0, 0, 200, 200);
        list->SetItemHeight(13);
        list->OnData = [](int index) { return "row " + std::to_string(index); };
        list->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, list);
            clicks.push_back(list->ItemIndex());
        };
        list->OnDblClick = [this](TObject*) { doubleClicks.push_back(list->ItemIndex()); };
        list->SetCount(3);
        form->Show();
        // Lets pending show and layout events run before Row() asks the view for row positions.
        QCoreApplication::processEvents();
    }

    QListView* View() const { return static_cast<QListView*>(list->Widget()); }
    // visualRect is in viewport coordinates, so clicks at this point go to viewport(), not to the
    // view.
    QPoint Row(int i) const { return View()->visualRect(View()->model()->index(i, 0)).center(); }

    std::unique_ptr<TForm> form;
    TVirtualListBox* list = nullptr;
    std::vector<int> clicks;
    std::vector<int> doubleClicks;
};

TEST_F(VirtualListBoxTest, rowsComeFromOnDataAndCountReplacesThemAll) {
    const QAbstractItemModel* model = View()->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), "row 2");
    list->SetItemIndex(1);
    // Row 1 would still exist among 50000, yet a new count must clear the selection.
    list->SetCount(50000);
    EXPECT_EQ(model->rowCount(), 50000);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(49999);
    EXPECT_EQ(list->ItemIndex(), 49999);
    list->SetItemIndex(50000);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(clicks.empty()); // the program's changes raise nothing
}

TEST_F(VirtualListBoxTest, userSelectsRaisesClickAndDoubleClickOnRowsOnly) {
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, Row(1));
    QTest::keyClick(View(), Qt::Key_Down);
    // Row 2 is already selected by the Down key: a Ctrl+click must neither deselect it nor log a
    // third click.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ControlModifier, Row(2));
    // Three rows of 13 pixels end at 39, so y = 180 hits empty space.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, QPoint(20, 180));
    EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
    EXPECT_EQ(list->ItemIndex(), 2);

    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, Row(0));
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, Row(0));
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, QPoint(20, 180));
    EXPECT_EQ(doubleClicks, std::vector<int>{0});
}

} // namespace
