// Deleting a group whose quest is the chain's last record, with no entry after it: the look
// for the group's members must reach the end of the chain.

#include "box_answers.h"
#include "main_window_fixture.h"

#include <QApplication>

#include <cstdint>
#include <ostream>

namespace {

struct LastQuestCase {
    const char* name;
    bool done; // completed, so that the "Текущие" filter hides it
    std::vector<std::string> tree;
};

void PrintTo(const LastQuestCase& c, std::ostream* os) {
    *os << c.name;
}

class DeleteGroupOfTheLastRecord : public MainWindowTest,
                                   public testing::WithParamInterface<LastQuestCase> {};

TEST_P(DeleteGroupOfTheLastRecord, keepsTheGroup) {
    const LastQuestCase& c = GetParam();
    SampleBook sample;
    GQuestRec* group = sample.Group("Группа");
    sample.Quest("Последний", group, c.done);
    const std::uint32_t groupId = group->Id;
    sample.Save();
    Start();
    const GQuestRec* quest = Record("Последний");
    ASSERT_EQ(quest->Next, nullptr) << "the quest must be the chain's last record";

    ClickNode(Record("Группа"));
    const BoxAnswers boxes({"OK"});
    Click(form->Button27);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"Допускается удаление только пустой группы!"});
    ASSERT_NE(Book().FindById(groupId), nullptr) << "the group was deleted";
    EXPECT_EQ(quest->OwnerId, groupId);
    EXPECT_EQ(TreeLines(), c.tree);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeleteGroupOfTheLastRecord,
    testing::Values(LastQuestCase{"currentQuest", false, {"Группа", "  Последний"}},
                    LastQuestCase{"hiddenCompletedQuest", true, {"Группа"}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
