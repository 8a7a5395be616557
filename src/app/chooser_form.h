#pragma once

#include "app/quest_choices.h"
#include "forms/form.h"
#include "quest/quest_lst.h"

#include <cstddef>
#include <vector>

class TBitBtn;
class TEdit;
class TGroupBox;
class TLabel;
class TVirtualListBox;

// The modal dialog " В квест": every quest as "Группа / Квест", narrowed as a piece of the
// group's or the quest's name is typed, the first one chosen; Enter or a double click takes the
// chosen quest.
class TChooserForm : public TForm {
public:
    TGroupBox* GroupBox1;
    TLabel* Label1;
    TEdit* Edit1;
    TLabel* Label2;
    TVirtualListBox* ListBox1;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;

    explicit TChooserForm(const GQuestLst& book);

    void Edit1Change(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);

    // The quest of the selected row, or nullptr.
    GQuestRec* Chosen() const;
    // The quests listed now, in their order.
    std::vector<GQuestRec*> Listed() const;

private:
    QuestChoices choices_;
    std::vector<std::size_t> shown_; // indexes into choices_
};

// Runs the dialog over book: the quest the user chose, or nullptr when the dialog ended without
// a choice.
GQuestRec* ChooseQuest(const GQuestLst& book);

// The dialog while ChooseQuest runs.
extern TChooserForm* ChooserForm;
