/*
 * Lets the user pick a quest from a list that narrows with each change of the typed text.
 * Edit1Change turns the text into shown_, the indexes of the matching choices, and the rows, the
 * caption and the chosen quest are all found through it. ChooseQuest creates the form, runs it and
 * frees it.
 */
#include "app/chooser_form.h"

#include "app/dialog_controls.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/group_box.h"
#include "forms/label.h"
#include "forms/virtual_list_box.h"

#include <string>

TChooserForm* ChooserForm = nullptr;

namespace {

std::string ListedCaption(std::size_t count) {
    return Cp1251("Квестов: ") + std::to_string(count);
}

} // namespace

TChooserForm::TChooserForm(const GQuestLst& book) : choices_(book) {
    SetCaption(Cp1251(" В квест"));
    GroupBox1 = DialogFrame(*this);
    Label1 = FieldLabel(GroupBox1, 12, 250, Cp1251("Название группы или квеста"));
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetBounds(8, 28, 329, 21);
    Edit1->SetTabOrder(0);
    Label2 = FieldLabel(GroupBox1, 56, 200, ListedCaption(0));
    ListBox1 = new TVirtualListBox(GroupBox1);
    ListBox1->SetBounds(8, 72, 329, 261);
    ListBox1->SetItemHeight(13);
    ListBox1->SetTabOrder(1);
    // No range check here: the row must be below the count last set, so shown_ and SetCount have
    // to change together.
    ListBox1->OnData = [this](int index) {
        return choices_.Text(shown_[static_cast<std::size_t>(index)]);
    };
    ListBox1->OnClick = [this](TObject* sender) { ListBox1Click(sender); };
    ListBox1->OnDblClick = [this](TObject* sender) { ListBox1DblClick(sender); };
    ListBox1->TakeArrowKeysFrom(Edit1);
    BitBtn1 = DialogButton(GroupBox1, 54, "В квест", bkOK, 2);
    BitBtn2 = DialogButton(GroupBox1, 194, "Отменить", bkCancel, 3);
    // Called by hand before OnChange is connected, so the list, caption and button are filled once
    // at the start.
    Edit1Change(nullptr); // every quest, until something is typed
    Edit1->OnChange = [this](TObject* sender) { Edit1Change(sender); };
    SetActiveControl(Edit1);
}

void TChooserForm::Edit1Change(TObject* /*Sender*/) {
    // A character no book text can hold matches nothing, not the '?' it would become.
    shown_ =
        Edit1->TextFitsCp1251() ? choices_.Matching(Edit1->Text()) : std::vector<std::size_t>();
    ListBox1->SetCount(static_cast<int>(shown_.size()));
    // Enter takes the first match, unless the user picks another.
    ListBox1->SetItemIndex(0);
    Label2->SetCaption(ListedCaption(shown_.size()));
    // Setting the row is followed by this call so that the button is disabled when nothing
    // matches.
    ListBox1Click(nullptr);
}

void TChooserForm::ListBox1Click(TObject* /*Sender*/) {
    BitBtn1->SetEnabled(Chosen() != nullptr);
}

void TChooserForm::ListBox1DblClick(TObject* /*Sender*/) {
    if (Chosen() != nullptr) {
        SetModalResult(mrOk);
    }
}

GQuestRec* TChooserForm::Chosen() const {
    const int index = ListBox1->ItemIndex();
    // With no matches shown_ is empty and even row 0 is refused, since 0 >= 0.
    if (index < 0 || static_cast<std::size_t>(index) >= shown_.size()) {
        return nullptr;
    }
    // Two steps: with shown_ holding 4 and 9, row 1 is choice 9.
    return choices_.Quest(shown_[static_cast<std::size_t>(index)]);
}

std::vector<GQuestRec*> TChooserForm::Listed() const {
    std::vector<GQuestRec*> listed;
    listed.reserve(shown_.size());
    for (const std::size_t i : shown_) {
        listed.push_back(choices_.Quest(i));
    }
    return listed;
}

GQuestRec* ChooseQuest(const GQuestLst& book) {
    ChooserForm = new TChooserForm(book);
    GQuestRec* chosen = nullptr;
    if (ChooserForm->ShowModal() == mrOk) {
        // Read before Free, as the selection and shown_ go with the form.
        chosen = ChooserForm->Chosen();
    }
    ChooserForm->Free();
    ChooserForm = nullptr;
    return chosen;
}
